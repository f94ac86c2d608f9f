// Pointer sampling and the input tap against the test display, driven through XTest.

#include "platform/core/SerialQueue.h"
#include "platform/input/InputTap.h"
#include "platform/input/PointerSampler.h"

#include "IntegrationEnvironment.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace zelvo {
namespace {

// Keycodes of the default US map of the test server.
constexpr std::uint8_t kShift = 50;
constexpr std::uint8_t kControl = 37;
constexpr std::uint8_t kA = 38;
constexpr std::uint8_t kS = 39;
constexpr std::uint8_t kReturn = 36;

class FakeInput {
public:
    FakeInput() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~FakeInput() { xcb_disconnect(connection_); }
    void moveTo(int x, int y) {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                            static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
        sync();
    }
    void button(std::uint8_t number, bool down) {
        xcb_test_fake_input(connection_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    void key(std::uint8_t keycode, bool down) {
        xcb_test_fake_input(connection_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        sync();
    }
    void tap(std::uint8_t keycode) {
        key(keycode, true);
        key(keycode, false);
    }

private:
    void sync() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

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
