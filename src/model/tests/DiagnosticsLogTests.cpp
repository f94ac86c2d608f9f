#include "model/DiagnosticsLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/RecordingDiagnostics.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/tests/TempFolder.h"

namespace zelvo {
namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Switches {
    zelvo::testing::TempFolder folder;
    UserDefaults offDefaults{folder / "off.conf"};
    UserDefaults onDefaults{folder / "on.conf"};
    RecordingDiagnostics off{offDefaults};
    RecordingDiagnostics on{[this]() -> const UserDefaults& {
        onDefaults.setBool(RecordingDiagnostics::kKey, true);
        return onDefaults;
    }()};
};

TEST(DiagnosticsLog, WritesNothingWhileTheSwitchIsOff) {
    Switches s;
    const auto missing = s.folder / "missing.log";
    appendToFile("one\n", missing, s.off);
    EXPECT_FALSE(std::filesystem::exists(missing));

    const auto existing = s.folder / "existing.log";
    appendToFile("kept", existing, s.on);
    appendToFile("more", existing, s.off);
    EXPECT_EQ(contents(existing), "kept");
}

TEST(DiagnosticsLog, AppendsTextsDirectlyOneAfterTheOther) {
    Switches s;
    const auto file = s.folder / "trace.log";
    appendToFile("first", file, s.on);
    appendToFile("second\n", file, s.on);
    EXPECT_EQ(contents(file), "firstsecond\n");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Text that is no UTF-8 leaves the file as it was.
    EXPECT_THROW(appendToFile("bad \xC3(", file, s.on), Error);
    EXPECT_EQ(contents(file), "firstsecond\n");
}

TEST(DiagnosticsLog, RefusesLinksAndLosesNoTextAcrossThreads) {
    Switches s;
    const auto target = s.folder / "target.txt";
    appendToFile("x", target, s.on);
    std::filesystem::create_symlink(target, s.folder / "link.log");
    EXPECT_THROW(appendToFile("y", s.folder / "link.log", s.on), Error);
    EXPECT_EQ(contents(target), "x");

    const auto shared = s.folder / "shared.log";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) appendToFile("0123456789\n", shared, s.on);
        });
    }
    for (auto& thread : threads) thread.join();
    const std::string text = contents(shared);
    EXPECT_EQ(text.size(), 4u * 200u * 11u);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
}

}  // namespace
}  // namespace zelvo
