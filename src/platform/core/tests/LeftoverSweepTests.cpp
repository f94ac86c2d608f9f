#include "platform/core/LeftoverSweep.h"
#include "platform/core/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr const char* kUuid = "0F8FAD5B-D9CB-469F-A165-70867728950E";

bool isTestFile(std::string_view name) { return isNameWithUuid(name, ".left_", ".tmp"); }
bool isTestFolder(std::string_view name) { return isNameWithUuid(name, ".left_", ".dir"); }
constexpr LeftoverPattern kFile{LeftoverKind::file, isTestFile};
constexpr LeftoverPattern kFolder{LeftoverKind::folder, isTestFolder};

std::string leftover(const std::string& uuid, const std::string& extension) {
    return ".left_" + uuid + extension;
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LeftoverNames, AreThePrefixAUuidAndTheSuffixExactly) {
    EXPECT_TRUE(isNameWithUuid(leftover(kUuid, ".tmp"), ".left_", ".tmp"));
    EXPECT_TRUE(isNameWithUuid(".left_0f8fad5b-d9cb-469f-a165-70867728950e.tmp", ".left_", ".tmp"));
    for (const std::string& name :
         {std::string(".left_.tmp"), leftover(kUuid, ".tmp.bak"), "x" + leftover(kUuid, ".tmp"),
          leftover(std::string(kUuid).substr(1), ".tmp"), leftover(std::string(kUuid) + "0", ".tmp"),
          leftover("0F8FAD5B_D9CB_469F_A165_70867728950E", ".tmp"), leftover(kUuid, ".dir")})
        EXPECT_FALSE(isNameWithUuid(name, ".left_", ".tmp")) << name;
}

// One folder with every sort of entry: our leftovers go, whatever only resembles one stays, and no
// symlink, inside a leftover or named like one, leads the sweep outside.
TEST(LeftoverSweep, RemovesOnlyOurOwnLeftoversAndNeverFollowsASymlink) {
    TempFolder temp;
    const fs::path folder = temp / "folder";
    const fs::path outside = temp / "outside";
    fs::create_directories(outside / "inner");
    writeText(outside / "kept.mov", "outside");
    writeText(outside / "inner/deep.mov", "outside too");
    fs::create_directory(folder);

    // A staging folder of a killed save: a hard link to old media, links out, nested folders.
    const fs::path staging = folder / leftover(kUuid, ".dir");
    fs::create_directories(staging / "media/a/b/c");
    fs::create_hard_link(outside / "kept.mov", staging / "media/old.mov");
    fs::create_symlink(outside / "kept.mov", staging / "media/link.mov");
    fs::create_directory_symlink(outside, staging / "media/up");
    writeText(staging / "media/a/b/c/x.mov", "x");
    fs::permissions(staging / "media/a/b/c/x.mov", fs::perms::none);
    writeText(folder / leftover("7C9E6679-7425-40DE-944B-E07FC1F90AE7", ".tmp"), "killed");

    const std::vector<std::string> kept = {
        leftover("11111111-2222-4333-8444-555555555555", ".tmp"),  // a symlink to a file outside
        leftover("22222222-2222-4333-8444-555555555555", ".dir"),  // a symlink to a folder outside
        leftover("33333333-2222-4333-8444-555555555555", ".tmp"),  // a folder where a file is meant
        leftover("44444444-2222-4333-8444-555555555555", ".dir"),  // a file where a folder is meant
        leftover("55555555-2222-4333-8444-555555555555", ".tmp"),  // a FIFO
        leftover("0F8FAD5B-D9CB-469F-A165-70867728950", ".dir"),   // not a UUID
        "left_0F8FAD5B-D9CB-469F-A165-70867728950E.dir",           // not the prefix
        "project.orvana",
    };
    fs::create_symlink(outside / "kept.mov", folder / kept[0]);
    fs::create_directory_symlink(outside, folder / kept[1]);
    fs::create_directory(folder / kept[2]);
    writeText(folder / kept[3], "a file");
    ASSERT_EQ(::mkfifo((folder / kept[4]).c_str(), 0600), 0);
    fs::create_directory(folder / kept[5]);
    fs::create_directory(folder / kept[6]);
    writeText(folder / kept[7], "a project");

    EXPECT_EQ(removeLeftovers(folder, {kFile, kFolder}), 2);
    EXPECT_EQ(namesIn(folder), [&] {
        auto names = kept;
        std::sort(names.begin(), names.end());
        return names;
    }());
    EXPECT_EQ(readText(outside / "kept.mov"), "outside");
    EXPECT_EQ(fs::hard_link_count(outside / "kept.mov"), 1U);  // the old media's space is free again
    EXPECT_EQ(readText(outside / "inner/deep.mov"), "outside too");
    EXPECT_EQ(removeLeftovers(folder, {kFile, kFolder}), 0);
    EXPECT_EQ(removeLeftovers(temp / "missing", {kFile, kFolder}), 0);
}

