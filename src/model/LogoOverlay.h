#pragma once
// A brand logo in one corner of every frame, and the dark, light and colour versions of a brand's
// logo. Plain values; the editor changes them on the main thread, the compositor reads copies.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/Coding.h"
#include "platform/core/Geometry.h"
#include "platform/core/Uuid.h"

namespace zelvo {

enum class LogoPosition { topLeft, topRight, bottomLeft, bottomRight };

// Raw values are the case names.
const EnumTable<LogoPosition>& enumTable(LogoPosition);

// The logo's centre as fractions of the canvas width and height, from the top-left corner.
Point logoCentreFraction(LogoPosition position);

struct LogoVariantSet {
    Uuid id = Uuid::random();
    std::string name;
    std::optional<Data> darkImageData;   // for light backgrounds
    std::optional<Data> lightImageData;  // for dark backgrounds
    std::optional<Data> colorImageData;
    bool isBundled = false;

    bool operator==(const LogoVariantSet&) const = default;
};

struct LogoOverlay {
    Uuid id = Uuid::random();
    std::optional<std::filesystem::path> imageURL;  // where the picture came from; never drawn
    std::optional<Data> imageData;        // the picture that is drawn
    LogoPosition preset = LogoPosition::topRight;
    double size = 0.08;  // side of the logo's square box, as a fraction of the canvas width
    double opacity = 1;
    std::optional<Uuid> activeSetID;
    bool autoSwitch = true;

    // The set in use: only while `autoSwitch` is on, and only when `activeSetID` names one of `sets`.
    const LogoVariantSet* activeSet(std::span<const LogoVariantSet> sets) const;

    // The picture the export draws: the active set's dark picture on a bright background (mean
    // luminance above 0.5) or its light one otherwise, else `imageData`; null for no logo. The
    // luminance is measured only when the active set has a dark or a light picture.
    const Data* pictureToDraw(std::span<const LogoVariantSet> sets,
                              const std::function<double()>& backgroundLuminance) const;

    bool operator==(const LogoOverlay&) const = default;
};

// Both strict: the keys of the non-optional fields are required.
void encode(Json& out, const LogoVariantSet& value);
void decode(const Json& in, LogoVariantSet& value);
void encode(Json& out, const LogoOverlay& value);
void decode(const Json& in, LogoOverlay& value);

}  // namespace zelvo
