#include "platform/core/PrivateFolders.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>

namespace zelvo {
namespace {

unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

std::string readAll(int fd) {
    std::string out;
    char buffer[256];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

void writeAll(int fd, std::string_view text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Runs `action` and returns the code of the Error it throws, or 0.
template <typename Action>
int errorCode(Action&& action) {
    try {
        action();
    } catch (const Error& error) {
        EXPECT_EQ(error.domain(), kPrivateFolderErrorDomain);
        return error.code();
    }
    return 0;
}

constexpr int kInvalidName = static_cast<int>(PrivateFolderErrorCode::InvalidName);
constexpr int kNotPrivate = static_cast<int>(PrivateFolderErrorCode::NotPrivate);
constexpr int kForeignOwner = static_cast<int>(PrivateFolderErrorCode::ForeignOwner);
constexpr int kSystemFailure = static_cast<int>(PrivateFolderErrorCode::SystemFailure);

class PrivateFoldersTest : public ::testing::Test {
protected:
    // A permissive umask shows that the modes come from this code, not from the environment.
    void SetUp() override { savedMask = ::umask(0); }
    void TearDown() override { ::umask(savedMask); }

    testing::TempFolder root;
    PrivateFolders folders{{root / "cache/zelvo/tmp", root / "data/zelvo", root / "state/zelvo/logs"}};
    mode_t savedMask = 0;
};

TEST_F(PrivateFoldersTest, FoldersAreMadePrivateOnFirstUse) {
    EXPECT_EQ(folders.temporary(), root / "cache/zelvo/tmp");
    EXPECT_EQ(folders.applicationSupport(), root / "data/zelvo");
    EXPECT_EQ(folders.logs(), root / "state/zelvo/logs");
    for (const char* made : {"cache", "cache/zelvo", "cache/zelvo/tmp", "data/zelvo", "state/zelvo/logs"})
        EXPECT_EQ(modeOf(root / made), 0700u) << made;
    // A folder of ours that was opened up is closed again.
    ::chmod((root / "data/zelvo").c_str(), 0755);
    folders.applicationSupport();
    EXPECT_EQ(modeOf(root / "data/zelvo"), 0700u);
    EXPECT_EQ(errorCode([] { ensurePrivateFolder("relative/folder"); }), kInvalidName);
}

TEST_F(PrivateFoldersTest, RefusesLinksFilesAndForeignFolders) {
    std::filesystem::create_directories(root / "elsewhere");
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directory_symlink(root / "elsewhere", root / "data/zelvo");
    EXPECT_EQ(errorCode([&] { folders.applicationSupport(); }), kNotPrivate);
    EXPECT_EQ(modeOf(root / "elsewhere"), 0777u);  // not changed through the link

    std::filesystem::create_directories(root / "state/zelvo");
    std::ofstream(root / "state/zelvo/logs") << "not a folder";
    EXPECT_EQ(errorCode([&] { folders.logs(); }), kNotPrivate);

    if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    std::filesystem::create_directories(root / "cache/zelvo/tmp");
    ASSERT_EQ(::chown((root / "cache/zelvo/tmp").c_str(), 65534, 65534), 0);
    EXPECT_EQ(errorCode([&] { folders.temporary(); }), kForeignOwner);
}

TEST_F(PrivateFoldersTest, FilesAreCreatedPrivateAndNeverThroughLinks) {
    const std::filesystem::path logs = folders.logs();
    FileDescriptor made = openPrivateFile(logs, "debug.txt", PrivateFileMode::createNew);
    ASSERT_TRUE(made.isValid());
    EXPECT_EQ(modeOf(logs / "debug.txt"), 0600u);
    EXPECT_NE(::fcntl(made.get(), F_GETFD) & FD_CLOEXEC, 0);
    writeAll(made.get(), "one\n");
    made.reset();
    EXPECT_EQ(errorCode([&] { openPrivateFile(logs, "debug.txt", PrivateFileMode::createNew); }),
              kSystemFailure);

    FileDescriptor appended = openPrivateFile(logs, "debug.txt", PrivateFileMode::append);
    writeAll(appended.get(), "two\n");
    FileDescriptor reader = openPrivateFile(logs, "debug.txt", PrivateFileMode::read);
    EXPECT_EQ(readAll(reader.get()), "one\ntwo\n");
    FileDescriptor replaced = openPrivateFile(logs, "debug.txt", PrivateFileMode::replace);
    writeAll(replaced.get(), "three");
    EXPECT_EQ(readAll(reader.get()), "three");

    // A link planted where a file goes is refused and its target left untouched.
    std::ofstream(root / "victim") << "keep";
    std::filesystem::create_symlink(root / "victim", logs / "cursor_diag.txt");
    for (PrivateFileMode mode : {PrivateFileMode::createNew, PrivateFileMode::replace,
                                 PrivateFileMode::append, PrivateFileMode::read}) {
        const int code = errorCode([&] { openPrivateFile(logs, "cursor_diag.txt", mode); });
        EXPECT_TRUE(code == kNotPrivate || code == kSystemFailure) << code;
    }
    std::ifstream victim(root / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");

    // Neither a pipe nor a folder is a file; opening a pipe must not block.
    ASSERT_EQ(::mkfifo((logs / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(errorCode([&] { openPrivateFile(logs, "pipe", PrivateFileMode::read); }), kNotPrivate);
    std::filesystem::create_directory(logs / "folder");
    EXPECT_EQ(errorCode([&] { openPrivateFile(logs, "folder", PrivateFileMode::read); }), kNotPrivate);

    for (const char* bad : {"", ".", "..", "../escape", "a/b"})
        EXPECT_EQ(errorCode([&] { openPrivateFile(logs, bad, PrivateFileMode::replace); }), kInvalidName)
            << bad;
    EXPECT_FALSE(std::filesystem::exists(root / "state/zelvo/escape"));
}

TEST_F(PrivateFoldersTest, FilesOfOthersAreRefusedAndOpenModesTightened) {
    const std::filesystem::path support = folders.applicationSupport();
    { FileDescriptor fd = openPrivateFile(support, "wide.json", PrivateFileMode::createNew); }
    ::chmod((support / "wide.json").c_str(), 0644);
    openPrivateFile(support, "wide.json", PrivateFileMode::append);
    EXPECT_EQ(modeOf(support / "wide.json"), 0600u);

    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    std::ofstream(support / "theirs.json") << "theirs";
    ASSERT_EQ(::chown((support / "theirs.json").c_str(), 65534, 65534), 0);
    EXPECT_EQ(errorCode([&] { openPrivateFile(support, "theirs.json", PrivateFileMode::replace); }),
              kForeignOwner);
    EXPECT_EQ(std::filesystem::file_size(support / "theirs.json"), 6u);  // not truncated
}

TEST_F(PrivateFoldersTest, UniqueTemporaryFilesAndFolders) {
    std::set<std::filesystem::path> seen;
    for (int i = 0; i < 20; ++i) {
        PrivateFile file = folders.createTemporaryFile("improved_", ".m4a");
        ASSERT_TRUE(file.fd.isValid());
        const std::string name = file.path.filename().string();
        EXPECT_EQ(name.size(), std::string("improved_").size() + 12 + 4) << name;
        EXPECT_EQ(name.rfind("improved_", 0), 0u);
        EXPECT_EQ(file.path.extension(), ".m4a");
        EXPECT_EQ(file.path.parent_path(), root / "cache/zelvo/tmp");
        EXPECT_EQ(modeOf(file.path), 0600u);
        EXPECT_TRUE(seen.insert(file.path).second);

        const std::filesystem::path folder = folders.createTemporaryFolder("Zelvo_");
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_TRUE(seen.insert(folder).second);
    }
    const std::filesystem::path session = createPrivateFolder(folders.temporary(), "Zelvo_session");
    EXPECT_EQ(modeOf(session), 0700u);
    try {
        createPrivateFolder(folders.temporary(), "Zelvo_session");
        ADD_FAILURE() << "an existing folder was made again";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), kSystemFailure);
        ASSERT_NE(error.underlying(), nullptr);
        EXPECT_EQ(error.underlying()->code(), EEXIST);
    }
    EXPECT_EQ(errorCode([&] { folders.createTemporaryFile("a/", ""); }), kInvalidName);
}

TEST(PrivateFolderRoots, FollowTheXdgFolders) {
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value != nullptr ? value : "", value != nullptr});
    }
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_CACHE_HOME", "/fast/cache", 1);
    ::setenv("XDG_DATA_HOME", "", 1);
    ::setenv("XDG_STATE_HOME", "relative/state", 1);
    const PrivateFolderRoots roots = PrivateFolderRoots::fromEnvironment();
    EXPECT_EQ(roots.temporary, std::filesystem::path("/fast/cache/zelvo/tmp"));
    EXPECT_EQ(roots.applicationSupport, std::filesystem::path("/home/someone/.local/share/zelvo"));
    EXPECT_EQ(roots.logs, std::filesystem::path("/home/someone/.local/state/zelvo/logs"));
    // Takes are the user's work: out of the cache, where cleaners delete.
    EXPECT_EQ(roots.takes, std::filesystem::path("/home/someone/.local/state/zelvo/takes"));
    EXPECT_EQ(PrivateFolders(roots).takeFolders(),
              (std::vector<std::filesystem::path>{roots.takes, roots.temporary}));
    for (const Saved& s : saved) {
        if (s.set) {
            ::setenv(s.name, s.value.c_str(), 1);
        } else {
            ::unsetenv(s.name);
        }
    }
}

}  // namespace
}  // namespace zelvo
