#pragma once
// What the movie writer is asked for: container, codec with its profile, size, bit rate, key-frame
// interval and the fixed sound format.

#include "model/ExportSettings.h"

#include <cstdint>
#include <string>

namespace zelvo {

enum class VideoCodec { h264, proRes };

struct WriterSettings {
    std::string container;  // the muxer: "mp4", "mov" or "ipod" (M4V)
    VideoCodec codec = VideoCodec::h264;
    std::string profile;  // "high" for H.264; "lt", "hq" or "4444" for ProRes
    int width = 0;        // even
    int height = 0;       // even
    std::int64_t averageBitRate = 0;
    int maxKeyFrameInterval = 0;  // one key frame a second, rounded up for 29.97
    int audioSampleRate = 48000;
    int audioChannels = 2;
    std::int64_t audioBitRate = 128000;  // whatever the audio settings say
};

// Throws the export's errors for a frame rate or size it refuses, and cannotCreateSession for ProRes
// in a container that cannot carry it (MPEG-4, M4V).
WriterSettings writerSettings(const ExportSettings& settings);

}  // namespace zelvo
