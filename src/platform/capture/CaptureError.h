#pragma once
// Errors of the capture layer: one domain, one code per kind of failure, and a sentence a user can
// read. Capture threads hand them over as values; only main-thread calls throw them.

#include "platform/core/Error.h"

#include <string>

namespace zelvo {

inline constexpr const char* kCaptureErrorDomain = "Zelvo.CaptureError";

enum class CaptureErrorCode : int {
    DisplayUnavailable = 1,
    DisplayNotFound = 2,
    WindowNotFound = 3,
    UnsupportedPixelFormat = 4,
    SoundServerUnavailable = 5,
    AudioSourceNotFound = 6,
    AudioStreamFailed = 7,
    VideoDeviceNotFound = 8,
    VideoDeviceUnavailable = 9,
    VideoDeviceLost = 10,
    InvalidConfiguration = 11,
    ScreenAccessDenied = 12,
    ScreenCastUnavailable = 13,
};

// The code's own sentence, followed by `detail` in parentheses when there is one.
Error captureError(CaptureErrorCode code, const std::string& detail = {});

}  // namespace zelvo
