#include "state/MediaKind.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Error.h"
#include "platform/image/ImageDecoder.h"
#include "platform/media/Asset.h"

namespace zelvo {

bool opensAs(const std::filesystem::path& path, ReferenceKind kind) {
    if (!path.is_absolute()) return false;
    try {
        if (kind == ReferenceKind::image) {
            decodeImageFile(path);
            return true;
        }
        const AssetRef asset = Asset::open(path);
        if (kind == ReferenceKind::sound) return !asset->tracks(MediaType::Audio).empty();
        // A still image opens with one picture and no length; a layer needs a movie.
        return !asset->tracks(MediaType::Video).empty() && asset->duration() > MediaTime::zero();
    } catch (const Error&) {
        return false;
    }
}

bool isInside(const std::filesystem::path& location, const std::vector<std::filesystem::path>& folders) {
    const std::filesystem::path normal = location.lexically_normal();
    return std::any_of(folders.begin(), folders.end(), [&](const std::filesystem::path& folder) {
        if (folder.empty()) return false;
        const std::filesystem::path relative = normal.lexically_relative(folder.lexically_normal());
        return !relative.empty() && *relative.begin() != "..";
    });
}

std::string notMediaOfKindText(const std::filesystem::path& file, ReferenceKind kind,
                               const std::string& owner) {
    const char* what = kind == ReferenceKind::image   ? "picture"
                       : kind == ReferenceKind::sound ? "sound"
                                                      : "movie";
    const char* verb = kind == ReferenceKind::image ? "show" : "play";
    return "\u201c" + file.filename().string() + "\u201d is not a " + what + " Zelvo can " + verb +
           ". Choose the " + what + " of \u201c" + owner + "\u201d.";
}

}  // namespace zelvo
