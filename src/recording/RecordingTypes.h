#pragma once
// The recording choices the coordinator publishes and saves: what is recorded, whether the system's
// sound is, and whether the take goes to the editor or straight to an Instant movie. Plain values.

#include "platform/capture/ScreenContent.h"
#include "platform/capture/VideoCapture.h"
#include "platform/core/Error.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zelvo {

// The kind of source alone, in the order of the cases below.
enum class ScreenSourceKind { window, customRegion, device, importedVideo, fullDisplay };

struct ScreenSourceMode {
    struct Window {
        CaptureWindow window;
    };
    struct CustomRegion {
        CaptureDisplay display;
        Rect rect;  // points, global top-left coordinates
    };
    struct Device {
        VideoDevice device;
    };
    struct ImportedVideo {
        std::string path;
    };
    struct FullDisplay {};

    std::variant<Window, CustomRegion, Device, ImportedVideo, FullDisplay> value = FullDisplay{};

    ScreenSourceKind kind() const { return static_cast<ScreenSourceKind>(value.index()); }

    // A window by its id, a region by display id and rectangle, a device by its unique id, a movie
    // by its location; values of different kinds never match.
    bool operator==(const ScreenSourceMode& other) const;
};

enum class SystemAudioMode { none, allApps, selectedApps };
enum class RecordingMode { editLater, instant };

// The texts the menus show, which are also the stored values.
std::string_view rawValue(SystemAudioMode mode);
std::string_view rawValue(RecordingMode mode);
std::optional<SystemAudioMode> systemAudioModeFromRaw(std::string_view raw);

inline constexpr const char* kRecordingErrorDomain = "Zelvo.RecordingError";

enum class RecordingError { noTemporaryDirectory = 1, noDisplayAvailable = 2 };

Error recordingError(RecordingError code);

}  // namespace zelvo
