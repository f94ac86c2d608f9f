#include "model/CameraShapeOptions.h"

namespace zelvo {
namespace {

using Kind = MaskShape::Kind;
using Sizing = CameraShapeSizing;

}  // namespace

bool CameraShapeOption::isCurrent(const MaskShape& layerMask, double width, double height) const {
    if (!(layerMask == mask)) return false;
    switch (sizing) {
        case Sizing::wide:
            return width > 1.1 * height;
        case Sizing::tall:
            return height > 1.1 * width;
        case Sizing::keep:
        case Sizing::square:
            return true;
    }
    return false;
}

const std::vector<CameraShapeOption>& cameraStandardShapes() {
    static const std::vector<CameraShapeOption> options{
        {"Square", "square.fill", MaskShape(Kind::rectangle), Sizing::square, false, "square"},
        {"Wide", "rectangle.fill", MaskShape(Kind::none), Sizing::wide, false, "wide"},
        {"Tall", "rectangle.portrait.fill", MaskShape(Kind::none), Sizing::tall, false, "tall"},
        {"Circle", "circle.fill", MaskShape(Kind::circle), Sizing::square, true, "circle"},
        {"Heptagon", "seal.fill", MaskShape(Kind::heptagon), Sizing::square, true, "heptagon"},
    };
    return options;
}

const std::vector<CameraShapeOption>& cameraMoreShapes() {
    static const std::vector<CameraShapeOption> options{
        {"Octagon", "octagon.fill", MaskShape(Kind::octagon), Sizing::square, true, "octagon"},
        {"Nonagon", "seal.fill", MaskShape(Kind::nonagon), Sizing::square, true, "nonagon"},
        {"Decagon", "seal.fill", MaskShape(Kind::decagon), Sizing::square, true, "decagon"},
        {"Triangle", "triangle.fill", MaskShape(Kind::triangle), Sizing::square, false, "triangle"},
        {"Star", "star.fill", MaskShape::star(5), Sizing::square, false, "star"},
        {"Parallelogram", "parallelogram.fill", MaskShape(Kind::parallelogram), Sizing::keep, false,
         "parallelogram"},
        {"Kite", "diamond.fill", MaskShape(Kind::kite), Sizing::square, true, "kite"},
        {"Rhombus", "diamond.fill", MaskShape(Kind::rhombus), Sizing::square, true, "rhombus"},
        {"Blob", "drop.fill", MaskShape(Kind::tarnBlob1), Sizing::square, false, "blob"},
        {"Arch", "archivebox.fill", MaskShape(Kind::tarnBlob2), Sizing::square, false, "arch"},
        {"Pebble", "oval.fill", MaskShape(Kind::tarnBlob3), Sizing::square, false, "pebble"},
    };
    return options;
}

}  // namespace zelvo
