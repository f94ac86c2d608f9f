#pragma once
// A synthetic camera ("Zelvo Test Camera") and a synthetic device with muxed media ("Zelvo Test
// Device", a phone-shaped screen) that deliver a moving test pattern in real time, so tests and
// machines without a camera run the whole capture path.

#include "platform/capture/VideoCapture.h"

#include <cstdint>
#include <memory>

namespace zelvo {

inline constexpr const char* kSyntheticCameraID = "synthetic:camera";
inline constexpr const char* kSyntheticDeviceID = "synthetic:device";

std::unique_ptr<VideoCapture> makeVideoCaptureSynthetic();

// The pattern's pixel at (x, y) of frame `index` for a frame of the given size: colour bars with a
// white square that moves right by 8 pixels a frame.
std::uint32_t syntheticPatternPixel(int x, int y, std::int64_t index, int width, int height);

}  // namespace zelvo
