#pragma once
// The wallpaper library: the bundled wallpapers, then the pictures in the system's and the user's
// wallpaper folders, listed once per loader on a worker and published on the main thread.
// Thread: the loader lives on the main thread; the listing functions run on any thread.

#include <QtCore/QObject>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

namespace zelvo {

// The Linux places of desktop pictures, in listing order: "/usr/share/backgrounds", its "gnome"
// folder (where GNOME's own pictures live, as folders are not searched below their entries),
// "/usr/share/wallpapers", then the user's "<XDG data home>/backgrounds".
std::vector<std::filesystem::path> systemWallpaperFolders();

// The library's order of file names: by the Unicode scalar values of their composed (NFC) forms, so
// case-sensitive, not locale-aware, no numeric order ("Zebra.heic" before "apple.heic").
bool wallpaperNameLess(const std::filesystem::path& a, const std::filesystem::path& b);

// `bundled` as given, then every entry directly inside `folders` (no recursion, hidden entries
// too) whose extension is heic, jpg, jpeg or png in any case, sorted by file name, stably, so
// equal names keep the folders' order. An unreadable folder is skipped; nothing is de-duplicated.
std::vector<std::filesystem::path> listWallpapers(const std::vector<std::filesystem::path>& folders,
                                                  const std::vector<std::filesystem::path>& bundled);

class WallpaperLoader : public QObject {
    Q_OBJECT

public:
    // The wallpaper grid shows at most this many entries, the first of `wallpapers()`.
    static constexpr std::size_t kGridLimit = 40;

    // Starts the listing on a worker at once; `wallpapers()` is empty until it ends.
    WallpaperLoader(std::vector<std::filesystem::path> folders, std::vector<std::filesystem::path> bundled,
                    QObject* parent = nullptr);

    const std::vector<std::filesystem::path>& wallpapers() const { return wallpapers_; }
    bool isLoaded() const { return loaded_; }

signals:
    // Once, when the listing has ended (also when it found nothing).
    void wallpapersChanged();

private:
    std::vector<std::filesystem::path> wallpapers_;
    bool loaded_ = false;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace zelvo
