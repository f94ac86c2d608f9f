#include "model/CursorSetEditing.h"

#include <algorithm>

namespace zelvo {
namespace {

constexpr EnumCase<CursorVariantSlot> kSlots[] = {{CursorVariantSlot::pointer, "pointer"},
                                                  {CursorVariantSlot::iBeam, "iBeam"},
                                                  {CursorVariantSlot::handHover, "handHover"},
                                                  {CursorVariantSlot::handClick, "handClick"}};

struct SlotInfo {
    std::string_view label;
    CursorVariant CursorSet::*variant;
};
constexpr SlotInfo kSlotInfo[] = {{"Pointer", &CursorSet::pointer},
                                  {"Text", &CursorSet::iBeam},
                                  {"Hand", &CursorSet::handHover},
                                  {"Grab", &CursorSet::handClick}};

constexpr CursorKindOption kKindOptions[] = {
    {CursorVariantKind::vectorArrow, "Arrow"}, {CursorVariantKind::vectorIBeam, "I-Beam"},
    {CursorVariantKind::vectorHand, "Hand"},   {CursorVariantKind::vectorGrab, "Grab"},
    {CursorVariantKind::sfSymbol, "SF Symbol"}, {CursorVariantKind::custom, "Image"},
};

bool isTaken(const CursorSettings& settings, const std::string& id) {
    const auto same = [&](const CursorSet& set) { return set.id == id; };
    return std::any_of(settings.customSets.begin(), settings.customSets.end(), same) ||
           std::ranges::any_of(CursorSet::builtInSets(), same);
}

CursorSet* customSet(CursorSettings& settings, const std::string& id) {
    for (CursorSet& set : settings.customSets)
        if (set.id == id) return &set;
    return nullptr;
}

template <class Change>
CursorSetEdit editActiveCustomSet(CursorSettings& settings, Change change) {
    CursorSetEdit edit = ensureCustomSet(settings);
    if (CursorSet* set = customSet(settings, edit.setID)) change(*set);
    return edit;
}

bool allSame(const CursorSet& set, CodableColor CursorVariant::*color) {
    return set.iBeam.*color == set.pointer.*color && set.handHover.*color == set.pointer.*color &&
           set.handClick.*color == set.pointer.*color;
}

}  // namespace

const EnumTable<CursorVariantSlot>& enumTable(CursorVariantSlot) {
    static constexpr EnumTable<CursorVariantSlot> table{"CursorVariantSlot", kSlots};
    return table;
}

std::string_view cursorSlotLabel(CursorVariantSlot slot) { return kSlotInfo[static_cast<std::size_t>(slot)].label; }

const CursorVariant& variantOf(const CursorSet& set, CursorVariantSlot slot) {
    return set.*kSlotInfo[static_cast<std::size_t>(slot)].variant;
}

CursorVariant& variantOf(CursorSet& set, CursorVariantSlot slot) {
    return set.*kSlotInfo[static_cast<std::size_t>(slot)].variant;
}

std::span<const CursorKindOption> cursorKindOptions() { return kKindOptions; }

std::string newCustomCursorSetID(const CursorSettings& settings) {
    for (;;) {
        std::string id = "custom-" + Uuid::random().toString().substr(0, 8);
        if (!isTaken(settings, id)) return id;
    }
}

CursorSetEdit ensureCustomSet(CursorSettings& settings) {
    const CursorSet& active = settings.activeSet();
    if (customSet(settings, active.id)) return {active.id, std::nullopt};
    CursorSet clone = active;
    clone.id = newCustomCursorSetID(settings);
    clone.name = active.name + " (Custom)";
    clone.isBuiltIn = false;
    CursorSetEdit edit{clone.id, active.id};
    settings.customSets.push_back(std::move(clone));
    settings.selectedSetID = edit.setID;
    return edit;
}

CursorSetEdit updateVariant(CursorSettings& settings, CursorVariantSlot slot, const CursorVariant& variant) {
    return editActiveCustomSet(settings, [&](CursorSet& set) { variantOf(set, slot) = variant; });
}

CursorSetEdit setAllFills(CursorSettings& settings, const CodableColor& color) {
    return editActiveCustomSet(settings, [&](CursorSet& set) {
        for (CursorVariantSlot slot : kCursorVariantSlots) variantOf(set, slot).fillColor = color;
    });
}

CursorSetEdit setAllStrokes(CursorSettings& settings, const CodableColor& color) {
    return editActiveCustomSet(settings, [&](CursorSet& set) {
        for (CursorVariantSlot slot : kCursorVariantSlots) variantOf(set, slot).strokeColor = color;
    });
}

bool allFillsSame(const CursorSet& set) { return allSame(set, &CursorVariant::fillColor); }
bool allStrokesSame(const CursorSet& set) { return allSame(set, &CursorVariant::strokeColor); }

CursorVariant withKind(CursorVariant variant, CursorVariantKind kind) {
    variant.kind = kind;
    if (kind == CursorVariantKind::sfSymbol && !variant.sfSymbolName) variant.sfSymbolName = "cursorarrow";
    return variant;
}

CursorVariant withSymbolName(CursorVariant variant, std::string_view text) {
    if (text.empty())
        variant.sfSymbolName.reset();
    else
        variant.sfSymbolName = std::string(text);
    return variant;
}

bool isWellFormedSymbolName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
    });
}

std::string_view cursorVariantIcon(const CursorVariant& v) {
    switch (v.kind) {
        case CursorVariantKind::vectorArrow: return "cursorarrow";
        case CursorVariantKind::vectorIBeam: return "character.cursor.ibeam";
        case CursorVariantKind::vectorHand: return "hand.point.up.fill";
        case CursorVariantKind::vectorGrab: return "hand.raised.fill";
        case CursorVariantKind::sfSymbol:
            if (v.sfSymbolName && isWellFormedSymbolName(*v.sfSymbolName)) return *v.sfSymbolName;
            return "questionmark";
        case CursorVariantKind::custom: return "photo";
    }
    return "questionmark";
}

}  // namespace zelvo
