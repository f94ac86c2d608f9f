// Choosing a 200 MB closing clip in the brand panel's closer: the movie (a short H.264 clip with a
// zero-filled tail written out, so every byte is real) is copied into the data folder and checked on
// a worker, and the closer takes its path. Prints, per round, the time from the choice until the
// closer holds the clip, the process's peak resident memory during it, the size of the preferences
// file afterwards and the time of a "Fade to black" switch after it; beside `cp` of the same file
// in the same round (time and peak memory of the child). The two take turns each round.
// Usage: zelvo_bench_panels_closer [rounds=5] [megabytes=200]

#include "platform/core/UserDefaults.h"
#include "platform/media/tests/FixtureMedia.h"
#include "state/CloserClips.h"
#include "state/EditorPreferences.h"
#include "state/EditorState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zelvo;

namespace {

long statusKilobytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

// Lets the next peak be measured from now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void makeMovie(const fs::path& file, std::uint64_t bytes) {
    fixture::MovieSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.frameCount = 60;
    spec.container = "mp4";
    fixture::writeMovie(file, spec);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    const std::vector<char> zeros(1 << 20, 0);
    for (std::uint64_t size = fs::file_size(file); size < bytes; size += zeros.size())
        out.write(zeros.data(), std::streamsize(std::min<std::uint64_t>(zeros.size(), bytes - size)));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::uint64_t megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path movie = root / "Outro.mp4";
    makeMovie(movie, megabytes << 20);
    std::printf("closing clip: %.1f MB\n", double(fs::file_size(movie)) / (1 << 20));

    UserDefaults store(root / "zelvo.conf");
    EditorState editor(EditorPreferences(store, BundleResources(root / "resources"), root / "Closing clips"));
    CloserSettings on;
    on.isEnabled = true;
    editor.setCloserSettings(on);

    std::vector<double> chooseMs, chooseMB, cpMs, cpMB, fadeMs;
    for (int round = 0; round < rounds; ++round) {
        const auto zelvo = [&] {
            const long before = statusKilobytes("VmRSS:");
            resetPeak();
            QElapsedTimer timer;
            timer.start();
            editor.closerClips().choose(movie);
            while (editor.closerClips().isBusy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            chooseMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            chooseMB.push_back(double(statusKilobytes("VmHWM:") - before) / 1024);
            if (!editor.closerSettings().videoURL || editor.closerSettings().videoURL->parent_path() != root / "Closing clips")
                std::fprintf(stderr, "the clip was not taken\n");
            timer.restart();
            CloserSettings fade = editor.closerSettings();
            fade.fadeToBlack = !fade.fadeToBlack;
            editor.setCloserSettings(fade);
            store.flush();
            fadeMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        };
        const auto peer = [&] {
            const fs::path copy = root / ("cp-" + std::to_string(round) + ".mp4");
            QElapsedTimer timer;
            timer.start();
            QProcess cp;
            cp.start("cp", {QString::fromStdString(movie.string()), QString::fromStdString(copy.string())});
            cp.waitForFinished(-1);
            cpMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            rusage usage{};
            getrusage(RUSAGE_CHILDREN, &usage);
            cpMB.push_back(double(usage.ru_maxrss) / 1024);
            fs::remove(copy);
        };
        if (round % 2 == 0) {
            zelvo();
            peer();
        } else {
            peer();
            zelvo();
        }
        // Keep only the clip in use, as a later choice would.
        for (const auto& entry : fs::directory_iterator(root / "Closing clips"))
            if (entry.path() != editor.closerSettings().videoURL) fs::remove(entry.path());
    }
    store.flush();
    std::printf("%-34s %10s %12s\n", "", "median ms", "peak MB");
    std::printf("%-34s %10.1f %12.1f\n", "choose (copy, check, assign)", median(chooseMs), median(chooseMB));
    std::printf("%-34s %10.1f %12.1f\n", "cp of the same file", median(cpMs), median(cpMB));
    std::printf("choose / cp: %.2f\n", median(chooseMs) / std::max(median(cpMs), 1e-9));
    std::printf("\"Fade to black\" afterwards: %.3f ms (assign, store, flush)\n", median(fadeMs));
    std::printf("preferences file: %ju bytes\n", std::uintmax_t(fs::file_size(root / "zelvo.conf")));
    return 0;
}
