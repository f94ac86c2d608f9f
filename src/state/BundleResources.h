#pragma once
// The resources the application installs beside itself: the wallpapers "D1" to "D8" and the closing
// clip. Found by file name in one folder; a missing file is simply not offered. Any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

class BundleResources {
public:
    // `folder` holds the resources; an empty path finds nothing.
    explicit BundleResources(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }

    // The absolute path of "<name>.jpg" at the top of the folder, else in its "Backgrounds" folder.
    std::optional<std::filesystem::path> bundledBackgroundURL(std::string_view name) const;
    // "D1" to "D8" in that order, those not found left out.
    std::vector<std::filesystem::path> bundledBackgrounds() const;
    // The absolute path of the closing-clip movie "Closer.mov".
    std::optional<std::filesystem::path> bundledCloserURL() const;

    static constexpr std::string_view kDefaultBackground = "D6";

private:
    std::filesystem::path folder_;
};

}  // namespace zelvo
