#include "state/MediaNotice.h"

#include <algorithm>

namespace zelvo {
namespace {

// “screen.mov” in /home/ada/Movies (Display 1, Screen)
std::string named(const MediaNotice& notice) {
    std::string text = "\u201c" + notice.file.filename().string() + "\u201d";
    if (const std::filesystem::path folder = notice.file.parent_path(); !folder.empty())
        text += " in " + folder.string();
    std::string owners;
    for (const std::string& owner : notice.owners()) {
        if (owner.empty()) continue;
        if (!owners.empty()) owners += ", ";
        owners += owner;
    }
    if (!owners.empty()) text += " (" + owners + ")";
    return text;
}

std::string listOf(const std::vector<MediaNotice>& notices, MediaPlace place, bool ofStylePreset) {
    std::string list;
    for (const MediaNotice& notice : notices) {
        if (notice.place != place || notice.ofStylePreset != ofStylePreset) continue;
        if (!list.empty()) list += ", ";
        list += named(notice);
    }
    return list;
}

void addParagraph(std::string& text, const std::string& paragraph) {
    if (!text.empty()) text += "\n\n";
    text += paragraph;
}

}  // namespace

void addMediaNotice(std::vector<MediaNotice>& notices, MediaPlace place, const std::filesystem::path& file,
                    const std::string& owner, const ReferenceSite& site, bool ofStylePreset) {
    auto it = std::find_if(notices.begin(), notices.end(), [&](const MediaNotice& notice) {
        return notice.place == place && notice.file == file && notice.ofStylePreset == ofStylePreset;
    });
    if (it == notices.end()) it = notices.insert(notices.end(), MediaNotice{place, file, {}, ofStylePreset});
    it->uses.push_back({site, owner});
}

std::vector<std::string> MediaNotice::owners() const {
    std::vector<std::string> names;
    for (const Use& use : uses)
        if (std::find(names.begin(), names.end(), use.owner) == names.end()) names.push_back(use.owner);
    return names;
}

std::string mediaNoticeText(const std::vector<MediaNotice>& notices) {
    std::string text;
    if (const std::string missing = listOf(notices, MediaPlace::missing, false); !missing.empty())
        addParagraph(text, "These media of the project are missing: " + missing +
                               ". They show as empty until you locate them.");
    if (const std::string outside = listOf(notices, MediaPlace::outside, false); !outside.empty())
        addParagraph(text,
                     "These media are not in the project package: " + outside +
                         ". They are used, and copied into the package when the project is saved, only if "
                         "you agree.");
    if (const std::string outside = listOf(notices, MediaPlace::outside, true); !outside.empty())
        addParagraph(text, "The style preset names media outside its package: " + outside +
                               ". They are used, and copied into what you save, only if you agree.");
    return text;
}

}  // namespace zelvo
