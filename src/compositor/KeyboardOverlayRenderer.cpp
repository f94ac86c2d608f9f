#include "compositor/KeyboardOverlayRenderer.h"

#include "compositor/MemoCache.h"

#include "model/KeyNames.h"

#include "platform/image/Drawing.h"
#include "platform/image/Fonts.h"
#include "platform/image/ImageSurface.h"
#include "platform/image/TextLayout.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

using OverlayStyle = KeyboardOverlaySettings::OverlayStyle;
using OverlayPosition = KeyboardOverlaySettings::OverlayPosition;

struct TokenStyle {
    OverlayStyle style;
    double marginX;
    double marginY;
};

constexpr TokenStyle kTokenStyles[] = {
    {OverlayStyle::floating, 10, 6},
    {OverlayStyle::pill, 12, 6},
    {OverlayStyle::minimal, 2, 2},
};

const TokenStyle& tokenStyle(OverlayStyle style) {
    for (const auto& s : kTokenStyles)
        if (s.style == style) return s;
    return kTokenStyles[0];
}

bool isVisible(const KeyEvent& e, const KeyboardOverlaySettings& s) {
    if (e.isModifier) return s.showModifierKeys && (!e.isShortcut || s.showShortcuts);
    if (e.isShortcut) return s.showShortcuts;
    return s.showRegularKeys;
}

Color colorOf(const CodableColor& c) { return {c.red, c.green, c.blue, c.alpha}; }

