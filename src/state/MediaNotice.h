#pragma once
// What an opened project or an imported style preset could not take from its own package: media
// that is missing, and files outside the package that are used (and copied) only once the user
// agrees. One notice per file, named with its folder. Plain values; any thread.

#include <filesystem>
#include <string>
#include <vector>

#include "documents/MediaReferences.h"

namespace zelvo {

enum class MediaPlace { missing, outside };

struct MediaNotice {
    // One reference to the file: where the document holds it, and what the user knows it by (a
    // layer's or track's name, "Background Image", ...).
    struct Use {
        ReferenceSite site;
        std::string owner;
        bool operator==(const Use&) const = default;
    };

    MediaPlace place = MediaPlace::missing;
    std::filesystem::path file;  // as the document names it, folder and all
    std::vector<Use> uses;       // what a re-link points at another file
    bool ofStylePreset = false;  // named by a style preset waiting to be applied

    // The owners of its uses, each once.
    std::vector<std::string> owners() const;
    bool operator==(const MediaNotice&) const = default;
};

// Adds one reference: to the notice of its file and place when there is one, else as a new notice.
void addMediaNotice(std::vector<MediaNotice>& notices, MediaPlace place, const std::filesystem::path& file,
                    const std::string& owner, const ReferenceSite& site, bool ofStylePreset = false);

// The sentence shown after opening; empty when every medium is in the package.
std::string mediaNoticeText(const std::vector<MediaNotice>& notices);

}  // namespace zelvo
