#include "state/BundleResources.h"

#include <array>
#include <system_error>

namespace zelvo {
namespace {

constexpr std::array<std::string_view, 8> kWallpapers = {"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8"};

std::optional<std::filesystem::path> ifRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    return std::filesystem::absolute(path, error);
}

}  // namespace

BundleResources::BundleResources(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::filesystem::path> BundleResources::bundledBackgroundURL(std::string_view name) const {
    if (folder_.empty() || name.empty()) return std::nullopt;
    const std::string file = std::string(name) + ".jpg";
    if (auto path = ifRegularFile(folder_ / file)) return path;
    return ifRegularFile(folder_ / "Backgrounds" / file);
}

std::vector<std::filesystem::path> BundleResources::bundledBackgrounds() const {
    std::vector<std::filesystem::path> paths;
    for (auto name : kWallpapers)
        if (auto path = bundledBackgroundURL(name)) paths.push_back(std::move(*path));
    return paths;
}

std::optional<std::filesystem::path> BundleResources::bundledCloserURL() const {
    if (folder_.empty()) return std::nullopt;
    return ifRegularFile(folder_ / "Closer.mov");
}

}  // namespace zelvo
