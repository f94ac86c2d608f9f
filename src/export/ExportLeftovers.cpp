#include "export/ExportLeftovers.h"

#include "platform/core/Error.h"
#include "platform/core/LeftoverSweep.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/Uuid.h"
#include "platform/media/PartialFileName.h"

#include <string_view>
#include <system_error>

namespace zelvo {
namespace {

constexpr std::string_view kGifIntermediatePrefix = "gif_intermediate_";
constexpr std::string_view kGifIntermediateExtension = ".mp4";

bool isGifIntermediateName(std::string_view name) {
    return isNameWithUuid(name, kGifIntermediatePrefix, kGifIntermediateExtension);
}

}  // namespace

std::filesystem::path gifIntermediatePath(const std::filesystem::path& folder) {
    return folder / (std::string(kGifIntermediatePrefix) + Uuid::random().toString() +
                     std::string(kGifIntermediateExtension));
}

void removeExportLeftovers(const std::filesystem::path& temporaryFolder) {
    std::error_code missing;
    if (!std::filesystem::exists(std::filesystem::symlink_status(temporaryFolder, missing))) return;
    try {
        ensurePrivateFolder(temporaryFolder);
    } catch (const Error&) {
        return;
    }
    removeLeftovers(temporaryFolder, {{LeftoverKind::file, isGifIntermediateName}, kPartialFileLeftover});
}

}  // namespace zelvo
