#pragma once
// The outline that clips a layer. Plain value, usable on any thread; an image mask shares its
// immutable bytes between copies.

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "model/Coding.h"

namespace zelvo {

struct MaskShape {
    enum class Kind {
        none,
        rectangle,
        circle,
        roundedRectangle,  // carries `radius`
        triangle,
        star,  // carries `points`
        octagon,
        heptagon,
        nonagon,
        decagon,
        parallelogram,
        kite,
        rhombus,
        squiggle,  // carries `squigglePoints`
        image,     // carries `imageData`
        tarnBlob1,
        tarnBlob2,
        tarnBlob3,
    };

    // The tips a star read from a file may have: its outline has twice as many corners.
    static constexpr int kMinStarPoints = 3;
    static constexpr int kMaxStarPoints = 64;

    Kind kind = Kind::none;
    double radius = 0;  // absolute corner radius on the drawing surface
    int points = 0;     // tips of a star
    // Corners of a closed outline, each a fraction of the layer's frame ((0, 0) top-left).
    std::vector<Point> squigglePoints;
    // The bytes of the image file whose brightness is the mask.
    std::shared_ptr<const Data> imageData;

    MaskShape() = default;
    // A case that carries nothing.
    explicit MaskShape(Kind k) : kind(k) {}
    static MaskShape roundedRectangle(double radius);
    static MaskShape star(int points);
    static MaskShape squiggle(std::vector<Point> points);
    static MaskShape image(Data bytes);

    std::string_view displayName() const;
    // The case name, which is also the key of its JSON form.
    std::string_view caseName() const;
    // The shapes of the Instant-mode camera-shape grid, in order.
    static const std::vector<MaskShape>& cameraPickerOptions();

    // Same case and, for a case with a value, equal values (a NaN radius is never equal).
    bool operator==(const MaskShape& other) const;
};

void encode(Json& out, const MaskShape& value);
// A star's tip count is brought into `kMinStarPoints` ... `kMaxStarPoints`.
void decode(const Json& in, MaskShape& value);

}  // namespace zelvo
