#include "transcription/views/CaptionPreviews.h"

#include <algorithm>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "editor/controls/AlphaColorWell.h"
#include "ui/Theme.h"

namespace zelvo {
namespace {

using CaptionStyle = TranscriptionStyle::CaptionStyle;

// A blurred copy of what `draw` paints, in one colour, for a drop shadow.
QImage shadowOf(QSize size, qreal ratio, double blur, const QColor& color, const std::function<void(QPainter&)>& draw) {
    QImage mask(size * ratio, QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), color);
    }
    // A box blur in three passes comes close to a Gaussian of the same radius.
    const int radius = std::max(1, static_cast<int>(blur * ratio / 2));
    for (int pass = 0; pass < 3; ++pass) {
        QImage out = mask;
        for (int y = 0; y < mask.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < mask.width(); ++x) {
                int a = 0, r = 0, g = 0, b = 0, n = 0;
                for (int k = std::max(0, x - radius); k <= std::min(mask.width() - 1, x + radius); ++k, ++n) {
                    a += qAlpha(in[k]), r += qRed(in[k]), g += qGreen(in[k]), b += qBlue(in[k]);
                }
                line[x] = qRgba(r / n, g / n, b / n, a / n);
            }
        }
        mask = out;
        for (int x = 0; x < mask.width(); ++x) {
            for (int y = 0; y < mask.height(); ++y) {
                int a = 0, r = 0, g = 0, bl = 0, n = 0;
                for (int k = std::max(0, y - radius); k <= std::min(mask.height() - 1, y + radius); ++k, ++n) {
                    const QRgb c = reinterpret_cast<const QRgb*>(mask.constScanLine(k))[x];
                    a += qAlpha(c), r += qRed(c), g += qGreen(c), bl += qBlue(c);
                }
                reinterpret_cast<QRgb*>(out.scanLine(y))[x] = qRgba(r / n, g / n, bl / n, a / n);
            }
        }
        mask = out;
    }
    return mask;
}

}  // namespace

CaptionSampleLook captionSampleLook(const TranscriptionStyle& style) {
    CaptionSampleLook look;
    look.fontPixels = std::clamp(std::isfinite(style.fontSize) ? style.fontSize * 0.5 : 0.0, 1.0, 20.0);
    look.hasBox = style.style == CaptionStyle::standard || style.style == CaptionStyle::pill ||
                  style.style == CaptionStyle::kinetic;
    look.boxRadius = style.style == CaptionStyle::pill ? 20 : 4;
    look.textColor = controls::toQColor(style.textColor);
    CodableColor box = style.backgroundColor;
    box.alpha = std::clamp(box.alpha * style.backgroundOpacity, 0.0, 1.0);
    look.boxColor = controls::toQColor(box);
    look.hasShadow = style.style == CaptionStyle::shadow;
    return look;
}

CaptionPreviewBadge::CaptionPreviewBadge(TranscriptionStyle style, QWidget* parent)
    : QWidget(parent), style_(std::move(style)) {
    setFixedHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CaptionPreviewBadge::setStyle(TranscriptionStyle style) {
    style_ = std::move(style);
    update();
}

void CaptionPreviewBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::surfaceElevated());
    p.drawRoundedRect(QRectF(rect()), 8, 8);

    const CaptionSampleLook look = captionSampleLook(style_);
    QFont font(QString::fromStdString(style_.fontName));
    font.setPixelSize(static_cast<int>(look.fontPixels));
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const QString text = QString::fromUtf8(kSampleText);
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const QRectF box(QPointF(width() / 2.0 - textSize.width() / 2 - 10, height() / 2.0 - textSize.height() / 2 - 6),
                     QSizeF(textSize.width() + 20, textSize.height() + 12));
    auto draw = [&](QPainter& painter) {
        if (look.hasBox) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(look.boxColor);
            const double radius = std::min(look.boxRadius, box.height() / 2);
            painter.drawRoundedRect(box, radius, radius);
        }
        painter.setFont(font);
        painter.setPen(look.textColor);
        painter.drawText(box, Qt::AlignCenter, text);
    };
    if (look.hasShadow) {
        const QImage shadow = shadowOf(size(), devicePixelRatioF(), 3, QColor(0, 0, 0, 153), draw);
        p.drawImage(QPointF(0, 2), shadow);
    }
    draw(p);
}

CaptionStylePreviewBadge::CaptionStylePreviewBadge(CaptionStyle captionStyle, QWidget* parent)
    : QWidget(parent), captionStyle_(captionStyle) {
    setFixedSize(44, 28);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CaptionStylePreviewBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::surfaceElevated());
    p.drawRoundedRect(QRectF(rect()), 5, 5);

    QFont small;
    small.setPixelSize(11);
    small.setBold(true);
    QFont large = small;
    large.setPixelSize(13);
    const QString text = QStringLiteral("Aa");
    const QFontMetricsF m(small);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QColor boxColor(0, 0, 0, 179);

    auto textRect = [&](double insetX, double insetY, double w) {
        const double h = m.height();
        return QRectF(centre.x() - w / 2 - insetX, centre.y() - h / 2 - insetY, w + 2 * insetX, h + 2 * insetY);
    };
    auto drawText = [&](QPainter& painter, const QRectF& r) {
        painter.setFont(small);
        painter.setPen(Qt::white);
        painter.drawText(r, Qt::AlignCenter, text);
    };
    switch (captionStyle_) {
        case CaptionStyle::standard:
        case CaptionStyle::pill: {
            const bool pill = captionStyle_ == CaptionStyle::pill;
            const QRectF r = textRect(pill ? 8 : 6, 3, m.horizontalAdvance(text));
            p.setBrush(boxColor);
            const double radius = pill ? r.height() / 2 : 4;
            p.drawRoundedRect(r, radius, radius);
            drawText(p, r);
            break;
        }
        case CaptionStyle::outline:
        case CaptionStyle::shadow: {
            const QRectF r = textRect(0, 0, m.horizontalAdvance(text));
            auto draw = [&](QPainter& painter) { drawText(painter, r); };
            if (captionStyle_ == CaptionStyle::outline) {
                const QImage dark = shadowOf(size(), devicePixelRatioF(), 1, Qt::black, draw);
                p.drawImage(QPointF(1, 1), dark);
                p.drawImage(QPointF(-1, -1), dark);
            } else {
                p.drawImage(QPointF(0, 2), shadowOf(size(), devicePixelRatioF(), 4, QColor(0, 0, 0, 204), draw));
            }
            draw(p);
            break;
        }
        case CaptionStyle::kinetic: {
            const QFontMetricsF ml(large);
            const double wA = ml.horizontalAdvance("A"), wa = m.horizontalAdvance("a");
            const QRectF r = textRect(6, 3, wA + 2 + wa);
            p.setBrush(boxColor);
            p.drawRoundedRect(r, 4, 4);
            const double left = r.left() + 6;
            p.setFont(large);
            p.setPen(QColor::fromRgbF(1.0f, 0.8f, 0.0f));
            p.drawText(QRectF(left, r.top(), wA, r.height()), Qt::AlignCenter, "A");
            p.setFont(small);
            p.setPen(Qt::white);
            p.drawText(QRectF(left + wA + 2, r.top(), wa, r.height()), Qt::AlignCenter, "a");
            break;
        }
    }
}

}  // namespace zelvo
