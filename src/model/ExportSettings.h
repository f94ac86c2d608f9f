#pragma once
// The export choices: preset label, container, size, frame rate, bit-rate class, audio and ducking.
// Plain values, used on the main thread with the application state that holds them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "model/Coding.h"

namespace zelvo {

// A label only: nothing derives a size, format or bit rate from it.
enum class ExportPreset {
    highQuality4K,
    highQuality1080p,
    highQuality720p,
    highQualityProRes,
    mobilePortrait9x16,
    mobileSquare1x1,
    mobilePortrait4x5,
    mobileStory,
    twitterLandscape,
    linkedInLandscape,
    youTubeShorts,
    tiktok,
    custom,
};

enum class VideoFormat { mp4, mov, m4v, gif };

enum class VideoBitrate { low, medium, high, veryHigh, proRes422, proRes422HQ, proRes4444 };

enum class AudioCodec { aac, alac, linearPCM };

enum class ExportDestination { file, clipboard };

enum class CompressionQuality { studio, socialMedia, web };

// Raw values: the titles shown in the export dialog ("1080p — 1920×1080"), also the JSON form.
const EnumTable<ExportPreset>& enumTable(ExportPreset);
const EnumTable<VideoFormat>& enumTable(VideoFormat);
const EnumTable<VideoBitrate>& enumTable(VideoBitrate);
const EnumTable<AudioCodec>& enumTable(AudioCodec);
const EnumTable<ExportDestination>& enumTable(ExportDestination);
const EnumTable<CompressionQuality>& enumTable(CompressionQuality);

// Average bit rate handed to the video encoder, in bits per second.
std::int64_t averageBitRate(VideoBitrate bitrate);
// The ProRes classes switch the encoder from H.264 to ProRes.
bool isProRes(VideoBitrate bitrate);

struct VideoResolution {
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const VideoResolution&) const = default;
};

struct AudioDuckingSettings {
    bool isEnabled = true;
    double duckingLevel = 0.15;  // share of the music volume kept under speech
    double attackTime = 0.6;
    double releaseTime = 1.5;
    double threshold = -40;  // decibels
    double lookAhead = 0.3;

    bool operator==(const AudioDuckingSettings&) const = default;
};

struct ExportSettings {
    ExportPreset preset = ExportPreset::highQuality1080p;
    VideoFormat format = VideoFormat::mp4;
    VideoResolution resolution{1920, 1080};
    double frameRate = 60;
    VideoBitrate videoBitrate = VideoBitrate::veryHigh;
    AudioCodec audioCodec = AudioCodec::aac;
    std::int64_t audioBitrate = 320000;
    std::optional<std::filesystem::path> outputURL;
    bool includeAlpha = false;
    bool hdrEnabled = false;
    bool audioNormalize = true;
    AudioDuckingSettings ducking;

    bool operator==(const ExportSettings&) const = default;
};

// Strict: every key is required except "outputURL".
void encode(Json& out, const VideoResolution& value);
void decode(const Json& in, VideoResolution& value);
void encode(Json& out, const AudioDuckingSettings& value);
void decode(const Json& in, AudioDuckingSettings& value);
void encode(Json& out, const ExportSettings& value);
void decode(const Json& in, ExportSettings& value);

}  // namespace zelvo
