#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <sys/resource.h>

#include "documents/PackageFiles.h"
#include "documents/ProjectPackage.h"
#include "documents/StylePresetPackage.h"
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

long peakKilobytes() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A document file past its limit is refused before it is read, in words that give both sizes:
// a 2 GB sparse "project.json" or "preset.json" costs neither time nor memory.
TEST_F(PackageFilesTest, ADocumentFileLargerThanItsLimitIsRefusedBeforeItIsRead) {
    struct Case {
        const char* kind;
        const char* file;
        std::function<void(const std::string&)> read;
        std::string expected;
    };
    const Case cases[] = {
        {"project.orvana", "project.json", [](const std::string& p) { readProjectPackage(p); },
         "\u201cproject.json\u201d is 2.1 GB, larger than the 128 MB a project file may be, so it was not "
         "opened."},
        {"preset.zelvostyle", "preset.json", [](const std::string& p) { readStylePresetPackage(p); },
         "\u201cpreset.json\u201d is 2.1 GB, larger than the 64 MB a style preset file may be, so it was not "
         "opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const fs::path package = root_ / c.kind;
        fs::create_directories(package);
        writeText(package / c.file, "{");
        ASSERT_EQ(::truncate((package / c.file).c_str(), 2ll << 30), 0);
        const long before = peakKilobytes();
        try {
            c.read(package.string());
            ADD_FAILURE() << "read";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), EFBIG);
            EXPECT_EQ(e.description(), c.expected);
        }
        EXPECT_LT(peakKilobytes() - before, 64 * 1024);
    }

    // One that grows past the limit while it is read (a pipe has no size to look at first) is
    // refused too; one at the limit is read whole.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "0123456789ab", 12), 12);
    ::close(ends[1]);
    EXPECT_THROW(readWholeFile(ends[0], "piped.json", 10, "test file"), Error);
    ::close(ends[0]);
    writeText(root_ / "ten.json", "0123456789");
    const int ten = ::open((root_ / "ten.json").c_str(), O_RDONLY);
    EXPECT_EQ(readWholeFile(ten, "ten.json", 10, "test file"), "0123456789");
    ::close(ten);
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

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A killed save leaves its staging package beside the destination, its media hard links to the old
// package's files. The next save to that folder removes such packages of both kinds, and nothing
// that only looks like one: no symlink is followed, in or out of them.
TEST_F(PackageFilesTest, ASaveRemovesStagingPackagesOfKilledSaves) {
    const fs::path folder = root_ / "saves";
    fs::create_directories(folder / "old.orvana/media");
    writeText(folder / "old.orvana/media/take.mov", "old take");
    const std::string uuid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    const fs::path killed = folder / (".orvana_staging_" + uuid + ".orvana");
    fs::create_directories(killed / "media/deeper/still");
    fs::create_hard_link(folder / "old.orvana/media/take.mov", killed / "media/take.mov");
    writeText(killed / ".project.json.1.tmp", "{");
    writeText(killed / "media/deeper/still/x.mov", "x");
    fs::create_directory_symlink(root_ / "pkg", killed / "media/up");
    fs::create_symlink(root_ / "outside.txt", killed / "media/link.mov");
    const fs::path killedPreset =
        folder / ".zelvostyle_staging_7c9e6679-7425-40de-944b-e07fc1f90ae7.zelvostyle";
    fs::create_directory(killedPreset);
    writeText(killedPreset / "preset.json", "{}");
    const std::vector<std::string> lookalikes = {
        ".orvana_staging_11111111-2222-4333-8444-555555555555.orvana",  // a symlink to a folder
        ".orvana_staging_66666666-2222-4333-8444-555555555555.orvana",  // a plain file
        ".orvana_staging_F8FAD5B-D9CB-469F-A165-70867728950E.orvana",   // not a UUID
        "orvana_staging_0F8FAD5B-D9CB-469F-A165-70867728950E.orvana",   // not hidden
        ".orvana_staging_0F8FAD5B-D9CB-469F-A165-70867728950E.zelvostyle",
    };
    fs::create_directory_symlink(root_ / "pkg", folder / lookalikes[0]);
    writeText(folder / lookalikes[1], "a file");
    for (std::size_t i = 2; i < lookalikes.size(); ++i) fs::create_directory(folder / lookalikes[i]);

    StagedPackage live((folder / "live.orvana").string(), kProjectPackage);  // a save still running
    const std::string liveStaging = fs::path(live.folder().path()).filename();
    StagedPackage((folder / "next.orvana").string(), kProjectPackage).commit("{}");

    std::vector<std::string> expected = lookalikes;
    for (const char* name : {"next.orvana", "old.orvana"}) expected.emplace_back(name);
    expected.push_back(liveStaging);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder), expected);
    EXPECT_EQ(fs::hard_link_count(folder / "old.orvana/media/take.mov"), 1U);
    EXPECT_EQ(readText(root_ / "outside.txt"), "secret");
    EXPECT_EQ(readText(root_ / "pkg/media/a.mov"), "movie");

    live.commit("{\"live\":1}");
    EXPECT_EQ(readText(folder / "live.orvana/project.json"), "{\"live\":1}");
}

// The records of the journal of writes in `journal`.
std::vector<std::string> recordsIn(const fs::path& journal) {
    return fs::exists(journal) ? namesIn(journal) : std::vector<std::string>{};
}

