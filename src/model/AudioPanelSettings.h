#pragma once
// The switches of the audio panel. Plain value, changed on the main thread.

#include <optional>
#include <string>

#include "model/Coding.h"

namespace zelvo {

struct AudioPanelSettings {
    bool muteMicrophone = false;
    bool improveAudio = false;
    bool stereoMode = false;
    std::optional<std::string> selectedGenre;
    bool isProcessing = false;  // run-time only: never written, always false when read

    bool operator==(const AudioPanelSettings&) const = default;
};

// Strict: the three switches are required, "selectedGenre" is optional.
void encode(Json& out, const AudioPanelSettings& value);
void decode(const Json& in, AudioPanelSettings& value);

}  // namespace zelvo
