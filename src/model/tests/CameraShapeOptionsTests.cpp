#include <gtest/gtest.h>

#include "model/CameraShapeOptions.h"


#include <cctype>
#include <string>

namespace zelvo {
namespace {

using Kind = MaskShape::Kind;
using Sizing = CameraShapeSizing;

struct Row {
    const char* label;
    const char* icon;
    MaskShape mask;
    Sizing sizing;
    bool needsNudge;
};

void expectTable(const std::vector<CameraShapeOption>& options, const std::vector<Row>& rows) {
    ASSERT_EQ(options.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].label);
        EXPECT_EQ(options[i].label, rows[i].label);
        EXPECT_EQ(options[i].icon, rows[i].icon);
        EXPECT_EQ(options[i].mask, rows[i].mask);
        EXPECT_EQ(options[i].sizing, rows[i].sizing);
        EXPECT_EQ(options[i].needsNudge, rows[i].needsNudge);
        // The event names the shape by its label in lower case.
        std::string lower(rows[i].label);
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(options[i].eventShape, lower);
    }
}

TEST(CameraShapeOptions, TheStandardRowInItsOrder) {
    expectTable(cameraStandardShapes(), {
                                            {"Square", "square.fill", MaskShape(Kind::rectangle), Sizing::square, false},
                                            {"Wide", "rectangle.fill", MaskShape(Kind::none), Sizing::wide, false},
                                            {"Tall", "rectangle.portrait.fill", MaskShape(Kind::none), Sizing::tall, false},
                                            {"Circle", "circle.fill", MaskShape(Kind::circle), Sizing::square, true},
                                            {"Heptagon", "seal.fill", MaskShape(Kind::heptagon), Sizing::square, true},
                                        });
}

TEST(CameraShapeOptions, TheMorePopoverInItsOrder) {
    expectTable(cameraMoreShapes(),
                {
                    {"Octagon", "octagon.fill", MaskShape(Kind::octagon), Sizing::square, true},
                    {"Nonagon", "seal.fill", MaskShape(Kind::nonagon), Sizing::square, true},
                    {"Decagon", "seal.fill", MaskShape(Kind::decagon), Sizing::square, true},
                    {"Triangle", "triangle.fill", MaskShape(Kind::triangle), Sizing::square, false},
                    {"Star", "star.fill", MaskShape::star(5), Sizing::square, false},
                    {"Parallelogram", "parallelogram.fill", MaskShape(Kind::parallelogram), Sizing::keep, false},
                    {"Kite", "diamond.fill", MaskShape(Kind::kite), Sizing::square, true},
                    {"Rhombus", "diamond.fill", MaskShape(Kind::rhombus), Sizing::square, true},
                    {"Blob", "drop.fill", MaskShape(Kind::tarnBlob1), Sizing::square, false},
                    {"Arch", "archivebox.fill", MaskShape(Kind::tarnBlob2), Sizing::square, false},
                    {"Pebble", "oval.fill", MaskShape(Kind::tarnBlob3), Sizing::square, false},
                });
    EXPECT_TRUE(cameraMoreShapes()[0].needsSquare());
    EXPECT_FALSE(cameraMoreShapes()[5].needsSquare());
}

// The labels of the choices a layer shows as current, in table order.
std::vector<std::string> currentLabels(const std::vector<CameraShapeOption>& options, const MaskShape& mask,
                                       double width, double height) {
    std::vector<std::string> labels;
    for (const CameraShapeOption& option : options) {
        if (option.isCurrent(mask, width, height)) labels.emplace_back(option.label);
    }
    return labels;
}

TEST(CameraShapeOptions, ALayerShowsTheChoiceOfItsMaskAndProportion) {
    using Labels = std::vector<std::string>;
    struct Case {
        MaskShape mask;
        double width, height;
        Labels standard, more;
    };
    const std::vector<Case> cases{
        {MaskShape(Kind::rectangle), 0.3, 0.168, {"Square"}, {}},
        {MaskShape(Kind::none), 0.3, 0.168, {"Wide"}, {}},
        {MaskShape(Kind::none), 0.15, 0.3, {"Tall"}, {}},
        // Within a tenth of square, a plain layer is neither wide nor tall.
        {MaskShape(Kind::none), 0.33, 0.3, {}, {}},
        {MaskShape(Kind::none), 0.3, 0.33, {}, {}},
        {MaskShape(Kind::circle), 0.3, 0.3, {"Circle"}, {}},
        {MaskShape(Kind::heptagon), 0.3, 0.3, {"Heptagon"}, {}},
        {MaskShape(Kind::octagon), 0.3, 0.3, {}, {"Octagon"}},
        {MaskShape(Kind::decagon), 0.3, 0.3, {}, {"Decagon"}},
        {MaskShape::star(5), 0.3, 0.3, {}, {"Star"}},
        // The payload counts: a six-pointed star is none of the choices.
        {MaskShape::star(6), 0.3, 0.3, {}, {}},
        {MaskShape(Kind::tarnBlob3), 0.3, 0.3, {}, {"Pebble"}},
        {MaskShape::roundedRectangle(20), 0.3, 0.3, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask.caseName()) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(currentLabels(cameraStandardShapes(), c.mask, c.width, c.height), c.standard);
        EXPECT_EQ(currentLabels(cameraMoreShapes(), c.mask, c.width, c.height), c.more);
    }
}

}  // namespace
}  // namespace zelvo
