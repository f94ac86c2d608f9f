#include "model/CursorSetEditing.h"

#include <gtest/gtest.h>

#include <cctype>

namespace zelvo {
namespace {

bool isCustomID(const std::string& id) {
    if (id.size() != 15 || !id.starts_with("custom-")) return false;
    for (char c : id.substr(7))
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c))) return false;
    return true;
}

CursorVariant redArrow() {
    CursorVariant v;
    v.fillColor = {1, 0, 0, 1};
    v.strokeColor = {0, 0, 0, 1};
    return v;
}

TEST(CursorSetEditing, TheFirstEditClonesTheBuiltInSetOnceAndSelectsTheClone) {
    const struct {
        const char* what;
        std::string selected;
        std::string base;
    } cases[] = {{"built-in set active", "macClassic", "macClassic"},
                 {"another built-in set", std::string(CursorSet::builtInSets()[1].id), std::string(CursorSet::builtInSets()[1].id)},
                 {"no set by that id", "gone", "macClassic"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CursorSettings settings;
        settings.selectedSetID = c.selected;
        const CursorSet source = settings.activeSet();
        const CursorSetEdit first = updateVariant(settings, CursorVariantSlot::pointer, redArrow());
        ASSERT_EQ(settings.customSets.size(), 1u);
        const CursorSet& clone = settings.customSets.back();
        EXPECT_TRUE(isCustomID(clone.id)) << clone.id;
        EXPECT_EQ(first.setID, clone.id);
        EXPECT_EQ(first.clonedFrom, c.base);
        EXPECT_EQ(clone.name, source.name + " (Custom)");
        EXPECT_FALSE(clone.isBuiltIn);
        EXPECT_EQ(settings.selectedSetID, clone.id);
        EXPECT_EQ(clone.pointer, redArrow());
        EXPECT_EQ(clone.iBeam, source.iBeam);
        EXPECT_EQ(clone.handClick, source.handClick);
        // The built-in set itself is untouched.
        for (const CursorSet& set : CursorSet::builtInSets()) {
            if (set.id == source.id) {
                EXPECT_EQ(set, source);
            }
        }

        // A second edit changes the clone only.
        const CursorSetEdit second = setAllFills(settings, {0, 1, 0, 0.5});
        EXPECT_EQ(settings.customSets.size(), 1u);
        EXPECT_EQ(second.setID, clone.id);
        EXPECT_FALSE(second.clonedFrom);
        EXPECT_EQ(settings.customSets[0].handHover.fillColor, (CodableColor{0, 1, 0, 0.5}));
    }
}

TEST(CursorSetEditing, SelectingTheBuiltInSetAgainMakesAnotherClone) {
    CursorSettings settings;
    ensureCustomSet(settings);
    settings.selectedSetID = "macClassic";
    const CursorSetEdit again = ensureCustomSet(settings);
    ASSERT_EQ(settings.customSets.size(), 2u);
    EXPECT_NE(settings.customSets[0].id, settings.customSets[1].id);
    EXPECT_EQ(again.setID, settings.customSets[1].id);
    // An active custom set is edited in place, whatever its flag says.
    settings.customSets[1].isBuiltIn = true;
    EXPECT_FALSE(ensureCustomSet(settings).clonedFrom);
    EXPECT_EQ(settings.customSets.size(), 2u);
}

TEST(CursorSetEditing, SetWideColoursAndTheMixedTest) {
    CursorSettings settings;
    ensureCustomSet(settings);
    setAllFills(settings, {0.2, 0.4, 0.6, 1});
    setAllStrokes(settings, {1, 1, 1, 0.3});
    CursorSet set = settings.activeSet();
    EXPECT_TRUE(allFillsSame(set));
    EXPECT_TRUE(allStrokesSame(set));
    for (CursorVariantSlot slot : kCursorVariantSlots) {
        CursorSet changed = set;
        variantOf(changed, slot).fillColor.alpha = 0.999;  // exact comparison, alpha included
        EXPECT_FALSE(allFillsSame(changed));
        EXPECT_TRUE(allStrokesSame(changed));
    }
    CursorSet stroke = set;
    stroke.handClick.strokeColor.red = 0.5;
    EXPECT_FALSE(allStrokesSame(stroke));
    EXPECT_TRUE(allFillsSame(stroke));
}

TEST(CursorSetEditing, KindSwitchingAndSymbolNames) {
    CursorVariant plain = redArrow();
    const CursorVariant symbol = withKind(plain, CursorVariantKind::sfSymbol);
    EXPECT_EQ(symbol.sfSymbolName, "cursorarrow");
    EXPECT_EQ(symbol.fillColor, plain.fillColor);
    plain.sfSymbolName = "plus.circle";
    EXPECT_EQ(withKind(plain, CursorVariantKind::sfSymbol).sfSymbolName, "plus.circle");
    // A name or an image chosen before stays when the kind changes away.
    plain.customImageData = Data{1, 2, 3};
    const CursorVariant arrow = withKind(plain, CursorVariantKind::vectorArrow);
    EXPECT_EQ(arrow.sfSymbolName, "plus.circle");
    EXPECT_EQ(arrow.customImageData, (Data{1, 2, 3}));
    EXPECT_FALSE(withSymbolName(symbol, "").sfSymbolName);
    EXPECT_EQ(withSymbolName(symbol, "star").sfSymbolName, "star");
}

TEST(CursorSetEditing, PreviewIconsLookOnlyForWellFormedNames) {
    const auto variant = [](CursorVariantKind kind, std::optional<std::string> name = std::nullopt) {
        CursorVariant v;
        v.kind = kind;
        v.sfSymbolName = std::move(name);
        return v;
    };
    using K = CursorVariantKind;
    const std::string longest(64, 'a');
    const struct {
        CursorVariant v;
        std::string_view icon;
    } cases[] = {
        {variant(K::vectorArrow), "cursorarrow"},
        {variant(K::vectorIBeam), "character.cursor.ibeam"},
        {variant(K::vectorHand), "hand.point.up.fill"},
        {variant(K::vectorGrab), "hand.raised.fill"},
        {variant(K::custom, "star"), "photo"},
        {variant(K::sfSymbol), "questionmark"},
        {variant(K::sfSymbol, "plus.circle"), "plus.circle"},
        {variant(K::sfSymbol, "../../etc/passwd"), "questionmark"},
        {variant(K::sfSymbol, "Plus"), "questionmark"},
        {variant(K::sfSymbol, "a b"), "questionmark"},
        {variant(K::sfSymbol, std::string(65, 'a')), "questionmark"},
        {variant(K::sfSymbol, longest), longest},
    };
    for (const auto& c : cases) EXPECT_EQ(cursorVariantIcon(c.v), c.icon) << c.v.sfSymbolName.value_or("");
}

TEST(CursorSetEditing, SlotsByRawValueAndLabel) {
    const struct {
        const char* raw;
        CursorVariantSlot slot;
        const char* label;
    } cases[] = {{"pointer", CursorVariantSlot::pointer, "Pointer"},
                 {"iBeam", CursorVariantSlot::iBeam, "Text"},
                 {"handHover", CursorVariantSlot::handHover, "Hand"},
                 {"handClick", CursorVariantSlot::handClick, "Grab"}};
    for (const auto& c : cases) {
        EXPECT_EQ(enumTable(c.slot).fromRawValue(c.raw), c.slot);
        EXPECT_EQ(cursorSlotLabel(c.slot), c.label);
    }
    EXPECT_FALSE(enumTable(CursorVariantSlot::pointer).fromRawValue("arrow"));
    ASSERT_EQ(cursorKindOptions().size(), 6u);
    EXPECT_EQ(cursorKindOptions()[4].title, "SF Symbol");
    EXPECT_EQ(cursorKindOptions()[5].title, "Image");
}

}  // namespace
}  // namespace zelvo
