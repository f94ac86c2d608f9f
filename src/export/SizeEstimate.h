#pragma once
// What a movie export is expected to weigh, from its settings and its length. The H.264 encoder
// is given an average bit rate, but a screen recording (mostly still, with a pointer and a few
// windows changing) needs far less than that at any class: the picture is estimated at the rate
// such content takes for the output's size and frame rate, at most the class's rate, the sound at
// the writer's AAC rate. Plain functions, usable on any thread.

#include "model/ExportSettings.h"

#include <cstdint>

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

}  // namespace zelvo
