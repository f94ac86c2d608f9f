#include "compositor/CaptionRenderer.h"

#include "compositor/MemoCache.h"

#include "platform/image/Drawing.h"
#include "platform/image/Fonts.h"
#include "platform/image/ImageSurface.h"
#include "platform/image/TextLayout.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace zelvo {

namespace {

using Style = TranscriptionStyle::CaptionStyle;

// Exact, case-sensitive names; anything else is bold.
FontFaceWeight captionWeight(std::string_view name) {
    static constexpr std::pair<std::string_view, FontFaceWeight> kWeights[] = {
        {"Bold", FontFaceWeight::Bold},         {"Semibold", FontFaceWeight::Semibold},
        {"SemiBold", FontFaceWeight::Semibold}, {"Medium", FontFaceWeight::Medium},
        {"Light", FontFaceWeight::Light},       {"Regular", FontFaceWeight::Regular},
        {"Heavy", FontFaceWeight::Heavy},       {"Black", FontFaceWeight::Black},
    };
    for (const auto& [n, w] : kWeights)
        if (n == name) return w;
    return FontFaceWeight::Bold;
}

struct BoxStyle {
    Style style;
    double marginX;
    double marginY;
    bool hasBox;
    bool capsule;  // corner radius half the box height, else 8
};

constexpr BoxStyle kBoxStyles[] = {
    {Style::standard, 16, 10, true, false}, {Style::pill, 24, 12, true, true},
    {Style::outline, 16, 10, false, false}, {Style::shadow, 16, 10, false, false},
    {Style::kinetic, 16, 10, true, false},
};

const BoxStyle& boxStyle(Style style) {
    for (const auto& b : kBoxStyles)
        if (b.style == style) return b;
    return kBoxStyles[0];
}

TextAlignment alignmentOf(CaptionAlignment a) {
    if (a == CaptionAlignment::leading) return TextAlignment::Left;
    if (a == CaptionAlignment::trailing) return TextAlignment::Right;
    return TextAlignment::Center;
}

Color colorOf(const CodableColor& c) { return {c.red, c.green, c.blue, c.alpha}; }

// A count of words per chunk from a project file may be 0 or negative; one word is the least.
std::size_t wordsPerChunk(std::int64_t maxWords) {
    return static_cast<std::size_t>(std::max<std::int64_t>(maxWords, 1));
}

std::size_t currentWord(const TranscriptionSegment& segment, double t) {
    std::size_t cur = 0;
    for (std::size_t i = 0; i < segment.words.size(); ++i)
        if (segment.words[i].startTime <= t) cur = i;
    return cur;
}

// The text without box of the outline and shadow styles carries the shadows the editor draws, so
// that it stays readable on any background (`pointScale` turns canvas points into pixels).
Image shadowedText(const Image& text, Style style, double pointScale) {
    if (style == Style::shadow)
        return withShadow(text, {Color::black().withAlpha(0.85), 6 * pointScale, {0, 3 * pointScale}});
    if (style != Style::outline) return text;
    Image outline;
    for (const Point d : {Point{1, 1}, Point{-1, -1}, Point{1, -1}, Point{-1, 1}})
        outline =
            shadowOf(text, {Color::black().withAlpha(0.9), pointScale, {d.x * pointScale, d.y * pointScale}})
                .composited(outline);
    return text.composited(outline);
}

struct CaptionBox {
    Image image;  // may reach beyond the box with the text's shadows
    Size box;
};

// The caption box of `runs` (word and colour, premultiplied) at the origin.
CaptionBox drawCaption(const TranscriptionStyle& style,
                       const std::vector<std::pair<std::string, std::uint32_t>>& runs, double W, double H) {
    TextBlock block;
    block.font = systemFont(H * style.fontSize / 1080, captionWeight(style.fontWeight));
    block.alignment = alignmentOf(style.alignment);
    const Color text = colorOf(style.textColor);
    const bool words = style.isKaraokeEnabled && runs.size() >= 1;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (words && i > 0) block.runs.push_back({QStringLiteral(" "), text});
        block.runs.push_back(
            {QString::fromStdString(runs[i].first), Color::fromPremultipliedArgb(runs[i].second)});
    }
    const TextLayout layout(block, W * style.maxWidth);
    const double tw = layout.size().width, th = layout.size().height;
    const BoxStyle& box = boxStyle(style.style);
    const double bw = std::ceil(2 * box.marginX + tw), bh = std::ceil(2 * box.marginY + th);
    if (!(bw > 0) || !(bh > 0)) return {};
    ImageSurface surface(static_cast<int>(bw), static_cast<int>(bh));
    if (surface.isNull()) return {};
    {
        QPainter p(&surface.qimage());
        surface.preparePainter(p);
        if (box.hasBox) {
            const double radius = box.capsule ? bh / 2 : 8;
            p.fillPath(roundedRectPath({0, 0, bw, bh}, radius),
                       toQColor(colorOf(style.backgroundColor).withAlpha(style.backgroundOpacity)));
        }
        // The text frame reaches 4 pixels above the top margin, as the typesetter's frame does.
        const double frameBottom = std::max(bh - box.marginY - th, 0.0);
        layout.draw(p, {box.marginX, bh - frameBottom - th - 4, tw, th + 4});
    }
    return {shadowedText(surface.finish(), style.style, H / 1080).rendered(), {bw, bh}};
}

}  // namespace

