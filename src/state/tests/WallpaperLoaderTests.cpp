#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <cstdlib>
#include <fstream>

#include "state/WallpaperLoader.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

struct Folders {
    QTemporaryDir dir;
    fs::path root = dir.path().toStdString();
    fs::path a = root / "a";
    fs::path b = root / "b";

    Folders() {
        fs::create_directories(a);
        fs::create_directories(b);
    }
    static void add(const fs::path& folder, const std::string& name) { std::ofstream(folder / name) << "x"; }
};

// "a/Name" or "b/Name": the folder and the file name of each listed entry.
std::vector<std::string> named(const std::vector<fs::path>& list, const Folders& f) {
    std::vector<std::string> names;
    for (const auto& path : list) names.push_back(path.lexically_relative(f.root).string());
    return names;
}

TEST(WallpaperLibrary, ListsPicturesByNameAfterTheBundledOnes) {
    struct Case {
        const char* what;
        std::vector<std::string> inA, inB, foldersInA;
        std::vector<std::string> bundled;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"extensions in any case; a folder named like a picture; hidden entries",
         {"Lake.JPG", "Lake.tiff", "README", "sky.jpeg", ".hidden.png", "Dune.Heic"},
         {},
         {"x.png", "photos"},
         {},
         {"a/.hidden.png", "a/Dune.Heic", "a/Lake.JPG", "a/sky.jpeg", "a/x.png"}},
        {"scalar order: upper case first, no numeric order",
         {"apple.heic", "Zebra.heic", "Photo 2.png", "Photo 10.png"},
         {},
         {},
         {},
         {"a/Photo 10.png", "a/Photo 2.png", "a/Zebra.heic", "a/apple.heic"}},
        {"the same name in both folders: both, the first folder first",
         {"Same.png"},
         {"Same.png", "Alpha.png"},
         {},
         {},
         {"b/Alpha.png", "a/Same.png", "b/Same.png"}},
        {"composed and decomposed names are equal; characters beyond U+FFFF sort by scalar",
         {"\xF0\x9F\x98\x80.png", "Cafe\xCC\x81.png"},
         {"Caf\xC3\xA9.png", "\xEF\xBD\x9E.png"},
         {},
         {},
         {"a/Cafe\xCC\x81.png", "b/Caf\xC3\xA9.png", "b/\xEF\xBD\x9E.png", "a/\xF0\x9F\x98\x80.png"}},
        {"bundled first, in their order, never compared with the system's",
         {"D2.jpg"},
         {},
         {},
         {"b/D2.jpg", "b/D1.jpg"},
         {"b/D2.jpg", "b/D1.jpg", "a/D2.jpg"}},
    };
    for (const Case& c : cases) {
        Folders f;
        for (const auto& name : c.inA) Folders::add(f.a, name);
        for (const auto& name : c.inB) Folders::add(f.b, name);
        for (const auto& name : c.foldersInA) fs::create_directories(f.a / name);
        std::vector<fs::path> bundled;
        for (const auto& name : c.bundled) bundled.push_back(f.root / name);
        EXPECT_EQ(named(listWallpapers({f.a, f.b}, bundled), f), c.expected) << c.what;
    }
}

TEST(WallpaperLibrary, MissingFoldersAreSkipped) {
    Folders f;
    Folders::add(f.b, "Kept.png");
    EXPECT_TRUE(listWallpapers({f.root / "none", f.root / "also-none"}, {}).empty());
    EXPECT_EQ(named(listWallpapers({f.root / "none", f.b}, {}), f), std::vector<std::string>{"b/Kept.png"});
}

TEST(WallpaperLibrary, FoldersAreTheSystemsThenTheUsers) {
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", "/home/someone/data", 1);
    EXPECT_EQ(systemWallpaperFolders(),
              (std::vector<fs::path>{"/usr/share/backgrounds", "/usr/share/backgrounds/gnome", "/usr/share/wallpapers",
                                     "/home/someone/data/backgrounds"}));
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST(WallpaperLoader, PublishesTheListOnceFromAWorker) {
    Folders f;
    Folders::add(f.a, "B.png");
    Folders::add(f.a, "A.png");
    WallpaperLoader loader({f.a}, {f.root / "D1.jpg"});
    QSignalSpy changed(&loader, &WallpaperLoader::wallpapersChanged);
    EXPECT_FALSE(loader.isLoaded());  // nothing is listed on the constructing thread
    EXPECT_TRUE(loader.wallpapers().empty());
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(loader.isLoaded());
    EXPECT_EQ(named(loader.wallpapers(), f), (std::vector<std::string>{"D1.jpg", "a/A.png", "a/B.png"}));
    EXPECT_FALSE(changed.wait(50));
    EXPECT_EQ(changed.count(), 1);
}

TEST(WallpaperLoader, ALoaderGoneBeforeTheListingEndsIsLeftAlone) {
    Folders f;
    for (int i = 0; i < 200; ++i) Folders::add(f.a, "P" + std::to_string(i) + ".png");
    auto loader = std::make_unique<WallpaperLoader>(std::vector<fs::path>{f.a}, std::vector<fs::path>{});
    loader.reset();
    // The first loader's worker may still be listing; its result is dropped, and a loader made
    // after it is not disturbed.
    WallpaperLoader second({f.a}, {});
    QSignalSpy changed(&second, &WallpaperLoader::wallpapersChanged);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(second.wallpapers().size(), 200u);
}

}  // namespace
}  // namespace zelvo
