#include "recording/RecordingSettings.h"

#include "platform/core/UserDefaults.h"

namespace zelvo {

namespace {

constexpr const char* kCamera = "rc.selectedCameraDeviceID";
constexpr const char* kCursor = "rc.isCapturingCursor";
constexpr const char* kCountdown = "rc.countdownSeconds";
constexpr const char* kSystemAudio = "rc.systemAudioMode";
constexpr const char* kHideDesktopIcons = "rc.hideDesktopIcons";
// The stored name is the one earlier versions wrote.
constexpr const char* kHideTrayIcon = "rc.hideDockIconWhileRecording";
constexpr const char* kHighlight = "rc.highlightRecordedArea";
constexpr const char* kOpenShare = "rc.openShareAfterRecording";
constexpr const char* kMode = "rc.recordingMode";
constexpr const char* kMicrophone = "rc.selectedMicDeviceID";
constexpr const char* kNoMicrophone = "__none__";

// A text that no stored value can equal, to tell "a string is stored" from "something else is".
constexpr std::string_view kNotAString = "\x01not a string\x01";

std::optional<std::string> storedString(const UserDefaults& store, const char* key) {
    if (!store.contains(key)) return std::nullopt;
    std::string value = store.stringValue(key, kNotAString);
    if (value == kNotAString) return std::nullopt;
    return value;
}

}  // namespace

void loadRecordingSettings(const UserDefaults& store, RecordingSettings& s) {
    if (auto camera = storedString(store, kCamera)) s.selectedCameraDeviceID = std::move(*camera);
    s.isCapturingCursor = store.boolValue(kCursor, true);
    if (store.contains(kCountdown)) s.countdownSeconds = static_cast<int>(store.intValue(kCountdown, 0));
    if (auto mode = storedString(store, kSystemAudio))
        s.systemAudioMode = systemAudioModeFromRaw(*mode).value_or(SystemAudioMode::none);
    s.hideDesktopIcons = store.boolValue(kHideDesktopIcons, false);
    s.hideTrayIconWhileRecording = store.boolValue(kHideTrayIcon, true);
    s.highlightRecordedArea = store.boolValue(kHighlight, false);
    s.openShareAfterRecording = store.boolValue(kOpenShare, true);
    if (auto mode = storedString(store, kMode))
        s.recordingMode =
            *mode == rawValue(RecordingMode::editLater) ? RecordingMode::editLater : RecordingMode::instant;
}

void saveRecordingSettings(UserDefaults& store, const RecordingSettings& s) {
    if (s.selectedCameraDeviceID)
        store.setString(kCamera, *s.selectedCameraDeviceID);
    else
        store.remove(kCamera);
    store.setBool(kCursor, s.isCapturingCursor);
    store.setInt(kCountdown, s.countdownSeconds);
    store.setString(kSystemAudio, rawValue(s.systemAudioMode));
    store.setBool(kHideDesktopIcons, s.hideDesktopIcons);
    store.setBool(kHideTrayIcon, s.hideTrayIconWhileRecording);
    store.setBool(kHighlight, s.highlightRecordedArea);
    store.setBool(kOpenShare, s.openShareAfterRecording);
    store.setString(kMode, rawValue(s.recordingMode));
}

SavedMicrophone loadMicrophoneChoice(const UserDefaults& store) {
    auto id = storedString(store, kMicrophone);
    if (!id) return std::monostate{};
    if (*id == kNoMicrophone) return NoMicrophone{};
    return std::move(*id);
}

void saveMicrophoneChoice(UserDefaults& store, const std::optional<std::string>& uniqueID) {
    store.setString(kMicrophone, uniqueID ? *uniqueID : kNoMicrophone);
}

}  // namespace zelvo
