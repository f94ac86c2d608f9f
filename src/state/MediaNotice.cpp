#include "state/MediaNotice.h"

namespace zelvo {
namespace {

std::string listOf(const std::vector<MediaNotice>& notices, MediaPlace place) {
    std::string list;
    for (const MediaNotice& notice : notices) {
        if (notice.place != place) continue;
        if (!list.empty()) list += ", ";
        list += "\u201c" + notice.file.filename().string() + "\u201d";
        if (!notice.owner.empty()) list += " (" + notice.owner + ")";
    }
    return list;
}

}  // namespace

std::string mediaNoticeText(const std::vector<MediaNotice>& notices) {
    std::string text;
    if (const std::string missing = listOf(notices, MediaPlace::missing); !missing.empty())
        text += "These media of the project are missing: " + missing +
                ". They show as empty until you locate them.";
    if (const std::string outside = listOf(notices, MediaPlace::outside); !outside.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "These media are not in the project package and are read from where they were recorded: " +
                outside + ". Copy them into the package when the project is saved?";
    }
    return text;
}

}  // namespace zelvo
