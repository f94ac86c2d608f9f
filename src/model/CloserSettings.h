#pragma once
// The end of a finished video: an optional closing clip and the fade to black. Plain value.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/Coding.h"

namespace zelvo {

struct CloserSettings {
    bool isEnabled = false;
    std::optional<Data> videoData;  // a copy of the clip's movie file
    std::optional<std::filesystem::path> videoURL;
    bool fadeToBlack = true;  // over the last 1.5 seconds

    bool operator==(const CloserSettings&) const = default;
};

// Lenient: a missing "isEnabled" reads as false, a missing "fadeToBlack" as true.
void encode(Json& out, const CloserSettings& value);
void decode(const Json& in, CloserSettings& value);

}  // namespace zelvo
