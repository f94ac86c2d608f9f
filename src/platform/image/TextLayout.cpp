#include "platform/image/TextLayout.h"

#include "platform/image/Drawing.h"
#include "platform/image/ImageSurface.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <limits>

namespace zelvo {

namespace {

// The paint device whose resolution the layout measures with: the same 72 dpi as ImageSurface.
const QImage& measuringDevice() {
    thread_local const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(ImageSurface::kDotsPerMeter);
        image.setDotsPerMeterY(ImageSurface::kDotsPerMeter);
        return image;
    }();
    return device;
}

}  // namespace

TextLayout::TextLayout(const TextBlock& block, double wrapWidth) : alignment_(block.alignment) {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const TextRun& run : block.runs) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(text.size());
        range.length = static_cast<int>(run.text.size());
        range.format.setForeground(toQColor(run.color));
        formats.append(range);
        text += run.text;
    }
    // Line separators of the runs become Qt's own, so paragraphs break where the text says.
    text.replace(u'\n', QChar::LineSeparator);
    layout_ = std::make_unique<QTextLayout>(text, block.font, &measuringDevice());
    layout_->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout_->setTextOption(option);
    const bool wraps = wrapWidth > 0 && std::isfinite(wrapWidth);
    layout_->beginLayout();
    double y = 0;
    double widest = 0;
    for (;;) {
        QTextLine line = layout_->createLine();
        if (!line.isValid()) break;
        if (wraps) {
            line.setLineWidth(wrapWidth);
        } else {
            line.setNumColumns(std::numeric_limits<int>::max() / 2);
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout_->endLayout();
    size_ = {std::ceil(widest), std::ceil(y)};
}

TextLayout::~TextLayout() = default;

int TextLayout::lineCount() const { return layout_->lineCount(); }

void TextLayout::draw(QPainter& painter, const Rect& box) const {
    for (int i = 0; i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        const double free = box.width() - line.naturalTextWidth();
        double dx = 0;
        if (alignment_ == TextAlignment::Center) dx = free / 2;
        if (alignment_ == TextAlignment::Right) dx = free;
        line.draw(&painter, QPointF(box.x() + dx, box.y()));
    }
}

}  // namespace zelvo
