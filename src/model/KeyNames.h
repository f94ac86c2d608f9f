#pragma once
// The names a Linux keyboard shows for recorded key presses: "Ctrl+Shift+S", "Enter", "Space". Older
// recordings stored the other system's glyphs ("⌃⌥⇧⌘S", "⏎"); `keyDisplayName` shows those by the
// same names, so the overlay, its preview and the panel read alike. Plain functions, any thread.

#include <string>
#include <string_view>

namespace zelvo {

inline constexpr std::string_view kEnterKeyName = "Enter";
inline constexpr std::string_view kTabKeyName = "Tab";
inline constexpr std::string_view kSpaceKeyName = "Space";
inline constexpr std::string_view kBackspaceKeyName = "Backspace";
inline constexpr std::string_view kEscapeKeyName = "Esc";

struct HeldModifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
};

// The held modifiers as "Ctrl", "Alt", "Shift", "Super" in that order, then `key`, joined by "+";
// `key` alone without modifiers, the modifiers alone without a key.
std::string keyComboText(const HeldModifiers& modifiers, std::string_view key);

// Stored key text as it is shown: leading modifier glyphs (any order) become the names above, the
// glyphs of Return, Tab, Backspace and Escape become their names; any other text is unchanged, so
// text recorded with the names reads as it was stored.
std::string keyDisplayName(std::string_view stored);

}  // namespace zelvo
