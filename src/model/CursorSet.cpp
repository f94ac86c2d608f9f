#include "model/CursorSet.h"

#include <array>
#include <string_view>

namespace zelvo {
namespace {

constexpr EnumCase<CursorVariantKind> kKinds[] = {
    {CursorVariantKind::vectorArrow, "vectorArrow"}, {CursorVariantKind::vectorIBeam, "vectorIBeam"},
    {CursorVariantKind::vectorHand, "vectorHand"},   {CursorVariantKind::vectorGrab, "vectorGrab"},
    {CursorVariantKind::sfSymbol, "sfSymbol"},       {CursorVariantKind::custom, "custom"},
};

constexpr auto kVariantKeys = [](auto& io, auto& v) {
    io("kind", v.kind);
    io("fillColor", v.fillColor);
    io("strokeColor", v.strokeColor);
    io("strokeWidth", v.strokeWidth);
    io("sfSymbolName", v.sfSymbolName);
    io("customImageData", v.customImageData);
};

constexpr auto kSetKeys = [](auto& io, auto& s) {
    io("id", s.id);
    io("name", s.name);
    io("pointer", s.pointer);
    io("iBeam", s.iBeam);
    io("handHover", s.handHover);
    io("handClick", s.handClick);
    io("isBuiltIn", s.isBuiltIn);
};

constexpr CodableColor kBlack{0, 0, 0, 1};
constexpr CodableColor kWhite{1, 1, 1, 1};
constexpr CodableColor kNearBlack{0.1, 0.1, 0.1, 1};

// One built-in set: either the four vector kinds, or four symbol names.
struct BuiltInRow {
    std::string_view id;
    std::string_view name;
    std::array<std::string_view, 4> symbols;  // empty: the vector drawings
    CodableColor fill;
    CodableColor stroke;
    double strokeWidth;
};

constexpr std::array<std::string_view, 4> kVector{};

constexpr std::array<BuiltInRow, 13> kBuiltIns{{
    {"macClassic", "Classic Black", kVector, kBlack, kWhite, 0.12},
    {"macWhite", "Classic White", kVector, kWhite, kBlack, 0.12},
    {"neonGreen", "Neon Green", kVector, {0.2, 1.0, 0.4, 1}, kNearBlack, 0.12},
    {"neonBlue", "Neon Blue", kVector, {0.2, 0.6, 1.0, 1}, kNearBlack, 0.12},
    {"neonPink", "Neon Pink", kVector, {1.0, 0.3, 0.6, 1}, kNearBlack, 0.12},
    {"neonYellow", "Neon Yellow", kVector, {1.0, 0.92, 0.23, 1}, kNearBlack, 0.12},
    {"minimal", "Minimal", kVector, {0, 0, 0, 0}, kBlack, 0.06},
    {"bold", "Bold", kVector, kBlack, kWhite, 0.18},
    {"circle",
     "Circle",
     {"circle.fill", "circle.bottomhalf.filled", "circle.dashed", "circle.fill"},
     kBlack,
     kWhite,
     0.12},
    {"crosshair",
     "Crosshair",
     {"plus", "plus.circle", "plus.rectangle", "plus.circle.fill"},
     kBlack,
     kWhite,
     0.12},
    {"focus",
     "Focus",
     {"viewfinder", "viewfinder.circle", "viewfinder.rectangular", "viewfinder.circle.fill"},
     kBlack,
     kWhite,
     0.12},
    {"dot", "Dot", {"circle.fill", "circle.fill", "circle.fill", "circle.fill"}, kBlack, kWhite, 0.12},
    {"ring",
     "Ring",
     {"circle.circle", "circle.circle", "circle.circle", "circle.circle"},
     kBlack,
     kWhite,
     0.12},
}};

constexpr std::array<CursorVariantKind, 4> kVectorKinds{
    CursorVariantKind::vectorArrow, CursorVariantKind::vectorIBeam, CursorVariantKind::vectorHand,
    CursorVariantKind::vectorGrab};

CursorSet makeBuiltIn(const BuiltInRow& row) {
    auto variant = [&](std::size_t i) {
        CursorVariant v;
        v.fillColor = row.fill;
        v.strokeColor = row.stroke;
        v.strokeWidth = row.strokeWidth;
        if (row.symbols[i].empty()) {
            v.kind = kVectorKinds[i];
        } else {
            v.kind = CursorVariantKind::sfSymbol;
            v.sfSymbolName = std::string(row.symbols[i]);
        }
        return v;
    };
    return {std::string(row.id), std::string(row.name), variant(0), variant(1), variant(2), variant(3), true};
}

// Which stored variant a recorded shape uses; shapes without one are drawn as a symbol.
enum class Slot { pointer, iBeam, handHover, handClick, symbol };

struct ShapeRow {
    CursorShape shape;
    Slot slot;
    std::string_view symbol;
};

constexpr std::array<ShapeRow, 10> kShapes{{
    {CursorShape::arrow, Slot::pointer, {}},
    {CursorShape::unknown, Slot::pointer, {}},
    {CursorShape::pointingHand, Slot::handHover, {}},
    {CursorShape::iBeam, Slot::iBeam, {}},
    {CursorShape::openHand, Slot::handClick, {}},
    {CursorShape::closedHand, Slot::handClick, {}},
    {CursorShape::crosshair, Slot::symbol, "plus.circle"},
    {CursorShape::resizeLeftRight, Slot::symbol, "arrow.left.and.right"},
    {CursorShape::resizeUpDown, Slot::symbol, "arrow.up.and.down"},
    {CursorShape::operationNotAllowed, Slot::symbol, "nosign"},
}};

}  // namespace

const EnumTable<CursorVariantKind>& enumTable(CursorVariantKind) {
    static constexpr EnumTable<CursorVariantKind> table{"CursorVariantKind", kKinds};
    return table;
}

void encode(Json& out, const ImageBytes& value) { encodeValue(out, value.bytes()); }
void decode(const Json& in, ImageBytes& value) {
    Data bytes;
    decodeValue(in, bytes);
    value = ImageBytes(std::move(bytes));
}

void encode(Json& out, const CursorVariant& v) { encodeRecord(out, v, kVariantKeys); }
void decode(const Json& in, CursorVariant& v) { decodeRecord(in, v, DecoderKind::strict, kVariantKeys); }
void encode(Json& out, const CursorSet& s) { encodeRecord(out, s, kSetKeys); }
void decode(const Json& in, CursorSet& s) { decodeRecord(in, s, DecoderKind::strict, kSetKeys); }

std::span<const CursorSet> CursorSet::builtInSets() {
    static const std::vector<CursorSet> sets = [] {
        std::vector<CursorSet> out;
        out.reserve(kBuiltIns.size());
        for (const BuiltInRow& row : kBuiltIns) out.push_back(makeBuiltIn(row));
        return out;
    }();
    return sets;
}

const CursorSet& CursorSet::macClassic() { return builtInSets().front(); }

CursorVariant CursorSet::variant(CursorShape shape) const {
    const ShapeRow* found = &kShapes.front();  // a shape outside the table draws as the pointer
    for (const ShapeRow& row : kShapes) {
        if (row.shape == shape) {
            found = &row;
            break;
        }
    }
    switch (found->slot) {
        case Slot::pointer:
            return pointer;
        case Slot::iBeam:
            return iBeam;
        case Slot::handHover:
            return handHover;
        case Slot::handClick:
            return handClick;
        case Slot::symbol:
            break;
    }
    CursorVariant v;
    v.kind = CursorVariantKind::sfSymbol;
    v.fillColor = pointer.fillColor;
    v.strokeColor = pointer.strokeColor;
    v.strokeWidth = 0.12;
    v.sfSymbolName = std::string(found->symbol);
    return v;
}

}  // namespace zelvo
