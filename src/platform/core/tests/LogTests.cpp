#include "platform/core/Log.h"
#include "platform/core/MediaTime.h"
#include "platform/core/Uuid.h"
#include "platform/core/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace zelvo {
namespace {

enum class Mode : std::uint8_t { first = 3 };

TEST(Log, TextJoinsPartsWithoutFormatStrings) {
    const Uuid id = *Uuid::fromString("0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3");
    EXPECT_EQ(logText("[RC] ", "took ", 3, " of ", std::int64_t{-7}), "[RC] took 3 of -7");
    EXPECT_EQ(logText(0.1, " ", 2.5, " ", true, " ", false, " ", 'x'), "0.1 2.5 true false x");
    EXPECT_EQ(logText(std::string("a"), std::string_view("b"), Mode::first), "ab3");
    EXPECT_EQ(logText("id ", id), "id 0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3");
    // Percent signs are text, never a format.
    EXPECT_EQ(logText("%s%n%d"), "%s%n%d");
}

TEST(Log, ComponentIsTheLeadingBracketedName) {
    struct Case {
        std::string_view line;
        std::string_view component;
    } const cases[] = {
        {"[RC] Started", "RC"},
        {"[ExportService] Duration is still 0 — aborting export", "ExportService"},
        {"[LiveCompositor]", "LiveCompositor"},
        {"no prefix [RC]", ""},
        {"[] empty", ""},
        {"[unclosed", ""},
        {"[a[b] nested", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(logComponent(c.line), c.component) << c.line;
}

TEST(Log, CaptureReceivesLinesAndRestoresOutputs) {
    {
        testing::LogCapture capture;
        log("[RC] Started");
        log("[ExportService] frames ", 12);
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"[RC] Started", "[ExportService] frames 12"}));
        EXPECT_TRUE(capture.contains("frames 12"));
        EXPECT_FALSE(capture.contains("[ScreenCapture]"));
    }
    // With the capture gone, lines reach standard error again.
    ::testing::internal::CaptureStderr();
    log("[ProjectService] saved");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[ProjectService] saved\n");
}

TEST(Log, LinesFromManyThreadsStayWhole) {
    testing::LogCapture capture;
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) log("[T", t, "] line ", i);
        });
    }
    for (std::thread& thread : threads) thread.join();
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), std::size_t{kThreads * kLines});
    const std::set<std::string> unique(lines.begin(), lines.end());
    EXPECT_EQ(unique.size(), lines.size());
    EXPECT_EQ(unique.count("[T7] line 199"), 1u);
}

}  // namespace
}  // namespace zelvo