Image drawTokenPicture(const KeyToken& token, const KeyboardOverlaySettings& settings, double H) {
    const double size = H * settings.fontSize / 1080;
    TextBlock block;
    block.font = token.isShortcut ? monospacedSystemFont(size * 0.85, FontFaceWeight::Semibold)
                                  : systemFont(size, FontFaceWeight::Medium);
    block.runs.push_back({QString::fromStdString(token.text), colorOf(settings.textColor)});
    const TextLayout layout(block, 0);
    const TokenStyle& style = tokenStyle(settings.style);
    const double bw = std::ceil(layout.size().width + 2 * style.marginX);
    const double bh = std::ceil(layout.size().height + 2 * style.marginY);
    if (!(bw > 0) || !(bh > 0)) return {};
    ImageSurface surface(static_cast<int>(bw), static_cast<int>(bh));
    if (surface.isNull()) return {};
    QPainter p(&surface.qimage());
    surface.preparePainter(p);
    const QColor background = toQColor(colorOf(settings.backgroundColor));
    if (settings.style == OverlayStyle::floating) {
        p.fillPath(roundedRectPath({0, 0, bw, bh}, 8), background);
        p.setPen(QPen(toQColor(Color::white().withAlpha(0.15)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedRectPath({0.5, 0.5, bw - 1, bh - 1}, 8));
    } else if (settings.style == OverlayStyle::pill) {
        p.fillPath(roundedRectPath({0, 0, bw, bh}, bh / 2), background);
    }
    const Rect textBox{style.marginX, style.marginY, layout.size().width, layout.size().height};
    if (settings.style != OverlayStyle::minimal) {
        layout.draw(p, textBox);
        p.end();
        return surface.finish();
    }
    p.end();
    // The minimal style has no background; its text casts a shadow instead.
    Image frame = surface.finish();
    ImageSurface textSurface(static_cast<int>(bw), static_cast<int>(bh));
    if (textSurface.isNull()) return frame;
    QPainter tp(&textSurface.qimage());
    textSurface.preparePainter(tp);
    layout.draw(tp, textBox);
    tp.end();
    return withShadow(textSurface.finish(), {Color::black().withAlpha(0.8), 3, {0, 1}})
        .cropped({0, 0, bw, bh});
}

// A token's picture depends on its text and the look alone; typed words repeat on many frames.
Image drawToken(const KeyToken& token, const KeyboardOverlaySettings& settings, double H) {
    struct Key {
        std::string text;
        bool isShortcut;
        KeyboardOverlaySettings settings;
        double H;
        bool operator==(const Key&) const = default;
    };
    static MemoCache<Key, Image, 16> tokens;
    KeyboardOverlaySettings look = settings;
    look.opacity = 1;  // applied per frame
    look.displayDuration = 0;
    return tokens.get({token.text, token.isShortcut, look, H},
                      [&] { return drawTokenPicture(token, settings, H); });
}

}  // namespace

std::vector<KeyToken> keyboardTokens(std::span<const KeyEvent> events,
                                     const KeyboardOverlaySettings& settings, double t) {
    const double d = settings.displayDuration;
    std::vector<const KeyEvent*> visible;
    for (const auto& e : events)
        if (0 <= t - e.timestamp && t - e.timestamp < d && isVisible(e, settings)) visible.push_back(&e);

    std::vector<KeyToken> tokens;
    QString word;
    double wordStart = 0;
    const auto flush = [&] {
        if (word.isEmpty()) return;
        tokens.push_back({word.toStdString(), wordStart, false});
        word.clear();
    };
    for (const KeyEvent* e : visible) {
        // Older recordings stored the other system's glyphs; they show by the names new ones store.
        const std::string text = keyDisplayName(e->characters);
        if (e->isModifier) {
            // A modifier pressed just before another key is part of that combination.
            const bool combined = std::any_of(visible.begin(), visible.end(), [&](const KeyEvent* o) {
                const double later = o->timestamp - e->timestamp;
                return !o->isModifier && later > 0 && later < 0.15;
            });
            if (combined) continue;
            flush();
            tokens.push_back({text, e->timestamp, false});
        } else if (e->isShortcut) {
            flush();
            tokens.push_back({text, e->timestamp, true});
        } else if (text == kSpaceKeyName || text == kEnterKeyName || text == kTabKeyName) {
            flush();
        } else if (text == kBackspaceKeyName) {
            if (!word.isEmpty()) {
                // One character, not one UTF-16 unit.
                const qsizetype cut = word.size() >= 2 && word.back().isLowSurrogate() ? 2 : 1;
                word.chop(cut);
            }
        } else if (text == kEscapeKeyName) {
            // A key of its own, never a letter of the word being typed.
            flush();
            tokens.push_back({text, e->timestamp, false});
        } else {
            if (word.isEmpty()) wordStart = e->timestamp;
            word += QString::fromStdString(text).toLower();
        }
    }
    flush();
    if (tokens.size() > 4) tokens.erase(tokens.begin(), tokens.end() - 4);
    return tokens;
}

Image renderKeyRow(std::span<const KeyToken> tokens, const KeyboardOverlaySettings& settings, double H,
                   const std::function<double(const KeyToken&)>& opacity) {
    std::vector<Image> images;
    double maxH = 0;
    for (const auto& token : tokens) {
        Image image = drawToken(token, settings, H);
        if (image.isEmpty()) continue;
        if (opacity) {
            const double alpha = opacity(token);
            if (alpha < 1) image = image.withOpacity(alpha);
        }
        maxH = std::max(maxH, image.extent().height());
        images.push_back(std::move(image));
    }
    Image row;
    double x = 0;
    for (const Image& image : images) {
        const Rect e = image.extent();
        row = image.translated(x, maxH - e.height()).composited(row);
        x += e.width() + 6;
    }
    return row;
}

Image renderKeyboardOverlay(std::span<const KeyEvent> events, const KeyboardOverlaySettings& settings,
                            bool hasCaptions, double t, Size size) {
    if (!settings.isEnabled || events.empty()) return {};
    const double W = size.width, H = size.height, D = settings.displayDuration;
    const std::vector<KeyToken> tokens = keyboardTokens(events, settings, t);
    if (tokens.empty()) return {};
    const Image row = renderKeyRow(tokens, settings, H, [&](const KeyToken& token) {
        return std::max(settings.opacity * (1 - 0.6 * (t - token.time) / D), 0.0);
    });
    if (row.isEmpty()) return {};
    const double total = row.extent().width(), maxH = row.extent().height();

    // The row's lower edge, measured from the frame's bottom; offsets are pixels, not scaled.
    double x = W / 2 - total / 2;
    double bottom = hasCaptions ? 70 : 20;
    switch (settings.position) {
        case OverlayPosition::bottomCenter:
            break;
        case OverlayPosition::bottomLeft:
            x = 20;
            break;
        case OverlayPosition::bottomRight:
            x = W - 20 - total;
            break;
        case OverlayPosition::topCenter:
            bottom = H - 20 - maxH;
            break;
    }
    return row.translated(x, H - bottom - maxH);
}

}  // namespace zelvo