// A save killed while it copies leaves its staging package (with a hard link that keeps the old
// package's file in use) in a folder nothing may save into again. The next launch's clean-up of the
// journal of writes removes it, and the record.
TEST_F(PackageFilesTest, ASaveKilledMidwayLeavesNothingAfterTheNextLaunch) {
    const fs::path journal = root_ / "state/writes";
    const fs::path folder = root_ / "saves";
    fs::create_directories(folder / "Demo.orvana/media");
    writeText(folder / "Demo.orvana/media/take.mov", std::string(1 << 20, 't'));
    writeText(folder / "Demo.orvana/project.json", "{}");
    writeText(root_ / "new.mov", std::string(1 << 20, 'n'));

    EXPECT_EXIT(
        {
            WriteJournal::setFolder(journal);
            StagedPackage staged((folder / "Demo.orvana").string(), kProjectPackage);
            ::linkat(AT_FDCWD, (folder / "Demo.orvana/media/take.mov").c_str(), staged.mediaFd(), "take.mov", 0);
            copyFileInto((root_ / "new.mov").string(), staged.mediaFd(), "new.mov");
            ::kill(::getpid(), SIGKILL);  // killed before the commit
        },
        ::testing::KilledBySignal(SIGKILL), "");
    ASSERT_EQ(namesIn(folder).size(), 2U);  // the package and the staging package the kill left
    EXPECT_EQ(fs::hard_link_count(folder / "Demo.orvana/media/take.mov"), 2U);
    ASSERT_EQ(recordsIn(journal).size(), 1U);

    EXPECT_EQ(removeJournaledLeftovers(journal, {kStagingPackageLeftover}), 1);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Demo.orvana"});
    EXPECT_EQ(fs::hard_link_count(folder / "Demo.orvana/media/take.mov"), 1U);
    EXPECT_TRUE(recordsIn(journal).empty());
}

// The journal is outside input: a record removes only a leftover of a write (by its exact name and
// kind, not a symlink) that nothing holds; a record a running copy holds is left with its write.
TEST_F(PackageFilesTest, TheJournalRemovesOnlyLeftoversThatNoRunningCopyHolds) {
    const fs::path journal = root_ / "state/writes";
    fs::create_directories(journal);
    fs::permissions(journal, fs::perms::owner_all);
    const fs::path folder = root_ / "saves";
    fs::create_directories(folder / "Demo.orvana/media");
    writeText(folder / "notes.txt", "the user's");
    const fs::path linked = folder / ".orvana_staging_11111111-2222-4333-8444-555555555555.orvana";
    fs::create_directory_symlink(folder / "Demo.orvana", linked);
    const fs::path file = folder / ".orvana_staging_66666666-2222-4333-8444-555555555555.orvana";
    writeText(file, "a file named like a staging package");
    const std::string uuids[] = {"0F8FAD5B-D9CB-469F-A165-70867728950E", "7C9E6679-7425-40DE-944B-E07FC1F90AE7",
                                 "16FD2706-8BAF-433B-82EB-8C7FADA847DA", "886313E1-3B8A-5372-9B90-0C9AEE199E5D",
                                 "A8098C1A-F86E-11DA-BD1A-00112444BE1E"};
    const std::string named[] = {(folder / "notes.txt").string(), linked.string(), file.string(),
                                 (folder / "Demo.orvana").string(), "saves/relative"};
    for (std::size_t i = 0; i < std::size(uuids); ++i) writeText(journal / (uuids[i] + ".write"), named[i]);
    writeText(journal / "notes.txt", (folder / "notes.txt").string());  // not a record's name

    // A save still running in another copy of the program.
    WriteJournal::setFolder(journal);
    auto live = std::make_unique<StagedPackage>((folder / "Live.orvana").string(), kProjectPackage);
    WriteJournal::setFolder({});
    const std::string liveStaging = fs::path(live->folder().path()).filename();

    EXPECT_EQ(removeJournaledLeftovers(journal, {kStagingPackageLeftover}), 0);
    EXPECT_EQ(readText(folder / "notes.txt"), "the user's");
    EXPECT_TRUE(fs::is_symlink(linked));
    EXPECT_TRUE(fs::is_directory(folder / "Demo.orvana/media"));
    EXPECT_EQ(readText(file), "a file named like a staging package");
    EXPECT_TRUE(fs::is_directory(folder / liveStaging));
    // Only the live save's record and the file that is not a record stay.
    EXPECT_EQ(recordsIn(journal).size(), 2U);

    live.reset();  // the save ends: its staging package and its record go with it
    EXPECT_FALSE(fs::exists(folder / liveStaging));
    EXPECT_EQ(recordsIn(journal), std::vector<std::string>{"notes.txt"});
}

// A staging package opened and saved again by hand (to recover a killed save) is not swept away
// under its own save.
TEST_F(PackageFilesTest, SavingOverAStagingPackageSweepsNothing) {
    const fs::path leftover = root_ / ".orvana_staging_0F8FAD5B-D9CB-469F-A165-70867728950E.orvana";
    const fs::path other = root_ / ".orvana_staging_7C9E6679-7425-40DE-944B-E07FC1F90AE7.orvana";
    for (const fs::path& package : {leftover, other}) {
        fs::create_directories(package / "media");
        writeText(package / "media/take.mov", "take");
    }
    StagedPackage(leftover.string(), kProjectPackage).commit("{}");
    EXPECT_EQ(readText(leftover / "project.json"), "{}");
    EXPECT_EQ(readText(other / "media/take.mov"), "take");
}

}  // namespace
}  // namespace zelvo
