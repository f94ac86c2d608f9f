#include "recording/KeyTracker.h"

#include "FakeInputTap.h"

#include "platform/core/testing/ManualClock.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace zelvo {
namespace {

using namespace std::chrono_literals;

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "zelvo_recording_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

KeyPress press(NamedKey named, std::string chars, KeyModifiers mods, MediaTime time = MediaTime::zero()) {
    KeyPress p;
    p.time = time;
    p.named = named;
    p.characters = chars;
    p.charactersIgnoringModifiers = chars;
    p.modifiers = mods;
    return p;
}

TEST(KeyDisplayText, ModifiersShowByTheirLinuxNamesOnlyWithControlOrSuper) {
    struct Case {
        NamedKey named;
        const char* chars;
        KeyModifiers mods;
        const char* text;
        bool shortcut;
    };
    const Case cases[] = {
        {NamedKey::None, "s", {.shift = true, .super = true}, "Shift+Super+S", true},
        {NamedKey::None, "a", {.control = true}, "Ctrl+A", true},
        {NamedKey::None, "å", {.control = true, .alt = true}, "Ctrl+Alt+Å", true},
        {NamedKey::None, "s", {.control = true, .alt = true, .shift = true, .super = true}, "Ctrl+Alt+Shift+Super+S", true},
        {NamedKey::None, "A", {.shift = true}, "A", false},
        {NamedKey::Space, " ", {.alt = true}, "Space", false},
        {NamedKey::Return, "\r", {}, "Enter", false},
        {NamedKey::Tab, "\t", {}, "Tab", false},
        {NamedKey::Delete, "", {}, "Backspace", false},
        {NamedKey::Escape, "", {}, "Esc", false},
        {NamedKey::Left, "", {}, "←", false},
        {NamedKey::Right, "", {}, "→", false},
        {NamedKey::Down, "", {}, "↓", false},
        {NamedKey::Up, "", {.super = true}, "Super+↑", true},
        {NamedKey::None, "", {}, "", false},  // a dead key translates to nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyDisplayText(c.named, c.chars, c.mods), c.text) << c.text;
        EXPECT_EQ(isShortcut(c.mods), c.shortcut) << c.text;
    }
}

TEST(KeyDisplayText, OwnWindowPressesIgnoreTheModifiersCharacters) {
    QKeyEvent optionA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier,
                      QStringLiteral("å"));
    const auto p = keyPressFromQt(optionA, MediaTime::zero());
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(keyDisplayText(p->named, p->charactersIgnoringModifiers, p->modifiers), "Ctrl+Alt+A");
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_FALSE(keyPressFromQt(shift, MediaTime::zero()).has_value());  // a modifier alone records nothing
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(keyPressFromQt(back, MediaTime::zero())->named, NamedKey::Delete);
}

struct Keys : ::testing::Test {
    Keys() { app(); }
    testing::ManualClock clock{50};
    AtomicPauseFlag pause;
    InputTapCallbacks tapCallbacks;
    int stops = 0;
    bool tapFails = false;
    KeyTracker tracker{clock, [this](std::shared_ptr<SerialQueue>, InputTapCallbacks callbacks) {
                           if (tapFails) throw std::runtime_error("no XInput2");
                           tapCallbacks = std::move(callbacks);
                           return std::make_unique<test::FakeInputTap>(&stops);
                       }};

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& e : tracker.events()) out.push_back(e.characters);
        return out;
    }
};

TEST_F(Keys, TapPressesArriveOnTheMainThreadOnMediaTime) {
    const MediaTime start = clock.now();
    tracker.start(start, &pause);
    ASSERT_TRUE(tracker.hasTap());
    tapCallbacks.onKey(press(NamedKey::None, "s", {.shift = true, .super = true}, start + MediaTime(1, 1)));
    KeyPress modifierOnly = press(NamedKey::None, "", {.shift = true}, start);
    modifierOnly.isModifierKey = true;
    tapCallbacks.onKey(modifierOnly);
    EXPECT_TRUE(tracker.events().empty());  // posted, not yet run
    QCoreApplication::processEvents();
    ASSERT_EQ(texts(), std::vector<std::string>{"Shift+Super+S"});
    EXPECT_TRUE(tracker.events()[0].isShortcut);
    EXPECT_FALSE(tracker.events()[0].isModifier);
    EXPECT_DOUBLE_EQ(tracker.events()[0].timestamp, 1.0);

    tracker.processApplicationKey(press(NamedKey::None, "x", {}, start));  // the tap has it already
    EXPECT_EQ(tracker.events().size(), 1u);
    tracker.stop();
    tracker.stop();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(tracker.hasTap());
}

TEST_F(Keys, PausesDropPressesAndShiftLaterOnes) {
    const MediaTime start = clock.now();
    tracker.start(start, &pause);
    pause.markPaused(start + MediaTime(2, 1));
    tracker.processTapKey(press(NamedKey::None, "a", {}, start + MediaTime(3, 1)));
    pause.markResume(start + MediaTime(7, 1));
    tracker.processTapKey(press(NamedKey::None, "b", {}, start + MediaTime(8, 1)));
    ASSERT_EQ(texts(), std::vector<std::string>{"B"});
    EXPECT_DOUBLE_EQ(tracker.events()[0].timestamp, 3.0);
}

TEST_F(Keys, WithoutATapOnlyOwnWindowPressesAreRecorded) {
    tapFails = true;
    tracker.start(clock.now(), &pause);
    EXPECT_FALSE(tracker.hasTap());
    tracker.processApplicationKey(press(NamedKey::Return, "\r", {}, clock.now()));
    EXPECT_EQ(texts(), std::vector<std::string>{"Enter"});
    tracker.stop();
}

TEST_F(Keys, ALostTapHandsOverToTheOwnWindows) {
    tracker.start(clock.now(), &pause);
    tapCallbacks.onStop(Error("Zelvo.InputError", 3, "The display stopped reporting input."));
    QCoreApplication::processEvents();
    EXPECT_FALSE(tracker.hasTap());
    tracker.processApplicationKey(press(NamedKey::None, "q", {}, clock.now()));
    EXPECT_EQ(texts(), std::vector<std::string>{"Q"});
}

}  // namespace
}  // namespace zelvo
