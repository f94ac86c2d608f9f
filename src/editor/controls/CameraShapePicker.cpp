#include "editor/controls/CameraShapePicker.h"

#include "compositor/MaskShapes.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/Popover.h"
#include "model/CameraShapeOptions.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>

#include <cmath>

namespace zelvo::controls {
namespace {

using Kind = MaskShape::Kind;

constexpr int kVerticalPadding = 8;
constexpr int kGlyphRow = 18;  // the line of the 15-point symbol font
constexpr int kItemSpacing = 4;
constexpr double kSymbolPoints = 15;
constexpr double kLabelPoints = 9;
constexpr double kTileRadius = 7;

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

std::optional<QPainterPath> cameraShapeGlyph(const MaskShape& shape) {
    switch (shape.kind) {
        case Kind::none:
        case Kind::rectangle:
        case Kind::roundedRectangle:
        case Kind::squiggle:
        case Kind::image:
            return std::nullopt;
        case Kind::circle:
        case Kind::triangle:
        case Kind::star:
        case Kind::octagon:
        case Kind::heptagon:
        case Kind::nonagon:
        case Kind::decagon:
        case Kind::parallelogram:
        case Kind::kite:
        case Kind::rhombus:
        case Kind::tarnBlob1:
        case Kind::tarnBlob2:
        case Kind::tarnBlob3:
            break;
    }
    constexpr double side = CameraShapeButton::kGlyphSide;
    return maskShapePath(shape, side, side, 0);
}

CameraShapeButton::CameraShapeButton(QString label, QString symbol, std::optional<MaskShape> silhouette,
                                     QWidget* parent)
    : HoverButton(parent), symbol_(std::move(symbol)) {
    setText(label);
    setFont(systemFont(kLabelPoints));
    if (silhouette) glyph_ = cameraShapeGlyph(*silhouette);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CameraShapeButton::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QColor CameraShapeButton::glyphColor() const {
    if (selected_) return palette().color(QPalette::Highlight);
    return isHovered() ? QColor(Qt::white) : Theme::textSecondary();
}

QColor CameraShapeButton::fillColor() const {
    if (selected_) return withAlpha(palette().color(QPalette::Highlight), 0.15);
    return isHovered() ? withAlpha(Qt::white, 0.10) : Theme::surfaceTertiary();
}

QSize CameraShapeButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 12,
            2 * kVerticalPadding + kGlyphRow + kItemSpacing + metrics.height()};
}

QSize CameraShapeButton::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 4, sizeHint().height()};
}

void CameraShapeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRectPath(Rect(0, 0, width(), height()), kTileRadius), fillColor());
    const QColor ink = glyphColor();
    const QRectF glyphRow(0, kVerticalPadding, width(), kGlyphRow);
    if (glyph_) {
        const QPointF origin = glyphRow.center() - QPointF(kGlyphSide, kGlyphSide) / 2;
        painter.fillPath(glyph_->translated(origin), ink);
    } else {
        const QPixmap icon = uiSymbolPixmap(symbol_, kSymbolPoints, ink, devicePixelRatioF());
        const QSizeF logical = icon.deviceIndependentSize();
        painter.drawPixmap(glyphRow.center() - QPointF(logical.width(), logical.height()) / 2, icon);
    }
    painter.setPen(ink);
    painter.setFont(font());
    const QRectF labelRow(0, glyphRow.bottom() + kItemSpacing, width(), QFontMetrics(font()).height());
    painter.drawText(labelRow, Qt::AlignHCenter | Qt::AlignTop, text());
}

CameraMoreShapesButton::CameraMoreShapesButton(QWidget* parent)
    : HoverButton(parent), popover_(new Popover(this)) {
    setText(QStringLiteral("More"));
    setFont(captionFont());
    auto* content = new QWidget;
    content->setFixedWidth(kPopoverWidth);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const std::vector<CameraShapeOption>& options = cameraMoreShapes();
    for (int i = 0; i < int(options.size()); ++i) {
        const CameraShapeOption& option = options[std::size_t(i)];
        auto* tile = new CameraShapeButton(fromView(option.label), fromView(option.icon), option.mask, content);
        connect(tile, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        grid->addWidget(tile, i / kColumns, i % kColumns);
        tiles_.push_back(tile);
    }
    for (int column = 0; column < kColumns; ++column) grid->setColumnStretch(column, 1);
    popover_->setContent(content);
    connect(this, &QAbstractButton::clicked, this, [this] {
        popover_->showAnchored();
        emit opened();
    });
}

void CameraMoreShapesButton::setSelectedShape(std::optional<MaskShape> shape) {
    const std::vector<CameraShapeOption>& options = cameraMoreShapes();
    for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->setSelected(shape && *shape == options[i].mask);
}

void CameraMoreShapesButton::choose(int index) {
    // The host may rebuild its panel, and this button with it, while it handles the choice.
    const QPointer<CameraMoreShapesButton> alive(this);
    emit optionChosen(index);
    if (alive) popover_->close();
}

QSize CameraMoreShapesButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {1 + kItemSpacing + metrics.horizontalAdvance(text()) + 2, std::max(14, metrics.height())};
}

void CameraMoreShapesButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double middle = height() / 2.0;
    painter.fillRect(QRectF(0, middle - 7, 1, 14), withAlpha(Theme::textSecondary(), 0.4));
    painter.setPen(isHovered() ? QColor(Qt::white) : palette().color(QPalette::Highlight));
    painter.setFont(font());
    painter.drawText(QRectF(1 + kItemSpacing, 0, width() - 1 - kItemSpacing, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace zelvo::controls