// A live run holds its entry; the same entry goes once its holder has closed it.
TEST(LeftoverSweep, LeavesEntriesThatAreHeldUntilTheyAreLetGo) {
    TempFolder temp;
    const fs::path file = temp / leftover(kUuid, ".tmp");
    const fs::path folder = temp / leftover(kUuid, ".dir");
    writeText(file, "live");
    fs::create_directories(folder / "media");
    int fileFd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_TRUE(holdTemporaryEntry(file, fileFd));
    ASSERT_TRUE(holdTemporaryEntry(folder, folderFd));

    EXPECT_EQ(removeLeftovers(temp.path(), {kFile, kFolder}), 0);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(folder / "media"));
    // A second hold, as a second writer or another process would try, is refused.
    const int again = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_FALSE(holdTemporaryEntry(file, again));
    ::close(again);

    ::close(fileFd);
    ::close(folderFd);
    EXPECT_EQ(removeLeftovers(temp.path(), {kFile, kFolder}), 2);
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

// A writer whose new entry was swept before it could hold it learns so and makes another.
TEST(LeftoverSweep, AHoldOnAnEntryAlreadySweptFails) {
    TempFolder temp;
    const fs::path file = temp / leftover(kUuid, ".tmp");
    writeText(file, "new");
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::unlink(file.c_str()), 0);
    EXPECT_FALSE(holdTemporaryEntry(file, fd));
    writeText(file, "another at the same name");
    EXPECT_FALSE(holdTemporaryEntry(file, fd));
    ::close(fd);
}

// Entries of another user are not ours, whatever their name. Only root can make one here.
TEST(LeftoverSweep, LeavesEntriesOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    TempFolder temp;
    const fs::path file = temp / leftover(kUuid, ".tmp");
    const fs::path folder = temp / leftover(kUuid, ".dir");
    writeText(file, "theirs");
    fs::create_directory(folder);
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::lchown(file.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::lchown(folder.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(removeLeftovers(temp.path(), {kFile, kFolder}), 0);
    EXPECT_EQ(readText(file), "theirs");
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST(LeftoverSweep, RemovesAFolderTreeWithoutLeavingIt) {
    TempFolder temp;
    fs::create_directories(temp / "tree/a/b");
    writeText(temp / "outside.txt", "outside");
    fs::create_symlink(temp / "outside.txt", temp / "tree/a/link");
    fs::create_directory_symlink(temp.path(), temp / "tree/a/b/up");
    EXPECT_TRUE(removeFolderTree(temp / "tree"));
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"outside.txt"});
    EXPECT_TRUE(removeFolderTree(temp / "tree"));  // nothing there: nothing left

    fs::create_directory_symlink(temp.path(), temp / "link");
    EXPECT_FALSE(removeFolderTree(temp / "link"));
    EXPECT_EQ(readText(temp / "outside.txt"), "outside");
}

}  // namespace
}  // namespace zelvo
