#pragma once
// The look of a caption. Plain value; every segment carries its own copy.

#include <cstdint>
#include <string>

#include "model/CodableColor.h"
#include "platform/core/Geometry.h"

namespace zelvo {

// Also aligns the opening slide's text.
enum class CaptionAlignment { leading, center, trailing };

struct TranscriptionStyle {
    enum class CaptionStyle { standard, pill, outline, shadow, kinetic };
    // `singleWord` highlights the spoken word only, `progressive` every word up to it.
    enum class KaraokeMode { singleWord, progressive };

    std::string fontName = "SF Pro Display";
    double fontSize = 32;  // points at a frame height of 1080
    std::string fontWeight = "Bold";
    CodableColor textColor{1, 1, 1, 1};
    CodableColor highlightColor{1, 0.8, 0, 1};
    CodableColor backgroundColor{0, 0, 0, 1};
    double backgroundOpacity = 0.6;
    Point position{0.5, 0.85};  // caption centre, normalised, top-left origin
    double maxWidth = 0.75;     // fraction of the frame width
    std::int64_t maxWordsPerLine = 8;
    CaptionAlignment alignment = CaptionAlignment::center;
    CaptionStyle style = CaptionStyle::standard;
    bool isKaraokeEnabled = true;
    KaraokeMode karaokeMode = KaraokeMode::singleWord;

    bool operator==(const TranscriptionStyle&) const = default;
};

const EnumTable<CaptionAlignment>& enumTable(CaptionAlignment);  // "Left", "Center", "Right"
const EnumTable<TranscriptionStyle::CaptionStyle>& enumTable(TranscriptionStyle::CaptionStyle);
const EnumTable<TranscriptionStyle::KaraokeMode>& enumTable(
    TranscriptionStyle::KaraokeMode);  // "Word", "Fill"

// Strict: every key is required; the defaults apply only to a newly made style.
void encode(Json& out, const TranscriptionStyle& value);
void decode(const Json& in, TranscriptionStyle& value);

}  // namespace zelvo
