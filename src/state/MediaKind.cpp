#include "state/MediaKind.h"

#include <filesystem>

#include "platform/core/Error.h"
#include "platform/image/ImageDecoder.h"
#include "platform/media/Asset.h"

namespace zelvo {

bool opensAs(const std::filesystem::path& path, MediaKind kind) {
    if (!path.is_absolute()) return false;
    try {
        if (kind == MediaKind::image) {
            decodeImageFile(path);
            return true;
        }
        const AssetRef asset = Asset::open(path);
        if (kind == MediaKind::sound) return !asset->tracks(MediaType::Audio).empty();
        // A still image opens with one picture and no length; a layer needs a movie.
        return !asset->tracks(MediaType::Video).empty() && asset->duration() > MediaTime::zero();
    } catch (const Error&) {
        return false;
    }
}

std::filesystem::path unresolvedLocation(const std::filesystem::path& folder,
                                         const std::filesystem::path& location) {
    std::string name = location.filename().string();
    if (name.empty() || name == "." || name == "..") name = "missing";
    return folder.native() + "/" + name;
}

}  // namespace zelvo
