#include "model/TranscriptionStyle.h"

namespace zelvo {
namespace {

using CaptionStyle = TranscriptionStyle::CaptionStyle;
using KaraokeMode = TranscriptionStyle::KaraokeMode;

constexpr EnumCase<CaptionAlignment> kAlignments[] = {
    {CaptionAlignment::leading, "Left"},
    {CaptionAlignment::center, "Center"},
    {CaptionAlignment::trailing, "Right"},
};

constexpr EnumCase<CaptionStyle> kCaptionStyles[] = {
    {CaptionStyle::standard, "Standard"}, {CaptionStyle::pill, "Pill"},
    {CaptionStyle::outline, "Outline"},   {CaptionStyle::shadow, "Shadow"},
    {CaptionStyle::kinetic, "Kinetic"},
};

constexpr EnumCase<KaraokeMode> kKaraokeModes[] = {
    {KaraokeMode::singleWord, "Word"},
    {KaraokeMode::progressive, "Fill"},
};

constexpr auto kStyleKeys = [](auto& io, auto& s) {
    io("fontName", s.fontName);
    io("fontSize", s.fontSize);
    io("fontWeight", s.fontWeight);
    io("textColor", s.textColor);
    io("highlightColor", s.highlightColor);
    io("backgroundColor", s.backgroundColor);
    io("backgroundOpacity", s.backgroundOpacity);
    io("position", s.position);
    io("maxWidth", s.maxWidth);
    io("maxWordsPerLine", s.maxWordsPerLine);
    io("alignment", s.alignment);
    io("style", s.style);
    io("isKaraokeEnabled", s.isKaraokeEnabled);
    io("karaokeMode", s.karaokeMode);
};

}  // namespace

const EnumTable<CaptionAlignment>& enumTable(CaptionAlignment) {
    static constexpr EnumTable<CaptionAlignment> table{"CaptionAlignment", kAlignments};
    return table;
}
const EnumTable<CaptionStyle>& enumTable(CaptionStyle) {
    static constexpr EnumTable<CaptionStyle> table{"CaptionStyle", kCaptionStyles};
    return table;
}
const EnumTable<KaraokeMode>& enumTable(KaraokeMode) {
    static constexpr EnumTable<KaraokeMode> table{"KaraokeMode", kKaraokeModes};
    return table;
}

void encode(Json& out, const TranscriptionStyle& s) { encodeRecord(out, s, kStyleKeys); }
void decode(const Json& in, TranscriptionStyle& s) { decodeRecord(in, s, DecoderKind::strict, kStyleKeys); }

}  // namespace zelvo
