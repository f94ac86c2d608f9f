#pragma once
// The V4L2 backend of VideoCapture: devices and modes from the kernel's video nodes, frames read
// through libavdevice and converted to BGRA with libswscale.

#include "platform/capture/VideoCapture.h"

#include <memory>
#include <string>

namespace zelvo {

// `deviceFolder` holds the video nodes ("video0", ...); /dev unless a test points elsewhere.
std::unique_ptr<VideoCapture> makeVideoCaptureV4L2(std::string deviceFolder = "/dev");

}  // namespace zelvo
