#pragma once
// The switches of the audio panel. Plain value, changed on the main thread.

#include <optional>
#include <string>

namespace zelvo {

struct AudioPanelSettings {
    bool muteMicrophone = false;
    bool improveAudio = false;
    bool stereoMode = false;
    std::optional<std::string> selectedGenre;
    bool isProcessing = false;  // run-time only: never written, always false when read

    bool operator==(const AudioPanelSettings&) const = default;
};

}  // namespace zelvo
