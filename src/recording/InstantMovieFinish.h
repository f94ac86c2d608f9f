#pragma once
// Completes the Instant movie of a stopped take: finishes the live compositor's file, adds the
// microphone and system audio under its final name and tells the user when the file came out
// without sound or too short.
// Thread: main thread (the finish and the mux run off it and are awaited).

#include "platform/media/MovieWriter.h"
#include "recording/LiveCompositor.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

inline constexpr std::string_view kInstantNotFinishedWarning =
    "The instant file couldn't be finished \u2014 likely low disk space. Your full recording is intact: "
    "open it in the editor.";

struct InstantAudioMux {
    std::filesystem::path videoURL;
    std::optional<std::filesystem::path> micURL;
    std::optional<std::filesystem::path> systemURL;
    double micLatency = 0;  // seconds after the video's start; never before it
    std::filesystem::path outputURL;
    std::vector<MetadataItem> metadata;
};

// The video's first video track copied without re-encoding, with the first audio track of each
// sound file (the microphone at its latency, the system audio at zero), into a QuickTime movie at
// `outputURL` carrying the metadata. Returns `outputURL`; `videoURL` when there was no sound file
// or anything failed (nothing is then left at `outputURL`). Never throws.
std::filesystem::path muxInstantAudioNow(const InstantAudioMux& request);
// The same on a worker thread.
QCoro::Task<std::filesystem::path> muxInstantAudio(InstantAudioMux request);

// The problem tags of a finished Instant movie, in order: "no audio" when sound was expected and
// the movie has no audio track; "ended early (Ns of Ms)" when a take of more than 2 s gave a movie
// 0 < d < duration - 2 long.
std::vector<std::string> instantMovieProblems(bool audioExpected, int audioTrackCount,
                                              double recordedDuration, double movieDuration);
// "This instant file is incomplete (tags) — likely low disk space. ..." for at least one tag.
std::string instantIncompleteWarning(const std::vector<std::string>& problems);

struct InstantFinishInput {
    std::optional<std::filesystem::path> microphoneFile;
    bool microphoneExpected = false;
    std::optional<std::filesystem::path> systemAudioFile;
    double micLatency = 0;  // seconds
    double duration = 0;    // seconds recorded, paused time excluded
    std::filesystem::path sessionFolder;
    std::optional<std::string> warning;  // the start-failure warning of an Instant take, or none
    std::vector<MetadataItem> metadata;
    std::optional<QDateTime> stopTime;  // names the movie; now when unset
    std::function<void(double)> progress;  // how far the finish has come, 0 to 1, on the caller's thread
};

struct InstantFinishResult {
    std::optional<std::filesystem::path> movie;
    std::optional<std::string> warning;
};

// The caller has already let go of the compositor (its member cleared, the stroke callback
// removed). Never throws.
QCoro::Task<InstantFinishResult> finishInstantMovie(std::shared_ptr<LiveCompositor> compositor,
                                                    InstantFinishInput input);

}  // namespace zelvo
