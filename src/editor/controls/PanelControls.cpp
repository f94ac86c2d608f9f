#include "editor/controls/PanelControls.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelWheel.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <algorithm>
#include <cmath>

namespace zelvo::controls {

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QString symbolGlyph(std::string_view name) {
    static constexpr std::pair<std::string_view, const char*> kGlyphs[]{
        {"wand.and.stars", "\u2726"},
        {"arrow.triangle.2.circlepath", "\u27F3"},
        {"waveform.path.ecg", "\u223F"},
        {"doc.on.doc", "\u2750"},
        {"pencil", "\u270E"},
        {"pencil.circle.fill", "\u270E"},
        {"mic.badge.plus", "+"},
        {"captions.bubble", "\u2637"},
        {"chevron.up.chevron.down", "\u21C5"},
    };
    for (const auto& [key, glyph] : kGlyphs)
        if (key == name) return QString::fromUtf8(glyph);
    return {};
}

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(captionFont());
    setTextColor(label, Theme::textSecondary());
    return label;
}

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    QColor color = Theme::textSecondary();
    color.setAlphaF(0.3f);
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    return line;
}

ColorWell::ColorWell(const QColor& color, QWidget* parent) : QAbstractButton(parent), color_(color) {
    setCursor(Qt::PointingHandCursor);
    chooser_ = [](const QColor& current, QWidget* owner) { return QColorDialog::getColor(current, owner); };
    connect(this, &QAbstractButton::clicked, this, [this] {
        const QColor chosen = chooser_(color_, this);
        if (!chosen.isValid()) return;
        setColor(chosen);
        emit colorChosen(chosen);
    });
}

void ColorWell::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ColorWell::setChooser(std::function<QColor(const QColor&, QWidget*)> chooser) {
    chooser_ = std::move(chooser);
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.setBrush(color_);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

ChipButton::ChipButton(const QString& text, QWidget* parent) : HoverButton(parent) {
    setText(text);
    setFont(systemFont(11, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
}

QSize ChipButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int icon = symbol_.isEmpty() ? 0 : 18;
    return {metrics.horizontalAdvance(text()) + 28 + icon, metrics.height() + 14};
}

void ChipButton::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void ChipButton::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    update();
}

void ChipButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    updateGeometry();
    update();
}

void ChipButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(dimmed_ ? 0.4 : 1.0);
    const auto white = [](double alpha) {
        QColor c = Qt::white;
        c.setAlphaF(alpha);
        return c;
    };
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(white(selected_ ? 0.22 : (isHovered() ? 0.16 : 0.08)), 1));
    painter.setBrush(selected_ ? white(0.16) : QColor(Qt::transparent));
    painter.drawRoundedRect(box, 8, 8);
    const QColor text = white(selected_ ? 1.0 : 0.45);
    QRect content = rect();
    if (!symbol_.isEmpty()) {
        const QFontMetrics metrics(font());
        const int width = metrics.horizontalAdvance(this->text()) + 18;
        const int x = (rect().width() - width) / 2;
        const QPixmap icon = uiSymbolPixmap(symbol_, 12, text, devicePixelRatioF());
        const QSizeF logical = icon.deviceIndependentSize();
        painter.drawPixmap(QPointF(x - 2, (height() - logical.height()) / 2), icon);
        content = QRect(x + 18, 0, width - 18, height());
    }
    painter.setPen(text);
    painter.setFont(font());
    painter.drawText(content, Qt::AlignCenter, this->text());
}

SegmentedPicker::SegmentedPicker(const QStringList& titles, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group_->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto* segment = new QPushButton(titles[i], this);
        segment->setCheckable(true);
        segment->setFont(systemFont(11, QFont::Medium));
        segment->setCursor(Qt::PointingHandCursor);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group_->addButton(segment, i);
        layout->addWidget(segment);
    }
    setTint(QColor());
    setCurrentIndex(0);
    connect(group_, &QButtonGroup::idClicked, this, [this](int index) {
        if (index == current_) return;
        current_ = index;
        emit currentIndexChanged(index);
    });
}

void SegmentedPicker::setCurrentIndex(int index) {
    if (QAbstractButton* button = group_->button(index)) {
        current_ = index;
        button->setChecked(true);
    }
}

QAbstractButton* SegmentedPicker::segment(int index) const { return group_->button(index); }

int SegmentedPicker::count() const { return static_cast<int>(group_->buttons().size()); }

void SegmentedPicker::setTint(const QColor& tint) {
    tint_ = tint.isValid() ? tint : Theme::brandPrimary();
    const QColor idle = Theme::surfaceElevated();
    setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; padding: 3px 8px; }"
                                 "QPushButton:first-child { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }"
                                 "QPushButton:last-child { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"
                                 "QPushButton:checked { color: black; background: %4; border-color: %4; }")
                      .arg(Theme::textPrimary().name(), idle.name(), Theme::surfaceTertiary().name(),
                           tint_.name()));
}

}  // namespace zelvo::controls
