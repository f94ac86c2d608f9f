#pragma once
// Editing the active cursor set: a built-in set is cloned into a custom one at its first edit, and
// the edits (one variant, or the fill or stroke of all four) land on that clone. Pure functions over
// the cursor settings; the caller assigns the result and sends the usage event. Any thread.

#include "model/CursorSettings.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelvo {

enum class CursorVariantSlot { pointer, iBeam, handHover, handClick };

// Raw values are the case names; any other text names no slot.
const EnumTable<CursorVariantSlot>& enumTable(CursorVariantSlot);
inline constexpr CursorVariantSlot kCursorVariantSlots[] = {CursorVariantSlot::pointer, CursorVariantSlot::iBeam,
                                                            CursorVariantSlot::handHover, CursorVariantSlot::handClick};
// "Pointer", "Text", "Hand", "Grab".
std::string_view cursorSlotLabel(CursorVariantSlot slot);
const CursorVariant& variantOf(const CursorSet& set, CursorVariantSlot slot);
CursorVariant& variantOf(CursorSet& set, CursorVariantSlot slot);

struct CursorKindOption {
    CursorVariantKind kind;
    std::string_view title;
};
// The kind menu of the variant editor, in its order.
std::span<const CursorKindOption> cursorKindOptions();

// The set an edit landed on, and the id of the set it was cloned from when the edit made the clone
// (the "base" of the usage event).
struct CursorSetEdit {
    std::string setID;
    std::optional<std::string> clonedFrom;
};

// "custom-" and the first 8 characters of a fresh random UUID (upper-case hex), drawn again in the
// rare case that it names a set there already.
std::string newCustomCursorSetID(const CursorSettings& settings);

// The active set when it is one of the custom sets; otherwise a copy of it named "<name> (Custom)"
// with a new id and `isBuiltIn` off, appended to the custom sets and selected.
CursorSetEdit ensureCustomSet(CursorSettings& settings);
// `variant` into `slot` of the active custom set (cloned first when needed).
CursorSetEdit updateVariant(CursorSettings& settings, CursorVariantSlot slot, const CursorVariant& variant);
// The fill (stroke) of all four variants of the active custom set.
CursorSetEdit setAllFills(CursorSettings& settings, const CodableColor& color);
CursorSetEdit setAllStrokes(CursorSettings& settings, const CodableColor& color);

// Whether the other three variants carry exactly the pointer's fill (stroke), all four components.
bool allFillsSame(const CursorSet& set);
bool allStrokesSame(const CursorSet& set);

// The variant with another kind; switching to a symbol without a name gives it "cursorarrow". Every
// other field stays, an image or a name chosen before included.
CursorVariant withKind(CursorVariant variant, CursorVariantKind kind);
// The variant with the symbol name typed; empty text gives no name.
CursorVariant withSymbolName(CursorVariant variant, std::string_view text);

// The symbol the variant's preview box shows. A symbol variant shows its own name only when it is
// one a symbol table can hold (lower-case letters, digits and dots, at most 64); "questionmark"
// otherwise, so text from a project file never goes anywhere but a table lookup.
std::string_view cursorVariantIcon(const CursorVariant& variant);
bool isWellFormedSymbolName(std::string_view name);

}  // namespace zelvo
