#include "state/WallpaperLoader.h"

#include <QtCore/QString>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <array>
#include <string>
#include <system_error>

#include "platform/core/MainThread.h"
#include "platform/core/XdgFolders.h"

namespace zelvo {
namespace fs = std::filesystem;
namespace {

bool isPictureName(const fs::path& path) {
    static constexpr std::array<std::string_view, 4> kExtensions{".heic", ".jpg", ".jpeg", ".png"};
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

std::u32string scalarKey(const fs::path& path) {
    const QList<uint> scalars =
        QString::fromStdString(path.filename().string()).normalized(QString::NormalizationForm_C).toUcs4();
    return std::u32string(scalars.begin(), scalars.end());
}

}  // namespace

std::vector<fs::path> systemWallpaperFolders() {
    return {"/usr/share/backgrounds", "/usr/share/backgrounds/gnome", "/usr/share/wallpapers",
            xdgFolder(XdgFolder::data) / "backgrounds"};
}

bool wallpaperNameLess(const fs::path& a, const fs::path& b) { return scalarKey(a) < scalarKey(b); }

std::vector<fs::path> listWallpapers(const std::vector<fs::path>& folders, const std::vector<fs::path>& bundled) {
    std::vector<std::pair<std::u32string, fs::path>> found;
    for (const fs::path& folder : folders) {
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (isPictureName(it->path())) found.emplace_back(scalarKey(it->path()), it->path());
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<fs::path> result = bundled;
    result.reserve(bundled.size() + found.size());
    for (auto& entry : found) result.push_back(std::move(entry.second));
    return result;
}

WallpaperLoader::WallpaperLoader(std::vector<fs::path> folders, std::vector<fs::path> bundled, QObject* parent)
    : QObject(parent) {
    std::weak_ptr<const void> token = alive_;
    QThreadPool::globalInstance()->start([this, token, folders = std::move(folders), bundled = std::move(bundled)] {
        auto list = std::make_shared<std::vector<fs::path>>(listWallpapers(folders, bundled));
        postToMainThread(token, [this, list] {
            wallpapers_ = std::move(*list);
            loaded_ = true;
            emit wallpapersChanged();
        });
    });
}

}  // namespace zelvo