const TranscriptionSegment* activeCaptionSegment(std::span<const TranscriptionSegment> segments, double t) {
    for (const auto& s : segments)
        if (s.startTime <= t && t < s.startTime + s.duration) return &s;
    return nullptr;
}

TranscriptionSegment limitedSegment(const TranscriptionSegment& segment, std::int64_t maxWords, double t) {
    const std::size_t n = wordsPerChunk(maxWords);
    if (segment.words.empty() || n >= segment.words.size()) return segment;
    const std::size_t first = currentWord(segment, t) / n * n;
    const std::size_t end = std::min(first + n, segment.words.size());
    TranscriptionSegment chunk = segment;
    chunk.words.assign(segment.words.begin() + std::ptrdiff_t(first),
                       segment.words.begin() + std::ptrdiff_t(end));
    chunk.text.clear();
    for (const auto& w : chunk.words) {
        if (!chunk.text.empty()) chunk.text += ' ';
        chunk.text += w.word;
    }
    return chunk;
}

ChunkTransition chunkTransition(const TranscriptionSegment& segment, std::int64_t maxWords, double t) {
    const std::size_t n = wordsPerChunk(maxWords);
    if (segment.words.empty() || n >= segment.words.size()) return {};
    const std::size_t q = currentWord(segment, t) / n;
    const std::size_t first = q * n;
    if (first >= segment.words.size()) return {};
    const double dt = t - segment.words[first].startTime;
    if (q >= 1 && dt < 0.3) {
        const double p = dt / 0.3;
        return {p, (1 - p) * 20};
    }
    return {};
}

Image renderCaption(std::span<const TranscriptionSegment> segments, double t, Size size) {
    const TranscriptionSegment* seg = activeCaptionSegment(segments, t);
    if (!seg) return {};
    const TranscriptionStyle& style = seg->style;
    const double W = size.width, H = size.height;
    const TranscriptionSegment chunk = limitedSegment(*seg, style.maxWordsPerLine, t);

    // The words and their colours at this time; the drawing depends on nothing else, so a caption
    // is drawn once per change of chunk or karaoke colour and reused in between.
    struct Key {
        TranscriptionStyle style;
        std::vector<std::pair<std::string, std::uint32_t>> runs;
        double W, H;
        bool operator==(const Key&) const = default;
    };
    Key key{style, {}, W, H};
    const Color text = colorOf(style.textColor), highlight = colorOf(style.highlightColor);
    if (style.isKaraokeEnabled && !chunk.words.empty()) {
        for (const auto& w : chunk.words) {
            Color c = text;
            if (style.karaokeMode == TranscriptionStyle::KaraokeMode::progressive) {
                if (t >= w.startTime) c = highlight;
            } else if (w.startTime <= t && t < w.startTime + w.duration) {
                c = highlight;
            } else if (t >= w.startTime + w.duration) {
                c = text.withAlpha(0.65);
            }
            key.runs.push_back({w.word, c.premultipliedArgb()});
        }
    } else {
        key.runs.push_back({chunk.text, text.premultipliedArgb()});
    }
    static MemoCache<Key, CaptionBox> captions;
    const CaptionBox drawn = captions.get(key, [&] { return drawCaption(key.style, key.runs, W, H); });
    Image caption = drawn.image;
    if (caption.isEmpty()) return {};
    const double bw = drawn.box.width, bh = drawn.box.height;
    const ChunkTransition fade = chunkTransition(*seg, style.maxWordsPerLine, t);
    if (fade.opacity < 1) caption = caption.withOpacity(std::max(fade.opacity, 0.0));
    return caption.translated(W * style.position.x - bw / 2, H * style.position.y - bh / 2 - fade.yOffset);
}

}  // namespace zelvo
