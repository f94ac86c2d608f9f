#pragma once
// Turns a movie into a looping animated GIF: the sampling and timing rules, and the settings of the
// small intermediate movie a GIF export renders first.

#include "export/ExportCancellation.h"
#include "model/ExportSettings.h"
#include "platform/core/Error.h"
#include "platform/core/MediaTime.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace zelvo {

class GIFConverter {
public:
    static constexpr const char* kErrorDomain = "Zelvo.GIFConverter.GIFError";
    enum class GIFError { invalidVideo = 0, cannotCreateDestination = 1, finalizeFailed = 2 };
    static Error makeError(GIFError error, std::shared_ptr<const Error> underlying = nullptr);

    struct Options {
        double fps = 15;    // above 30 counts as 30
        int width = 640;    // widest frame; 0 or less keeps the movie's size
        int loopCount = 0;  // 0 repeats forever
    };

    static double effectiveFps(const Options& options);
    // Duration times the effective rate, rounded up; 0 for a duration that is not positive.
    static int frameCount(double durationSeconds, const Options& options);
    static MediaTime frameTime(int index, const Options& options);
    // Delays in hundredths of a second; the rounding error carries over so the total keeps time.
    static std::vector<int> frameDelays(int frameCount, const Options& options);

    // Samples the movie at evenly spaced times and writes each picture as one GIF frame (written
    // beside `output` and renamed into place at the end, so a failure keeps an existing file).
    // Runs on the calling thread; `onProgress` gets (i + 1) / n there after frame i of n. A frame that
    // cannot be sampled is logged and left out. Throws Error: the media layer's for an unreadable
    // movie, GIFError, or the export's cancellation error.
    static void convert(const std::filesystem::path& video, const std::filesystem::path& output,
                        const Options& options, const std::function<void(double)>& onProgress,
                        ExportCancellation& cancellation);
};

// The options of a GIF export: at most 15 frames per second, 640 pixels wide, looping forever.
GIFConverter::Options gifExportOptions(const ExportSettings& settings);

// The intermediate movie: H.264 in MPEG-4, at most 640 wide keeping the aspect (height truncated and
// made even), at most 15 frames per second.
ExportSettings gifIntermediateSettings(const ExportSettings& settings);

}  // namespace zelvo
