#pragma once
// Test movies the panel and canvas benchmarks make once with ffmpeg's test sources. Bench-only.

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <string>

namespace zelvo::bench {

inline bool ffmpeg(const QStringList& arguments) {
    QProcess process;
    process.start("ffmpeg", QStringList{"-y", "-v", "error"} + arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// `file` made by ffmpeg from `arguments` unless it is there; written aside and renamed, so an
// interrupted run leaves no half movie to be taken for a whole one.
inline bool makeMovie(const std::filesystem::path& file, const QStringList& arguments) {
    if (std::filesystem::exists(file)) return true;
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path partial = file.parent_path() / ("partial-" + file.filename().string());
    if (!ffmpeg(arguments + QStringList{QString::fromStdString(partial.string())})) return false;
    std::filesystem::rename(partial, file);
    return true;
}

// A 10 s 1080p60 screen recording and a 720p30 camera, screen.mp4 and camera.mp4 in `folder`.
inline bool makeScreenAndCamera(const std::filesystem::path& folder) {
    return makeMovie(folder / "screen.mp4",
                     {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=60", "-t", "10", "-c:v", "libx264",
                      "-preset", "veryfast", "-b:v", "20M", "-pix_fmt", "yuv420p"}) &&
           makeMovie(folder / "camera.mp4",
                     {"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=30", "-t", "10", "-c:v", "libx264",
                      "-preset", "veryfast", "-b:v", "5M", "-pix_fmt", "yuv420p"});
}

}  // namespace zelvo::bench
