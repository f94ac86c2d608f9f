// The cursor panel's size slider dragged: each tick is the slider's move, the binding's write of
// the cursor settings (the undo step at the drag's start, the change notice, the stored preference)
// and the panel's refresh, all on the main thread. Measured with ten custom cursor sets each
// holding a 1 MB picture (goal: median under 1 ms), beside the peer, the same tick with no custom
// sets, in alternating rounds; then, for scale, the cost of encoding those settings whole with their
// pictures, as a store that writes the pictures every tick would pay. Offscreen; no files needed.

#include "support/Timing.h"
#include "editor/controls/ValueSlider.h"
#include "editor/inspectors/CursorPanel.h"
#include "editor/kit/PanelRegistry.h"
#include "platform/core/UserDefaults.h"
#include "state/BundleResources.h"
#include "state/EditorPreferences.h"
#include "state/EditorState.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using namespace zelvo;

namespace {

constexpr int kTicksPerRound = 200;
constexpr int kRounds = 5;
constexpr int kSets = 10;

using bench::now;

// The main thread's own processor time: the tick's work whatever else the machine runs.
double threadTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double median(std::vector<double> values) { return bench::percentile(std::move(values), 0.5); }
double percentile95(std::vector<double> values) { return bench::percentile(std::move(values), 0.95); }

// A PNG of noise of about `bytes`: noise does not compress, so its size follows its pixels.
Data noisePicture(std::size_t bytes) {
    const int side = int(std::sqrt(double(bytes) / 4));
    QImage image(side, side, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) line[x] = random.generate();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Data(png.begin(), png.end());
}

CursorSettings withCustomSets(CursorSettings settings, const Data& picture) {
    for (int i = 0; i < kSets; ++i) {
        CursorSet set = CursorSet::builtInSets()[std::size_t(i) % CursorSet::builtInSets().size()];
        set.id = "custom-0000000" + std::to_string(i);
        set.name = set.name + " (Custom)";
        set.isBuiltIn = false;
        set.pointer.kind = CursorVariantKind::custom;
        set.pointer.customImageData = ImageBytes(picture);  // each set its own copy
        settings.customSets.push_back(std::move(set));
    }
    settings.selectedSetID = settings.customSets.back().id;
    return settings;
}

struct Bench {
    QTemporaryDir folder;
    fs::path root = folder.path().toStdString();
    UserDefaults store{root / "zelvo.conf"};
    std::unique_ptr<EditorState> editor;
    PanelServices services;
    std::unique_ptr<CursorPanel> panel;

    explicit Bench(const std::optional<Data>& picture) {
        fs::create_directories(root / "resources" / "Backgrounds");
        editor = std::make_unique<EditorState>(EditorPreferences(store, BundleResources(root / "resources")));
        if (picture) editor->setCursorSettings(withCustomSets(editor->cursorSettings(), *picture));
        panel = std::make_unique<CursorPanel>(*editor, services);
        panel->resize(296, 1200);
        panel->show();
        QCoreApplication::processEvents();
    }

    struct Ticks {
        std::vector<double> wall;
        std::vector<double> work;  // the main thread's processor time
    };
    // One drag of the size slider, back and forth: the time of each tick with its refresh.
    Ticks drag() {
        QSlider* slider = panel->scaleRow()->slider();
        const int span = slider->maximum() - slider->minimum();
        Ticks ticks;
        slider->setSliderDown(true);
        for (int i = 0; i < kTicksPerRound; ++i) {
            const double start = now();
            const double startWork = threadTime();
            slider->setValue(slider->minimum() + int(span * (0.2 + 0.5 * (i % 2) + 0.001 * i)));
            QCoreApplication::processEvents();
            ticks.work.push_back(threadTime() - startWork);
            ticks.wall.push_back(now() - start);
        }
        slider->setSliderDown(false);
        QCoreApplication::processEvents();
        store.flush();
        return ticks;
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Data picture = noisePicture(1 << 20);
    std::printf("picture: %.2f MB PNG, %d custom sets\n", double(picture.size()) / (1 << 20), kSets);

    Bench withPictures(picture);
    Bench plain(std::nullopt);
    std::vector<double> heavy, peer, heavyWork, peerWork;
    for (int round = 0; round < kRounds; ++round) {
        const Bench::Ticks a = withPictures.drag();
        const Bench::Ticks b = plain.drag();
        heavy.insert(heavy.end(), a.wall.begin(), a.wall.end());
        peer.insert(peer.end(), b.wall.begin(), b.wall.end());
        heavyWork.insert(heavyWork.end(), a.work.begin(), a.work.end());
        peerWork.insert(peerWork.end(), b.work.begin(), b.work.end());
    }
    std::printf("size slider tick, %d ticks in %d alternating rounds (main thread's processor time; wall time):\n",
                kTicksPerRound * kRounds, kRounds);
    std::printf("  ten custom sets of 1 MB pictures: median %.3f ms (goal < 1), 95th percentile %.3f ms; wall median "
                "%.3f ms\n",
                1000 * median(heavyWork), 1000 * percentile95(heavyWork), 1000 * median(heavy));
    std::printf("  no custom sets (peer):            median %.3f ms, 95th percentile %.3f ms; wall median %.3f ms\n",
                1000 * median(peerWork), 1000 * percentile95(peerWork), 1000 * median(peer));
    std::printf("  ratio of medians %.2f (wall %.2f)\n", median(heavyWork) / median(peerWork), median(heavy) / median(peer));

    // What each tick would cost if the stored record carried the pictures.
    std::vector<double> whole;
    for (int i = 0; i < 20; ++i) {
        const double start = now();
        const std::string text = toJson(withPictures.editor->cursorSettings()).dump();
        whole.push_back(now() - start);
        if (text.empty()) return 1;
    }
    std::printf("  encoding the settings with their pictures: median %.1f ms a tick (not paid: the pictures are "
                "stored once, apart); ratio to the tick %.0f\n",
                1000 * median(whole), median(whole) / median(heavyWork));
    return 0;
}
