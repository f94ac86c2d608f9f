#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>

#include "documents/PackageFiles.h"
#include "documents/tests/TempFolder.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

using testing::readText;
using testing::writeText;

class PackageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = temp_.path;
        fs::create_directories(root_ / "pkg/media/sub");
        writeText(root_ / "pkg/media/a.mov", "movie");
        writeText(root_ / "outside.txt", "secret");
        fs::create_symlink(root_ / "outside.txt", root_ / "pkg/media/link.mov");
        fs::create_directory_symlink(root_, root_ / "pkg/media/up");
    }
    testing::TempFolder temp_;
    fs::path root_;
};

TEST(ConfinedComponents, KeepsPathsInsideThePackage) {
    using V = std::vector<std::string>;
    EXPECT_EQ(confinedComponents("media/a.mov"), (V{"media", "a.mov"}));
    EXPECT_EQ(confinedComponents("/media/./a.mov"), (V{"media", "a.mov"}));
    EXPECT_EQ(confinedComponents("media/x/../a.mov"), (V{"media", "a.mov"}));
    for (std::string_view bad : {"", "/", "..", "../a.mov", "media/../../a.mov", "media/.."})
        EXPECT_FALSE(confinedComponents(bad)) << bad;
    EXPECT_FALSE(confinedComponents(std::string_view("media/a\0b", 9)));
}

TEST_F(PackageFilesTest, OpensOnlyRegularFilesWithoutFollowingSymlinks) {
    const auto package = PackageFolder::open((root_ / "pkg").string());
    ASSERT_TRUE(package);
    EXPECT_TRUE(package->hasRegularFile("media/a.mov"));
    EXPECT_TRUE(package->hasRegularFile("/media/a.mov"));
    for (const char* refused :
         {"media/link.mov", "media/up/outside.txt", "../outside.txt", "media/sub", "media/none"})
        EXPECT_FALSE(package->hasRegularFile(refused)) << refused;
    EXPECT_EQ(package->regularFileNames("media"), std::vector<std::string>{"a.mov"});
    EXPECT_TRUE(package->regularFileNames("missing").empty());

    fs::create_directory_symlink(root_ / "pkg", root_ / "pkglink");
    EXPECT_FALSE(PackageFolder::open((root_ / "pkglink").string()));
}

TEST_F(PackageFilesTest, CopiesAndWritesWithoutLeavingPartFiles) {
    const auto package = PackageFolder::open((root_ / "pkg").string());
    copyFileInto((root_ / "outside.txt").string(), package->fd(), "copy.txt");
    EXPECT_EQ(readText(root_ / "pkg/copy.txt"), "secret");
    // An existing name is never overwritten, and a failed copy leaves nothing behind.
    EXPECT_THROW(copyFileInto((root_ / "outside.txt").string(), package->fd(), "copy.txt"), Error);
    EXPECT_THROW(copyFileInto((root_ / "nothing").string(), package->fd(), "none.txt"), Error);
    EXPECT_THROW(copyFileInto((root_ / "pkg/media").string(), package->fd(), "dir.txt"), Error);
    EXPECT_FALSE(fs::exists(root_ / "pkg/none.txt") || fs::exists(root_ / "pkg/dir.txt"));

    // A copy is never readable by more than its source.
    fs::permissions(root_ / "outside.txt", fs::perms::owner_read | fs::perms::owner_write);
    copyFileInto((root_ / "outside.txt").string(), package->fd(), "private.txt");
    EXPECT_EQ(fs::status(root_ / "pkg/private.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    writeFileAtomically(package->fd(), "project.json", "{}");
    writeFileAtomically(package->fd(), "project.json", "{\"a\":1}");
    EXPECT_EQ(readText(root_ / "pkg/project.json"), "{\"a\":1}");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_ / "pkg")) ++entries;
    EXPECT_EQ(entries, 4);  // media, copy.txt, private.txt, project.json
}

TEST_F(PackageFilesTest, SwapReplacesTheOldPackageWhole) {
    fs::create_directory(root_ / "new");
    writeText(root_ / "new/project.json", "new");
    swapIntoPlace((root_ / "new").string(), (root_ / "pkg").string());
    EXPECT_EQ(readText(root_ / "pkg/project.json"), "new");
    EXPECT_FALSE(fs::exists(root_ / "pkg/media"));
    EXPECT_FALSE(fs::exists(root_ / "new"));
    EXPECT_EQ(readText(root_ / "outside.txt"), "secret");  // the old package's symlinks were not followed

    fs::create_directory(root_ / "fresh");
    swapIntoPlace((root_ / "fresh").string(), (root_ / "moved").string());
    EXPECT_TRUE(fs::is_directory(root_ / "moved"));
}

}  // namespace
}  // namespace zelvo
