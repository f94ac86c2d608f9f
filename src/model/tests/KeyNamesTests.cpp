#include "model/KeyNames.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(KeyNames, CombinationsReadAsALinuxKeyboardNamesThem) {
    const struct {
        HeldModifiers held;
        const char* key;
        const char* text;
    } cases[] = {
        {{}, "S", "S"},
        {{.control = true}, "A", "Ctrl+A"},
        {{.shift = true, .super = true}, "S", "Shift+Super+S"},
        {{.control = true, .alt = true, .shift = true, .super = true}, "S", "Ctrl+Alt+Shift+Super+S"},
        {{.control = true, .shift = true}, "S", "Ctrl+Shift+S"},
        {{.super = true}, "Enter", "Super+Enter"},
        {{.control = true}, "+", "Ctrl++"},
        {{.alt = true}, "", "Alt"},
        {{}, "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(keyComboText(c.held, c.key), c.text) << c.text;
}

TEST(KeyNames, OlderGlyphTextShowsByTheSameNames) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"⌃⌥⇧⌘S", "Ctrl+Alt+Shift+Super+S"},
        {"⇧⌘S", "Shift+Super+S"},
        {"⌘⇧S", "Shift+Super+S"},  // the order of the glyphs does not matter
        {"⌃A", "Ctrl+A"},
        {"⌃⌥Å", "Ctrl+Alt+Å"},
        {"⌘↑", "Super+↑"},
        {"⌘", "Super"},
        {"⇧", "Shift"},
        {"⌘⏎", "Super+Enter"},
        {"⏎", "Enter"},
        {"⇥", "Tab"},
        {"⌫", "Backspace"},
        {"⎋", "Esc"},
        // Text without glyphs, as new recordings store it, is shown as stored.
        {"Ctrl+Shift+S", "Ctrl+Shift+S"},
        {"Space", "Space"},
        {"a", "a"},
        {"←", "←"},
        {"", ""},
        {"S⌘", "S⌘"},
    };
    for (const auto& c : cases) EXPECT_EQ(keyDisplayName(c.stored), c.shown) << c.stored;
}

}  // namespace
}  // namespace zelvo
