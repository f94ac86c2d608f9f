#include "platform/capture/CaptureError.h"

#include <array>
#include <utility>

namespace zelvo {

namespace {

constexpr std::array<std::pair<CaptureErrorCode, const char*>, 13> kSentences{{
    {CaptureErrorCode::DisplayUnavailable, "The display cannot be opened for capture."},
    {CaptureErrorCode::DisplayNotFound, "The display is no longer connected."},
    {CaptureErrorCode::WindowNotFound, "The window is no longer available."},
    {CaptureErrorCode::UnsupportedPixelFormat, "The display's pixel format cannot be captured."},
    {CaptureErrorCode::SoundServerUnavailable, "The sound server cannot be reached."},
    {CaptureErrorCode::AudioSourceNotFound, "The audio input is no longer available."},
    {CaptureErrorCode::AudioStreamFailed, "The audio input stopped delivering sound."},
    {CaptureErrorCode::VideoDeviceNotFound, "The camera is no longer connected."},
    {CaptureErrorCode::VideoDeviceUnavailable, "The camera cannot be opened."},
    {CaptureErrorCode::VideoDeviceLost, "The camera stopped delivering frames."},
    {CaptureErrorCode::InvalidConfiguration, "The capture settings are not valid."},
    {CaptureErrorCode::ScreenAccessDenied, "Screen recording was not allowed in the system's dialog."},
    {CaptureErrorCode::ScreenCastUnavailable, "The desktop offers no screen recording to programs."},
}};

}  // namespace

Error captureError(CaptureErrorCode code, const std::string& detail) {
    std::string text = "Capture failed.";
    for (const auto& [entry, sentence] : kSentences) {
        if (entry == code) text = sentence;
    }
    if (!detail.empty()) text += " (" + detail + ")";
    return Error(kCaptureErrorDomain, static_cast<int>(code), std::move(text));
}

}  // namespace zelvo
