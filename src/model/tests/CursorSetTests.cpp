#include "model/CursorSet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/CursorEvent.h"

namespace zelvo {
namespace {

const CursorSet& builtIn(std::string_view id) {
    const auto sets = CursorSet::builtInSets();
    const auto it = std::find_if(sets.begin(), sets.end(), [&](const CursorSet& s) { return s.id == id; });
    EXPECT_NE(it, sets.end()) << id;
    return *it;
}

TEST(CursorSet, BuiltInTable) {
    const auto sets = CursorSet::builtInSets();
    const char* ids[] = {"macClassic", "macWhite", "neonGreen", "neonBlue", "neonPink",
                         "neonYellow", "minimal",  "bold",      "circle",   "crosshair",
                         "focus",      "dot",      "ring"};
    ASSERT_EQ(sets.size(), std::size(ids));
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const CursorSet& s = sets[i];
        EXPECT_EQ(s.id, ids[i]);
        EXPECT_TRUE(s.isBuiltIn);
        for (const CursorVariant* v : {&s.pointer, &s.iBeam, &s.handHover, &s.handClick}) {
            EXPECT_EQ(v->fillColor, s.pointer.fillColor) << s.id;
            EXPECT_EQ(v->strokeColor, s.pointer.strokeColor) << s.id;
            EXPECT_EQ(v->strokeWidth, s.pointer.strokeWidth) << s.id;
            EXPECT_FALSE(v->customImageData) << s.id;
            EXPECT_EQ(v->kind == CursorVariantKind::sfSymbol, v->sfSymbolName.has_value()) << s.id;
        }
    }
    EXPECT_EQ(&CursorSet::macClassic(), &sets[0]);

    const CursorSet& classic = builtIn("macClassic");
    // The titles name no other system; the ids stay, since projects and presets store them.
    EXPECT_EQ(classic.name, "Classic Black");
    EXPECT_EQ(builtIn("macWhite").name, "Classic White");
    EXPECT_EQ(classic.pointer.kind, CursorVariantKind::vectorArrow);
    EXPECT_EQ(classic.iBeam.kind, CursorVariantKind::vectorIBeam);
    EXPECT_EQ(classic.handHover.kind, CursorVariantKind::vectorHand);
    EXPECT_EQ(classic.handClick.kind, CursorVariantKind::vectorGrab);
    EXPECT_EQ(classic.pointer.fillColor, (CodableColor{0, 0, 0, 1}));
    EXPECT_EQ(classic.pointer.strokeColor, (CodableColor{1, 1, 1, 1}));
    EXPECT_EQ(classic.pointer.strokeWidth, 0.12);

    const CursorSet& minimal = builtIn("minimal");
    EXPECT_EQ(minimal.pointer.fillColor, (CodableColor{0, 0, 0, 0}));
    EXPECT_EQ(minimal.pointer.strokeWidth, 0.06);
    EXPECT_EQ(builtIn("bold").pointer.strokeWidth, 0.18);
    EXPECT_EQ(builtIn("neonYellow").pointer.fillColor, (CodableColor{1.0, 0.92, 0.23, 1}));
    EXPECT_EQ(builtIn("neonYellow").pointer.strokeColor, (CodableColor{0.1, 0.1, 0.1, 1}));

    const CursorSet& circle = builtIn("circle");
    EXPECT_EQ(circle.pointer.sfSymbolName, "circle.fill");
    EXPECT_EQ(circle.iBeam.sfSymbolName, "circle.bottomhalf.filled");
    EXPECT_EQ(circle.handHover.sfSymbolName, "circle.dashed");
    EXPECT_EQ(circle.handClick.sfSymbolName, "circle.fill");
    EXPECT_EQ(builtIn("ring").handHover.sfSymbolName, "circle.circle");
}

TEST(CursorSet, VariantForRecordedShape) {
    const CursorSet& focus = builtIn("focus");
    const struct {
        CursorShape shape;
        const CursorVariant* expected;
    } stored[] = {
        {CursorShape::arrow, &focus.pointer},          {CursorShape::unknown, &focus.pointer},
        {CursorShape::pointingHand, &focus.handHover}, {CursorShape::iBeam, &focus.iBeam},
        {CursorShape::openHand, &focus.handClick},     {CursorShape::closedHand, &focus.handClick},
    };
    for (const auto& c : stored) EXPECT_EQ(focus.variant(c.shape), *c.expected);
    EXPECT_EQ(focus.variant(CursorShape::closedHand).sfSymbolName, "viewfinder.circle.fill");

    const CursorSet& white = builtIn("macWhite");
    const struct {
        CursorShape shape;
        const char* symbol;
    } symbols[] = {
        {CursorShape::crosshair, "plus.circle"},
        {CursorShape::resizeLeftRight, "arrow.left.and.right"},
        {CursorShape::resizeUpDown, "arrow.up.and.down"},
        {CursorShape::operationNotAllowed, "nosign"},
    };
    for (const auto& c : symbols) {
        const CursorVariant v = white.variant(c.shape);
        EXPECT_EQ(v.kind, CursorVariantKind::sfSymbol);
        EXPECT_EQ(v.sfSymbolName, c.symbol);
        EXPECT_EQ(v.fillColor, (CodableColor{1, 1, 1, 1}));
        EXPECT_EQ(v.strokeColor, (CodableColor{0, 0, 0, 1}));
        EXPECT_EQ(v.strokeWidth, 0.12);
        EXPECT_FALSE(v.customImageData);
    }
}

}  // namespace
}  // namespace zelvo
