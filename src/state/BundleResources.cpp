#include "state/BundleResources.h"

#include <array>
#include <system_error>

#include "model/Coding.h"

namespace zelvo {
namespace {

constexpr std::array<std::string_view, 8> kWallpapers = {"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8"};

std::optional<std::string> urlIfRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    return fileUrlFromPath(std::filesystem::absolute(path, error).string());
}

}  // namespace

BundleResources::BundleResources(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::string> BundleResources::bundledBackgroundURL(std::string_view name) const {
    if (folder_.empty() || name.empty()) return std::nullopt;
    const std::string file = std::string(name) + ".jpg";
    if (auto url = urlIfRegularFile(folder_ / file)) return url;
    return urlIfRegularFile(folder_ / "Backgrounds" / file);
}

std::vector<std::string> BundleResources::bundledBackgrounds() const {
    std::vector<std::string> urls;
    for (auto name : kWallpapers)
        if (auto url = bundledBackgroundURL(name)) urls.push_back(std::move(*url));
    return urls;
}

std::optional<std::string> BundleResources::bundledCloserURL() const {
    if (folder_.empty()) return std::nullopt;
    return urlIfRegularFile(folder_ / "Closer.mov");
}

}  // namespace zelvo
