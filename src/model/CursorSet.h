#pragma once
// Cursor sets: named groups of four cursor drawings, thirteen of them built in. Plain values; the
// editor changes them on the main thread, the compositor reads its own copies on any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/CodableColor.h"
#include "model/CursorEvent.h"

namespace zelvo {

enum class CursorVariantKind { vectorArrow, vectorIBeam, vectorHand, vectorGrab, sfSymbol, custom };

// Raw values are the case names.
const EnumTable<CursorVariantKind>& enumTable(CursorVariantKind);

// An encoded picture whose bytes every copy shares: cursor settings are copied on each slider tick
// and into each undo step, so a copy costs a pointer. Equal when the bytes are.
class ImageBytes {
public:
    ImageBytes() : bytes_(std::make_shared<const Data>()) {}
    ImageBytes(Data bytes) : bytes_(std::make_shared<const Data>(std::move(bytes))) {}  // NOLINT: a value
    const Data& bytes() const { return *bytes_; }
    std::size_t size() const { return bytes_->size(); }
    // Copies of one value share this; the same identity means the same bytes.
    const void* identity() const { return bytes_.get(); }
    bool operator==(const ImageBytes& other) const {
        return bytes_ == other.bytes_ || *bytes_ == *other.bytes_;
    }
    bool operator==(const Data& other) const { return *bytes_ == other; }

private:
    std::shared_ptr<const Data> bytes_;
};

// Base64, as Data is.
void encode(Json& out, const ImageBytes& value);
void decode(const Json& in, ImageBytes& value);

struct CursorVariant {
    CursorVariantKind kind = CursorVariantKind::vectorArrow;
    CodableColor fillColor;
    CodableColor strokeColor;
    double strokeWidth = 0;                   // outline width as a fraction of the drawn cursor's size
    std::optional<std::string> sfSymbolName;  // for `sfSymbol`
    std::optional<ImageBytes> customImageData;  // encoded image, for `custom`

    bool operator==(const CursorVariant&) const = default;
};

struct CursorSet {
    std::string id;
    std::string name;
    CursorVariant pointer;
    CursorVariant iBeam;
    CursorVariant handHover;
    CursorVariant handClick;
    bool isBuiltIn = false;

    // The drawing for a recorded cursor shape; shapes without a variant of their own get a symbol
    // drawing in the pointer's colours.
    CursorVariant variant(CursorShape shape) const;

    // The thirteen built-in sets, in menu order; "macClassic" first.
    static std::span<const CursorSet> builtInSets();
    static const CursorSet& macClassic();

    bool operator==(const CursorSet&) const = default;
};

// Both strict: every key is required except "sfSymbolName" and "customImageData".
void encode(Json& out, const CursorVariant& value);
void decode(const Json& in, CursorVariant& value);
void encode(Json& out, const CursorSet& value);
void decode(const Json& in, CursorSet& value);

}  // namespace zelvo
