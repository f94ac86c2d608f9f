#pragma once
// Reads a written movie or GIF back for the writer tests: stream parameters, container metadata,
// every picture as BGRA with its time, and the first audio track as interleaved float. Test-only.

#include "platform/media/PixelBuffer.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelvo::decoded {

struct Stream {
    bool video = false;
    std::string codec;        // FFmpeg's codec name: "h264", "prores", "aac", "gif"
    std::string pixelFormat;  // "yuv420p", "yuv422p10le", ...
    std::string tag;          // four-character code, "avc1", "apch"
    int profile = -99;
    int width = 0;
    int height = 0;
    int frameRateNumerator = 0;  // average frame rate
    int frameRateDenominator = 0;
    int sampleRate = 0;
    int channels = 0;
};

struct Picture {
    std::shared_ptr<PixelBuffer> pixels;  // straight BGRA
    double time = 0;
    double duration = 0;
    bool keyFrame = false;
};

struct Media {
    std::string majorBrand;
    std::map<std::string, std::string> metadata;
    double durationSeconds = 0;
    std::vector<Stream> streams;
    std::vector<Picture> pictures;
    std::vector<float> audio;  // interleaved
    int audioChannels = 0;
    int audioSampleRate = 0;
    double audioStart = 0;  // seconds
};

// Throws std::runtime_error when the file cannot be read.
Media decode(const std::filesystem::path& path);

// Root mean square of one channel of interleaved samples over [first, first + count).
double rms(const std::vector<float>& samples, int channels, int channel, std::size_t first,
           std::size_t count);

}  // namespace zelvo::decoded
