#pragma once
// The end of a finished video: an optional closing clip and the fade to black. Plain value.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvo {

struct CloserSettings {
    bool isEnabled = false;
    std::optional<std::vector<std::uint8_t>> videoData;  // a copy of the clip's movie file
    std::optional<std::string> videoURL;
    bool fadeToBlack = true;  // over the last 1.5 seconds

    bool operator==(const CloserSettings&) const = default;
};

}  // namespace zelvo
