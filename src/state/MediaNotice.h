#pragma once
// What an opened project could not read from its own package: media that is missing, and media that
// is read from outside the package (and goes into it at the next save only if the user agrees).
// Plain values; any thread.

#include "platform/core/Uuid.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelvo {

enum class MediaPlace { missing, outside };

struct MediaNotice {
    MediaPlace place = MediaPlace::missing;
    std::string owner;            // the layer's or track's name, or "Background Image", "Logo", "Background Music"
    std::filesystem::path file;   // the file named (missing) or the file read (outside)
    std::optional<Uuid> layerID;  // a layer's movie: the layer a re-link points at another movie

    bool operator==(const MediaNotice&) const = default;
};

// The sentence shown after opening; empty when every medium is in the package.
std::string mediaNoticeText(const std::vector<MediaNotice>& notices);

}  // namespace zelvo
