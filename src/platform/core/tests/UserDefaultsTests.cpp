#include "platform/core/UserDefaults.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <QtCore/QByteArray>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace zelvo {
namespace {

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class UserDefaultsTest : public ::testing::Test {
protected:
    // Qt caches a settings file per path within a process; a copy under a new name is read from
    // disk, as the next launch would read it. The store's writes reach the file on its own thread.
    std::unique_ptr<UserDefaults> reopenedCopy(UserDefaults& store) {
        store.flush();
        const std::filesystem::path copy = folder / ("copy" + std::to_string(copies++) + ".conf");
        std::filesystem::copy_file(store.file(), copy);
        return std::make_unique<UserDefaults>(copy);
    }

    testing::TempFolder folder;
    int copies = 0;
};

TEST_F(UserDefaultsTest, EveryTypeReadsBackExactlyInANewProcess) {
    UserDefaults store(folder / "nested" / "zelvo.conf");
    const UserDefaults::Bytes bytes = {0, 1, 0xFF, '\n', '@', ',', '"', 0x80};
    const std::vector<std::string> list = {"", "a, b", "@start", "ü \"q\"", "line\nbreak"};
    const std::string tricky = "@ByteArray(x), \"quoted\" ; = #hash\ttab\nnew ünï";
    store.setBool("hasCompletedOnboarding", true);
    store.setInt("rc.countdownSeconds", std::numeric_limits<std::int64_t>::min());
    store.setDouble("rc.zoomLevel", 0.1);
    store.setString("pendingSignInEmail", "a@example.com");
    store.setString("rc.tricky", tricky);
    store.setString("rc.empty", "");
    store.setBytes("rc.bytes", bytes);
    store.setStringList("editor.savedLayouts", list);
    store.setStringList("rc.noLayouts", {});
    // Dots, slashes and escapes are parts of one key, never groups.
    store.setInt("editor.prefs.cursorSettings", 1);
    store.setInt("a/b", 2);
    store.setInt("a//b", 3);
    store.setInt("/a/b/", 4);
    store.setInt("a\\b", 5);
    store.setInt("100%/x", 6);
    store.setInt("General", 7);

    const auto reopened = reopenedCopy(store);
    for (const UserDefaults* s : {&store, reopened.get()}) {
        EXPECT_TRUE(s->boolValue("hasCompletedOnboarding", false));
        EXPECT_EQ(s->intValue("rc.countdownSeconds", 0), std::numeric_limits<std::int64_t>::min());
        EXPECT_EQ(s->doubleValue("rc.zoomLevel", 0), 0.1);
        EXPECT_EQ(s->stringValue("pendingSignInEmail", ""), "a@example.com");
        EXPECT_EQ(s->stringValue("rc.tricky", ""), tricky);
        EXPECT_EQ(s->stringValue("rc.empty", "fallback"), "");
        EXPECT_EQ(s->bytesValue("rc.bytes", {}), bytes);
        EXPECT_EQ(s->stringListValue("editor.savedLayouts", {}), list);
        EXPECT_EQ(s->stringListValue("rc.noLayouts", {"fallback"}), std::vector<std::string>{});
        EXPECT_EQ(s->intValue("editor.prefs.cursorSettings", 0), 1);
        EXPECT_EQ(s->intValue("a/b", 0), 2);
        EXPECT_EQ(s->intValue("a//b", 0), 3);
        EXPECT_EQ(s->intValue("/a/b/", 0), 4);
        EXPECT_EQ(s->intValue("a\\b", 0), 5);
        EXPECT_EQ(s->intValue("100%/x", 0), 6);
        EXPECT_EQ(s->intValue("General", 0), 7);
        EXPECT_FALSE(s->contains("a"));
        EXPECT_FALSE(s->contains("editor"));
    }
    EXPECT_NE(readText(store.file()).find("editor.prefs.cursorSettings="), std::string::npos);
}

TEST_F(UserDefaultsTest, MissingDamagedOrOtherTypedValuesGiveTheDefault) {
    UserDefaults store(folder / "zelvo.conf");
    store.setString("s", "hello");
    store.setString("sTrue", "true");
    store.setString("sNumber", "12");
    store.setBool("b", true);
    store.setInt("i", 12);
    store.setDouble("d", 2.5);
    store.setBytes("x", {'1'});
    store.setStringList("l", {"a"});
    store.setDouble("nan", std::numeric_limits<double>::quiet_NaN());

    EXPECT_FALSE(store.boolValue("missing", false));
    EXPECT_TRUE(store.boolValue("missing", true));
    EXPECT_TRUE(store.boolValue("s", true));
    EXPECT_FALSE(store.boolValue("sTrue", false));
    EXPECT_FALSE(store.boolValue("i", false));
    EXPECT_EQ(store.intValue("sNumber", -1), -1);
    EXPECT_EQ(store.intValue("b", -1), -1);
    EXPECT_EQ(store.intValue("d", -1), -1);
    EXPECT_EQ(store.doubleValue("i", -1), 12.0);  // integers widen
    EXPECT_EQ(store.doubleValue("s", -1), -1);
    EXPECT_EQ(store.stringValue("i", "def"), "def");
    EXPECT_EQ(store.stringValue("x", "def"), "def");
    EXPECT_EQ(store.stringValue("l", "def"), "def");
    EXPECT_EQ(store.bytesValue("s", {'d'}), UserDefaults::Bytes{'d'});
    EXPECT_EQ(store.stringListValue("s", {"def"}), std::vector<std::string>{"def"});
    EXPECT_FALSE(store.contains("nan"));
    EXPECT_EQ(store.stringValue("", "def"), "def");
    store.setBool("", true);
    EXPECT_FALSE(store.contains(""));

    // Values edited by hand, or by an older build, without their types.
    writeText(
        folder / "hand.conf",
        "[General]\nhasCompletedOnboarding=yes\nplain=true\ncount=int:12x\nbig=int:99999999999999999999\n"
        "ratio=double:nan\nlist=list:[1,2]\nbroken=list:[\"a\"\nrecord=@ByteArray({\"a\":)\n");
    const UserDefaults hand(folder / "hand.conf");
    EXPECT_TRUE(hand.contains("hasCompletedOnboarding"));
    EXPECT_FALSE(hand.boolValue("hasCompletedOnboarding", false));
    EXPECT_FALSE(hand.boolValue("plain", false));
    EXPECT_EQ(hand.intValue("count", 3), 3);
    EXPECT_EQ(hand.intValue("big", 3), 3);
    EXPECT_EQ(hand.doubleValue("ratio", 1.5), 1.5);
    EXPECT_EQ(hand.stringListValue("list", {"def"}), std::vector<std::string>{"def"});
    EXPECT_EQ(hand.stringListValue("broken", {"def"}), std::vector<std::string>{"def"});
    EXPECT_FALSE(hand.record("record").has_value());

    // A file that is not a settings file at all reads as empty.
    writeText(folder / "garbage.conf", std::string("\x00\xff[[[=\n\x01", 8));
    const UserDefaults garbage(folder / "garbage.conf");
    EXPECT_EQ(garbage.intValue("anything", 9), 9);
    const UserDefaults absent(folder / "absent" / "zelvo.conf");
    EXPECT_FALSE(absent.contains("anything"));
    EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
}

TEST_F(UserDefaultsTest, RecordsAreCompactJsonBytesThatReadBackExactly) {
    UserDefaults store(folder / "zelvo.conf");
    const nlohmann::json record = {{"size", 32.5}, {"name", "Pointer ✓"}, {"on", true}, {"list", {1, 2, 3}}};
    store.setRecord("editor.prefs.cursorSettings", record);
    const std::string compact = record.dump();
    const UserDefaults::Bytes stored = store.bytesValue("editor.prefs.cursorSettings", {});
    EXPECT_EQ(std::string(stored.begin(), stored.end()), compact);
    const auto reopened = reopenedCopy(store);
    ASSERT_TRUE(reopened->record("editor.prefs.cursorSettings").has_value());
    EXPECT_EQ(*reopened->record("editor.prefs.cursorSettings"), record);
    EXPECT_EQ(reopened->record("editor.prefs.cursorSettings")->dump(), compact);

    store.setString("rc.text", compact);  // JSON as text is a string, not a record
    EXPECT_FALSE(store.record("rc.text").has_value());
    store.setBytes("rc.notJson", {'{', 'x'});
    EXPECT_FALSE(store.record("rc.notJson").has_value());
    EXPECT_FALSE(store.record("missing").has_value());
}

TEST_F(UserDefaultsTest, RemoveAndContainsAndFilePermissions) {
    UserDefaults store(folder / "made" / "zelvo.conf");
    EXPECT_FALSE(store.contains("analyticsOptOut"));
    store.setBool("analyticsOptOut", false);
    store.setBool("showMenuBarIcon", true);
    EXPECT_TRUE(store.contains("analyticsOptOut"));
    store.remove("analyticsOptOut");
    EXPECT_FALSE(store.contains("analyticsOptOut"));
    EXPECT_TRUE(store.boolValue("analyticsOptOut", true));
    const auto reopened = reopenedCopy(store);
    EXPECT_FALSE(reopened->contains("analyticsOptOut"));
    EXPECT_TRUE(reopened->contains("showMenuBarIcon"));

    struct stat info {};
    ASSERT_EQ(::stat((folder / "made").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder / "made" / "zelvo.conf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The store holds chosen logo pictures: a file an older version left readable by others becomes the
// user's alone at the next write, whatever the umask.
TEST_F(UserDefaultsTest, TheFileIsPrivateEvenWhenItWasNot) {
    const auto file = folder / "open.conf";
    writeText(file, "[General]\n");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    const mode_t before = ::umask(0);
    {
        UserDefaults store(file);
        store.setBytes("brand.logo", {1, 2, 3});
        store.flush();
    }
    ::umask(before);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, SoonRecordsReadAtOnceAndTheNewestReachesTheFile) {
    const std::filesystem::path file = folder / "soon.conf";
    const auto v = [](int n) { return nlohmann::json{{"v", n}}; };
    {
        UserDefaults store(file);
        store.setRecordSoon("editor.prefs.background", v(1));
        store.setRecordSoon("editor.prefs.background", v(2));
        store.setRecordSoon("editor.prefs.cursor", v(3));
        // A write or a remove at once replaces a soon one of the same key.
        store.setRecordSoon("brand.closerSettings", v(4));
        store.setRecord("brand.closerSettings", v(5));
        store.setRecordSoon("brand.logoOverlay", v(6));
        store.remove("brand.logoOverlay");
        store.setDoubleSoon("editor.prefs.cameraPadding", 0.25);
        store.setDoubleSoon("editor.prefs.cameraPadding", 0.5);
        EXPECT_EQ(store.doubleValue("editor.prefs.cameraPadding", 0), 0.5);
        EXPECT_EQ(store.record("editor.prefs.background"), v(2));
        EXPECT_TRUE(store.contains("editor.prefs.cursor"));
        EXPECT_EQ(store.record("brand.closerSettings"), v(5));
        EXPECT_FALSE(store.contains("brand.logoOverlay"));

        store.flush();
        const auto flushed = reopenedCopy(store);
        EXPECT_EQ(flushed->record("editor.prefs.background"), v(2));
        EXPECT_EQ(flushed->record("editor.prefs.cursor"), v(3));

        store.setRecordSoon("editor.prefs.cursor", v(7));  // in the file by the store's end
    }
    std::filesystem::copy_file(file, folder / "next.conf");  // read from disk, as the next launch does
    UserDefaults next(folder / "next.conf");
    const struct {
        const char* key;
        std::optional<nlohmann::json> value;
    } cases[] = {
        {"editor.prefs.background", v(2)},
        {"editor.prefs.cursor", v(7)},
        {"brand.closerSettings", v(5)},
        {"brand.logoOverlay", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(next.record(c.key), c.value) << c.key;
    EXPECT_EQ(next.doubleValue("editor.prefs.cameraPadding", 0), 0.5);
}

// A record made on the store's thread: made once, by a read if one comes first; the newest of a
// key reaches the file; one that cannot be made leaves the stored value.
TEST_F(UserDefaultsTest, ASoonRecordMadeLaterIsMadeOnceAndTheNewestReachesTheFile) {
    const std::filesystem::path file = folder / "lazy.conf";
    const auto v = [](int n) { return nlohmann::json{{"v", n}}; };
    std::atomic<int> made{0};
    const auto maker = [&](int n) {
        return std::function<nlohmann::json()>([&made, v, n] {
            ++made;
            return v(n);
        });
    };
    {
        UserDefaults store(file);
        store.setRecord("editor.prefs.cameraMask", v(1));
        store.setRecordSoon("editor.prefs.cameraMask", std::function<nlohmann::json()>([]() -> nlohmann::json {
                                throw std::runtime_error("unencodable");
                            }));
        store.flush();
        EXPECT_EQ(store.record("editor.prefs.cameraMask"), v(1));

        store.setRecordSoon("editor.prefs.cursor", maker(2));
        EXPECT_EQ(store.record("editor.prefs.cursor"), v(2));  // a read before the write makes it
        store.flush();
        EXPECT_EQ(made.load(), 1);
        for (int n = 3; n <= 50; ++n) store.setRecordSoon("editor.prefs.cursor", maker(n));
    }
    UserDefaults next(file);
    EXPECT_EQ(next.record("editor.prefs.cursor"), v(50));
    EXPECT_EQ(next.record("editor.prefs.cameraMask"), v(1));
}

// Pictures inside records run to megabytes: each large value lives in a file of its own, named from
// its key and written only when it changes, so that any other setting writes a small file.
TEST_F(UserDefaultsTest, LargeValuesLiveInFilesOfTheirOwnWrittenOnlyWhenTheyChange) {
    namespace fs = std::filesystem;
    const fs::path file = folder / "prefs" / "zelvo.conf";
    const UserDefaults::Bytes picture(3 << 20, 0x5A);
    const UserDefaults::Bytes other(200 << 10, 0x11);
    const auto inode = [](const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    auto store = std::make_unique<UserDefaults>(file);
    const fs::path values = store->valuesFolder();
    EXPECT_EQ(values, folder / "prefs" / "zelvo.values");
    store->setBytes("editor.prefs.cameraMask", picture);
    store->setBytes("odd/../key", other);
    store->setDouble("editor.prefs.cameraPadding", 0.1);
    store->flush();
    const fs::path own = values / "editor.prefs.cameraMask";
    ASSERT_TRUE(fs::is_regular_file(own));
    EXPECT_EQ(fs::file_size(own), picture.size());
    EXPECT_TRUE(fs::is_regular_file(values / "odd%2F..%2Fkey")) << "a key never leaves the folder";
    EXPECT_LT(fs::file_size(file), 4096u);
    struct stat info {};
    ASSERT_EQ(::stat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(values.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Other settings, and the same picture stored again, leave its file alone.
    const auto before = inode(own);
    for (int tick = 0; tick < 20; ++tick) {
        store->setDoubleSoon("editor.prefs.cameraPadding", tick / 100.0);
        store->setBytes("editor.prefs.cameraMask", picture);
    }
    store->flush();
    EXPECT_EQ(inode(own), before);

    // A small value takes the key back into the settings file; a removed one takes its file away.
    store->setRecord("odd/../key", nlohmann::json{{"v", 1}});
    store->flush();
    EXPECT_FALSE(fs::exists(values / "odd%2F..%2Fkey"));
    store.reset();

    // The next launch reads both files; a link planted in the folder is not followed.
    fs::copy(folder / "prefs", folder / "next", fs::copy_options::recursive);
    fs::create_symlink(file, folder / "next" / "zelvo.values" / "planted");
    UserDefaults next(folder / "next" / "zelvo.conf");
    EXPECT_EQ(next.bytesValue("editor.prefs.cameraMask", {}), picture);
    EXPECT_EQ(next.record("odd/../key"), (nlohmann::json{{"v", 1}}));
    EXPECT_DOUBLE_EQ(next.doubleValue("editor.prefs.cameraPadding", 0), 0.19);
    EXPECT_FALSE(next.contains("planted"));
    next.remove("editor.prefs.cameraMask");
    next.flush();
    EXPECT_FALSE(fs::exists(folder / "next" / "zelvo.values" / "editor.prefs.cameraMask"));
}

// A settings file written by an earlier version holds its pictures inline: the next write moves
// them out, and they read the same before and after.
TEST_F(UserDefaultsTest, APictureHeldInsideAnOlderSettingsFileMovesToItsOwnFile) {
    namespace fs = std::filesystem;
    const UserDefaults::Bytes picture(100 << 10, 0x42);
    const fs::path file = folder / "old" / "zelvo.conf";
    {
        QSettings old(QString::fromStdString(file.string()), QSettings::IniFormat);
        old.setValue("editor.prefs.cursorPictures",
                     QByteArray(reinterpret_cast<const char*>(picture.data()), static_cast<qsizetype>(picture.size())));
        old.sync();
    }
    fs::copy(folder / "old", folder / "older", fs::copy_options::recursive);
    UserDefaults store(folder / "older" / "zelvo.conf");
    EXPECT_EQ(store.bytesValue("editor.prefs.cursorPictures", {}), picture);
    store.setBool("showMenuBarIcon", true);
    store.flush();
    EXPECT_LT(fs::file_size(store.file()), 4096u);
    EXPECT_EQ(fs::file_size(store.valuesFolder() / "editor.prefs.cursorPictures"), picture.size());
    EXPECT_EQ(store.bytesValue("editor.prefs.cursorPictures", {}), picture);
}

TEST(UserDefaultsFile, LivesUnderTheXdgConfigFolder) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string restore = saved != nullptr ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/srv/conf", 1);
    EXPECT_EQ(UserDefaults::standardFile(), std::filesystem::path("/srv/conf/zelvo/zelvo.conf"));
    ::setenv("XDG_CONFIG_HOME", "relative/conf", 1);
    ::setenv("HOME", std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(UserDefaults::standardFile(),
              std::filesystem::path(std::getenv("HOME")) / ".config/zelvo/zelvo.conf");
    if (saved != nullptr) {
        ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
}  // namespace zelvo
