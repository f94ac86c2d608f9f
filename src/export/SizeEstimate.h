#pragma once
// What an export is expected to weigh. From the settings alone at once: the H.264 encoder is given
// an average bit rate, but a screen recording (mostly still, with a pointer and a few windows
// changing) needs far less than that at any class, so the picture is estimated at the rate such
// content takes for the output's size and frame rate, at most the class's rate, the sound at the
// writer's AAC rate. From the content as well, later: a trial encode of a few short spans of the
// export's own frames, spread over its length, scaled to the whole. Plain functions, usable on any
// thread; `SizeEstimateTrials` runs the trial on a worker for the dialog.

#include "export/ExportCancellation.h"
#include "export/ExportSnapshot.h"
#include "model/ExportSettings.h"

#include <QtCore/QObject>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>

namespace zelvo {

// A screen recording is mostly still: its picture's cost is mostly the key frame the writer asks
// for each second, which grows slower than the pixel count (flat areas cost little), and little
// more for each further frame. Bits a second: kScale x pixels^0.75 x (1 + frame rate / kRateFrames),
// measured on exports of a desktop with text, icons, typing, a dragged window and the pointer.
inline constexpr double kScreenContentScale = 48;
inline constexpr double kScreenContentRateFrames = 750;

// The video's expected bit rate for the settings' size, frame rate and class.
double estimatedVideoBitRate(const ExportSettings& settings);
// Bytes of a movie `duration` seconds long with these settings, with its sound when `withAudio`.
std::int64_t estimatedExportBytes(const ExportSettings& settings, double duration, bool withAudio = true);

// The trial: spans of this length (the writer's key-frame interval, so each span costs what a
// second of the export costs), this many of them, centred on equal parts of the length.
inline constexpr double kTrialSpanSeconds = 1;
inline constexpr int kTrialSpans = 4;

// Bytes of the export of `snapshot` with `settings` (a movie, or a GIF through the GIF path), from a
// trial encode of its own frames scaled to its length; an export no longer than the spans together
// is encoded whole. The trial's files go into the private `scratchFolder` and are removed. Runs on
// the calling thread. Throws Error: as the export does for a project that cannot be read, or the
// export's cancellation error once `cancellation` is cancelled.
std::int64_t trialExportBytes(const ExportSnapshot& snapshot, const ExportSettings& settings,
                              const std::filesystem::path& scratchFolder, ExportCancellation& cancellation);

// Trial estimates on a worker thread, one at a time: a new request cancels the one running, and
// only the newest request's answer is delivered, on the main thread. A failed trial delivers
// nothing (the settings' estimate stands). Main thread.
class SizeEstimateTrials final : public QObject {
    Q_OBJECT
public:
    explicit SizeEstimateTrials(std::filesystem::path scratchFolder, QObject* parent = nullptr);
    // Cancels the running trial; its worker ends by itself.
    ~SizeEstimateTrials() override;

    void request(ExportSnapshot snapshot, ExportSettings settings, std::uint64_t key);
    void cancel();
    bool isRunning() const { return running_ != 0; }

signals:
    void estimated(std::uint64_t key, std::int64_t bytes);

private:
    std::filesystem::path scratchFolder_;
    std::shared_ptr<ExportCancellation> cancellation_;
    std::thread worker_;
    std::uint64_t serial_ = 0;
    std::uint64_t running_ = 0;  // the serial of the trial under way, 0 when none
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace zelvo
