// Pointer sampling and the input tap against the test display, driven through XTest.

#include "platform/core/SerialQueue.h"
#include "platform/input/InputTap.h"
#include "platform/input/PointerSampler.h"

#include "IntegrationEnvironment.h"
#include "XTestInput.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace zelvo {
namespace {

using test::FakeInput;
using test::kA;
using test::kControl;
using test::kReturn;
using test::kS;
using test::kShift;

TEST(PointerSamplerX11, ReportsPositionHeldButtonsAndTheCursor) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    FakeInput input;
    auto sampler = makePointerSamplerX11({}, 2);
    input.moveTo(300, 200);
    auto sample = sampler->sample();
    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->location, (Point{150, 100}));
    EXPECT_EQ(sample->buttons, 0);
    input.button(1, true);
    EXPECT_EQ(sampler->sample()->buttons, kLeftButton);
    input.button(3, true);
    EXPECT_EQ(sampler->sample()->buttons, kLeftButton | kRightButton);
    input.button(1, false);
    input.button(3, false);
    EXPECT_EQ(sampler->sample()->buttons, 0);
    EXPECT_EQ(sample->cursor, SystemCursor::Arrow);
}

TEST(PointerSamplerX11, TellsWhetherThePointerIsOverOneOfThisProgramsWindows) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    const auto self = static_cast<std::uint32_t>(::getpid());
    test::SideBySideWindows windows;
    struct Case {
        const char* what;
        std::optional<std::uint32_t> pid;
        bool framed;
        bool own;
    };
    const Case cases[] = {
        {"ours", self, false, true},
        {"ours inside a frame", self, true, true},
        {"another program's", self + 1, false, false},
        {"another inside a frame", self + 1, true, false},
        {"one that names no process", std::nullopt, false, false},
    };
    FakeInput input;
    auto sampler = makePointerSamplerX11();
    for (std::size_t i = 0; i < std::size(cases); ++i) windows.add(40 + 120 * int(i), cases[i].pid, cases[i].framed);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        input.moveTo(90 + 120 * int(i), 100);
        const auto sample = sampler->sample();
        ASSERT_TRUE(sample.has_value());
        EXPECT_EQ(sample->overOwnWindow, cases[i].own);
    }
    input.moveTo(90, 400);  // the bare desktop
    EXPECT_FALSE(sampler->sample()->overOwnWindow);
}

TEST(SystemCursorNames, ThemeNamesMapToStandardShapes) {
    EXPECT_EQ(systemCursorForName("xterm"), SystemCursor::IBeam);
    EXPECT_EQ(systemCursorForName("hand2"), SystemCursor::PointingHand);
    EXPECT_EQ(systemCursorForName("grabbing"), SystemCursor::ClosedHand);
    EXPECT_EQ(systemCursorForName("sb_h_double_arrow"), SystemCursor::ResizeLeftRight);
    EXPECT_EQ(systemCursorForName("ns-resize"), SystemCursor::ResizeUpDown);
    EXPECT_EQ(systemCursorForName("left_ptr"), SystemCursor::Arrow);
    EXPECT_EQ(systemCursorForName("my-app-cursor"), SystemCursor::Arrow);
}

TEST(InputTapX11, SeesKeysWithTheirModifiersAndClicksAnywhere) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<KeyPress> keys;
    std::vector<ButtonEvent> buttons;
    auto queue = std::make_shared<SerialQueue>("input.test");
    auto tap = startInputTapX11(queue, {[&](const KeyPress& k) {
                                            std::lock_guard lock(mutex);
                                            keys.push_back(k);
                                            changed.notify_all();
                                        },
                                        [&](const ButtonEvent& b) {
                                            std::lock_guard lock(mutex);
                                            buttons.push_back(b);
                                            changed.notify_all();
                                        },
                                        nullptr});
    FakeInput input;
    input.key(kShift, true);
    input.tap(kA);
    input.key(kShift, false);
    input.key(kControl, true);
    input.tap(kS);
    input.key(kControl, false);
    input.tap(kReturn);
    input.button(3, true);
    input.button(3, false);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10),
                                     [&] { return keys.size() >= 5 && buttons.size() >= 2; }));
    }
    tap->stop();

    ASSERT_EQ(keys.size(), 5u);
    EXPECT_TRUE(keys[0].isModifierKey);
    EXPECT_EQ(keys[1].characters, "A");
    EXPECT_EQ(keys[1].charactersIgnoringModifiers, "a");
    EXPECT_EQ(keys[1].modifiers, (KeyModifiers{false, false, true, false}));
    EXPECT_FALSE(keys[1].isModifierKey);
    EXPECT_TRUE(keys[2].isModifierKey);
    EXPECT_EQ(keys[3].characters, "s");
    EXPECT_EQ(keys[3].modifiers, (KeyModifiers{true, false, false, false}));
    EXPECT_EQ(keys[4].named, NamedKey::Return);
    EXPECT_EQ(keys[4].modifiers, KeyModifiers{});
    EXPECT_LT(keys[1].time, keys[4].time);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].button, 3);
    EXPECT_TRUE(buttons[0].pressed);
    EXPECT_FALSE(buttons[1].pressed);
}

}  // namespace
}  // namespace zelvo
