#include "state/MediaKind.h"

#include <filesystem>

#include "model/Coding.h"
#include "platform/core/Error.h"
#include "platform/image/ImageDecoder.h"
#include "platform/media/Asset.h"

namespace zelvo {
namespace {

std::string pathOf(const std::string& location) {
    if (auto path = pathFromFileUrl(location)) return *path;
    return location;
}

}  // namespace

bool opensAs(const std::string& location, MediaKind kind) {
    const std::string path = pathOf(location);
    if (path.empty() || path.front() != '/') return false;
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

std::string unresolvedLocation(const std::string& folder, const std::string& location) {
    std::string name = std::filesystem::path(pathOf(location)).filename().string();
    if (name.empty() || name == "." || name == "..") name = "missing";
    return fileUrlFromPath(folder + "/" + name);
}

}  // namespace zelvo
