#include "recording/RecordingTypes.h"

#include <array>
#include <utility>

namespace zelvo {

namespace {

bool sameSource(const ScreenSourceMode::Window& a, const ScreenSourceMode::Window& b) {
    return a.window.windowID == b.window.windowID;
}
bool sameSource(const ScreenSourceMode::CustomRegion& a, const ScreenSourceMode::CustomRegion& b) {
    return a.display.displayID == b.display.displayID && a.rect == b.rect;
}
bool sameSource(const ScreenSourceMode::Device& a, const ScreenSourceMode::Device& b) {
    return a.device.uniqueID == b.device.uniqueID;
}
bool sameSource(const ScreenSourceMode::ImportedVideo& a, const ScreenSourceMode::ImportedVideo& b) {
    return a.path == b.path;
}
bool sameSource(const ScreenSourceMode::FullDisplay&, const ScreenSourceMode::FullDisplay&) { return true; }

constexpr std::array<std::pair<SystemAudioMode, std::string_view>, 3> kSystemAudioModes{{
    {SystemAudioMode::none, "Don't record system audio"},
    {SystemAudioMode::allApps, "Record system audio from all apps"},
    {SystemAudioMode::selectedApps, "Record system audio from selected apps"},
}};

}  // namespace

bool ScreenSourceMode::operator==(const ScreenSourceMode& other) const {
    return std::visit(
        [](const auto& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::decay_t<decltype(b)>>)
                return sameSource(a, b);
            else
                return false;
        },
        value, other.value);
}

std::string_view rawValue(SystemAudioMode mode) {
    for (const auto& [m, raw] : kSystemAudioModes)
        if (m == mode) return raw;
    return kSystemAudioModes.front().second;
}

std::string_view rawValue(RecordingMode mode) {
    return mode == RecordingMode::editLater ? "Edit later" : "Instant";
}

std::optional<SystemAudioMode> systemAudioModeFromRaw(std::string_view raw) {
    for (const auto& [m, text] : kSystemAudioModes)
        if (text == raw) return m;
    return std::nullopt;
}

Error recordingError(RecordingError code) {
    const char* text = code == RecordingError::noTemporaryDirectory
                           ? "Recording temporary directory is missing."
                           : "No display available to record.";
    return Error(kRecordingErrorDomain, static_cast<int>(code), text);
}

}  // namespace zelvo
