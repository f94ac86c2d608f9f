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
#include <cstring>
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

// Top-level windows laid side by side on the test display, unmanaged, each with the process id
// its client gives (none: no _NET_WM_PID), optionally inside a frame the way a window manager
// wraps its clients.
class SideBySideWindows {
public:
    SideBySideWindows() : c_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        static constexpr const char kPid[] = "_NET_WM_PID";
        auto* atom = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(kPid), kPid), nullptr);
        pidAtom_ = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
    }
    ~SideBySideWindows() { xcb_disconnect(c_); }

    // A 100 x 100 window at (x, 50).
    void add(int x, std::optional<std::uint32_t> pid, bool framed) {
        const xcb_window_t top = make(screen_->root, x, 50, 100, 100);
        xcb_window_t client = top;
        if (framed) client = make(top, 0, 0, 100, 100);
        if (pid) xcb_change_property(c_, XCB_PROP_MODE_REPLACE, client, pidAtom_, XCB_ATOM_CARDINAL, 32, 1, &*pid);
        if (framed) xcb_map_window(c_, client);
        xcb_map_window(c_, top);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

private:
    xcb_window_t make(xcb_window_t parent, int x, int y, int width, int height) {
        const xcb_window_t window = xcb_generate_id(c_);
        const std::uint32_t values[] = {screen_->white_pixel, 1};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, parent, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        return window;
    }

    xcb_connection_t* c_;
    xcb_screen_t* screen_ = nullptr;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

TEST(PointerSamplerX11, TellsWhetherThePointerIsOverOneOfThisProgramsWindows) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    const auto self = static_cast<std::uint32_t>(::getpid());
    SideBySideWindows windows;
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
