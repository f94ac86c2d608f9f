#include "model/KeyNames.h"

#include <array>
#include <utility>

namespace zelvo {
namespace {

// What older recordings stored for the modifiers, and for the keys that had a glyph of their own.
constexpr std::array<std::pair<std::string_view, bool HeldModifiers::*>, 4> kModifierGlyphs{{
    {"⌃", &HeldModifiers::control},
    {"⌥", &HeldModifiers::alt},
    {"⇧", &HeldModifiers::shift},
    {"⌘", &HeldModifiers::super},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kKeyGlyphs{{
    {"⏎", kEnterKeyName},
    {"⇥", kTabKeyName},
    {"⌫", kBackspaceKeyName},
    {"⎋", kEscapeKeyName},
}};

}  // namespace

std::string keyComboText(const HeldModifiers& m, std::string_view key) {
    std::string text;
    const auto add = [&](std::string_view part) {
        if (!text.empty()) text += '+';
        text += part;
    };
    if (m.control) add("Ctrl");
    if (m.alt) add("Alt");
    if (m.shift) add("Shift");
    if (m.super) add("Super");
    if (!key.empty()) add(key);
    return text;
}

std::string keyDisplayName(std::string_view stored) {
    HeldModifiers held;
    bool anyGlyph = false;
    for (bool found = true; found;) {
        found = false;
        for (const auto& [glyph, flag] : kModifierGlyphs) {
            if (stored.starts_with(glyph)) {
                held.*flag = true;
                stored.remove_prefix(glyph.size());
                found = anyGlyph = true;
            }
        }
    }
    std::string_view key = stored;
    for (const auto& [glyph, name] : kKeyGlyphs) {
        if (stored == glyph) {
            key = name;
            anyGlyph = true;
        }
    }
    if (!anyGlyph) return std::string(stored);
    return keyComboText(held, key);
}

}  // namespace zelvo
