#pragma once
// The recording choices kept between launches under the "rc." keys of the user-defaults store, with
// the rule each key is read by: a missing or unsuitable value keeps or gives the documented default.
// Plain values; the store is usable from any thread.

#include "recording/RecordingTypes.h"

#include <optional>
#include <string>
#include <variant>

namespace zelvo {

class UserDefaults;

struct RecordingSettings {
    std::optional<std::string> selectedCameraDeviceID;
    bool isCapturingCursor = true;
    int countdownSeconds = 3;
    SystemAudioMode systemAudioMode = SystemAudioMode::none;
    bool hideDesktopIcons = false;
    bool hideTrayIconWhileRecording = true;
    bool highlightRecordedArea = false;
    bool openShareAfterRecording = true;
    RecordingMode recordingMode = RecordingMode::instant;

    bool operator==(const RecordingSettings&) const = default;
};

// Reads the stored keys onto `settings`, keeping the fields whose keys say nothing.
void loadRecordingSettings(const UserDefaults& store, RecordingSettings& settings);
// Writes every key; the camera key is removed when no camera is chosen.
void saveRecordingSettings(UserDefaults& store, const RecordingSettings& settings);

// The stored microphone choice: none saved, "no microphone", or a device's unique id.
struct NoMicrophone {
    bool operator==(const NoMicrophone&) const = default;
};
using SavedMicrophone = std::variant<std::monostate, NoMicrophone, std::string>;

SavedMicrophone loadMicrophoneChoice(const UserDefaults& store);
void saveMicrophoneChoice(UserDefaults& store, const std::optional<std::string>& uniqueID);

}  // namespace zelvo
