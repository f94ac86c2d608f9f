#include "model/MaskShape.h"

#include <algorithm>
#include <array>

namespace zelvo {
namespace {

using Kind = MaskShape::Kind;

struct ShapeRow {
    Kind kind;
    std::string_view caseName;
    std::string_view displayName;
};

constexpr std::array<ShapeRow, 18> kShapes{{
    {Kind::none, "none", "None"},
    {Kind::rectangle, "rectangle", "Rectangle"},
    {Kind::circle, "circle", "Circle"},
    {Kind::roundedRectangle, "roundedRectangle", "Rounded Rect"},
    {Kind::triangle, "triangle", "Triangle"},
    {Kind::star, "star", "Star"},
    {Kind::octagon, "octagon", "Octagon"},
    {Kind::heptagon, "heptagon", "Heptagon"},
    {Kind::nonagon, "nonagon", "Nonagon"},
    {Kind::decagon, "decagon", "Decagon"},
    {Kind::parallelogram, "parallelogram", "Parallelogram"},
    {Kind::kite, "kite", "Kite"},
    {Kind::rhombus, "rhombus", "Rhombus"},
    {Kind::squiggle, "squiggle", "Custom"},
    {Kind::image, "image", "Image"},
    {Kind::tarnBlob1, "tarnBlob1", "Blob"},
    {Kind::tarnBlob2, "tarnBlob2", "Arch"},
    {Kind::tarnBlob3, "tarnBlob3", "Pebble"},
}};

constexpr std::array<std::string_view, 18> kCaseNames = [] {
    std::array<std::string_view, 18> names{};
    for (std::size_t i = 0; i < kShapes.size(); ++i) names[i] = kShapes[i].caseName;
    return names;
}();

const ShapeRow& row(Kind kind) { return kShapes[static_cast<std::size_t>(kind)]; }

}  // namespace

MaskShape MaskShape::roundedRectangle(double r) {
    MaskShape s(Kind::roundedRectangle);
    s.radius = r;
    return s;
}

MaskShape MaskShape::star(int p) {
    MaskShape s(Kind::star);
    s.points = p;
    return s;
}

MaskShape MaskShape::squiggle(std::vector<Point> p) {
    MaskShape s(Kind::squiggle);
    s.squigglePoints = std::move(p);
    return s;
}

MaskShape MaskShape::image(Data bytes) {
    MaskShape s(Kind::image);
    s.imageData = std::make_shared<const Data>(std::move(bytes));
    return s;
}

std::string_view MaskShape::displayName() const { return row(kind).displayName; }
std::string_view MaskShape::caseName() const { return row(kind).caseName; }

const std::vector<MaskShape>& MaskShape::cameraPickerOptions() {
    static const std::vector<MaskShape> options{
        MaskShape(Kind::circle),
        MaskShape(Kind::rectangle),
        roundedRectangle(24),
        MaskShape(Kind::triangle),
        star(5),
        MaskShape(Kind::octagon),
        MaskShape(Kind::heptagon),
        MaskShape(Kind::nonagon),
        MaskShape(Kind::decagon),
        MaskShape(Kind::parallelogram),
        MaskShape(Kind::kite),
        MaskShape(Kind::rhombus),
        MaskShape(Kind::tarnBlob1),
        MaskShape(Kind::tarnBlob2),
        MaskShape(Kind::tarnBlob3),
    };
    return options;
}

bool MaskShape::operator==(const MaskShape& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::roundedRectangle:
            return radius == other.radius;
        case Kind::star:
            return points == other.points;
        case Kind::squiggle:
            return squigglePoints == other.squigglePoints;
        case Kind::image: {
            const Data empty;
            const Data& a = imageData ? *imageData : empty;
            const Data& b = other.imageData ? *other.imageData : empty;
            return a == b;
        }
        default:
            return true;
    }
}

void encode(Json& out, const MaskShape& s) {
    Json payload = Json::object();
    codeAt({std::string(s.caseName()), {}}, [&] {
        Encoder io(payload);
        switch (s.kind) {
            case Kind::roundedRectangle:
                io("radius", s.radius);
                break;
            case Kind::star:
                io("points", s.points);
                break;
            case Kind::squiggle:
                io("points", s.squigglePoints);
                break;
            case Kind::image:
                io("data", s.imageData ? *s.imageData : Data{});
                break;
            default:
                break;
        }
    });
    encodeOneKey(out, s.caseName(), std::move(payload));
}

void decode(const Json& in, MaskShape& s) {
    const auto member = oneKeyMember(in, kCaseNames);
    const std::size_t index = member.first;
    const Json* payload = member.second;
    const Kind kind = kShapes[index].kind;
    s = MaskShape(kind);
    codeAt({std::string(kCaseNames[index]), {}}, [&] {
        Decoder io(*payload, DecoderKind::strict);
        switch (kind) {
            case Kind::roundedRectangle:
                io("radius", s.radius);
                break;
            case Kind::star:
                io("points", s.points);
                s.points = std::clamp(s.points, MaskShape::kMinStarPoints, MaskShape::kMaxStarPoints);
                break;
            case Kind::squiggle:
                io("points", s.squigglePoints);
                break;
            case Kind::image: {
                Data bytes;
                io("data", bytes);
                s.imageData = std::make_shared<const Data>(std::move(bytes));
                break;
            }
            default:
                break;
        }
    });
}

}  // namespace zelvo
