#include "editor/touch/TouchButtons.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace zelvo::touch {
namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// `text` in `font` shrunk towards `minScale` until it fits `width`; elided past that.
QString fitted(const QString& text, QFont& font, double minScale, int width) {
    const QFontMetricsF metrics(font);
    const double natural = metrics.horizontalAdvance(text);
    if (natural <= width || natural <= 0) return text;
    const double scale = std::max(minScale, width / natural);
    font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

}  // namespace

SymbolButton::SymbolButton(const QString& symbol, const QString& title, const SymbolButtonLook& look, QWidget* parent)
    : HoverButton(parent), symbol_(symbol), look_(look) {
    setText(title);
    setFont(look.titleFont);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    setToolTip(look.arrangement == SymbolButtonLook::Arrangement::alone ? title : QString());
    setSizePolicy(look.arrangement == SymbolButtonLook::Arrangement::alone ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                  QSizePolicy::Fixed);
}

void SymbolButton::setCurrent(bool current) {
    if (current_ == current) return;
    current_ = current;
    update();
}

QSize SymbolButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins& m = look_.padding;
    switch (look_.arrangement) {
        case SymbolButtonLook::Arrangement::beside:
            return {m.left() + look_.symbolFrame + look_.spacing + metrics.horizontalAdvance(text()) + m.right(),
                    m.top() + std::max(metrics.height(), look_.symbolFrame) + m.bottom()};
        case SymbolButtonLook::Arrangement::above:
            return {m.left() + std::max(metrics.horizontalAdvance(text()), look_.symbolFrame) + m.right(),
                    m.top() + look_.symbolFrame + look_.spacing + metrics.height() + m.bottom()};
        case SymbolButtonLook::Arrangement::alone: break;
    }
    return {m.left() + look_.symbolFrame + m.right(), m.top() + look_.symbolFrame + m.bottom()};
}

// Titles shrink and elide rather than push the grid wider than the panel.
QSize SymbolButton::minimumSizeHint() const {
    QSize size = sizeHint();
    if (look_.arrangement != SymbolButtonLook::Arrangement::alone) size.setWidth(look_.padding.left() + look_.symbolFrame);
    return size;
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
    QColor fill = current_ ? withAlpha(accent, look_.currentFill) : Theme::surfaceSecondary();
    if (!current_ && (isHovered() || isDown())) fill = isDown() ? Theme::surfaceElevated() : Theme::surfaceTertiary();
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(current_ && look_.currentOutline ? QPen(accent, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(plate, look_.radius, look_.radius);
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(accent, 0.6), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(plate.adjusted(1, 1, -1, -1), look_.radius - 1, look_.radius - 1);
    }

    const QColor ink = current_ ? accent : Theme::textSecondary();
    const QRect inner = rect().marginsRemoved(look_.padding);
    const QPixmap glyph = uiSymbolPixmap(symbol_, look_.symbolPoints, ink, devicePixelRatioF());
    const QSizeF glyphSize = glyph.deviceIndependentSize();
    QFont titleFont = font();
    p.setPen(ink);
    switch (look_.arrangement) {
        case SymbolButtonLook::Arrangement::beside: {
            const QRectF frame(inner.left(), inner.top(), look_.symbolFrame, inner.height());
            p.drawPixmap(QPointF(frame.center().x() - glyphSize.width() / 2, frame.center().y() - glyphSize.height() / 2),
                         glyph);
            const QRect textRect(inner.left() + look_.symbolFrame + look_.spacing, inner.top(),
                                 inner.width() - look_.symbolFrame - look_.spacing, inner.height());
            const QString shown = fitted(text(), titleFont, look_.minTitleScale, textRect.width());
            p.setFont(titleFont);
            p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
            break;
        }
        case SymbolButtonLook::Arrangement::above: {
            const QRectF frame(inner.left(), inner.top(), inner.width(), look_.symbolFrame);
            p.drawPixmap(QPointF(frame.center().x() - glyphSize.width() / 2, frame.center().y() - glyphSize.height() / 2),
                         glyph);
            const QRect textRect(inner.left(), inner.top() + look_.symbolFrame + look_.spacing, inner.width(),
                                 inner.height() - look_.symbolFrame - look_.spacing);
            const QString shown = fitted(text(), titleFont, look_.minTitleScale, textRect.width());
            p.setFont(titleFont);
            p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, shown);
            break;
        }
        case SymbolButtonLook::Arrangement::alone:
            p.drawPixmap(QPointF(width() / 2.0 - glyphSize.width() / 2, height() / 2.0 - glyphSize.height() / 2), glyph);
            break;
    }
}

FingerStepper::FingerStepper(QWidget* parent)
    : QWidget(parent), count_(new QLabel(this)), down_(new QToolButton(this)), up_(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    count_->setFont(controls::monospacedFont(10));
    count_->setMinimumWidth(14);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = count_->palette();
    palette.setColor(QPalette::WindowText, Theme::textPrimary());
    count_->setPalette(palette);
    row->addWidget(count_);

    // The two halves of one small capsule, as a stepper looks.
    auto* pair = new QHBoxLayout;
    pair->setSpacing(1);
    const QString style = QStringLiteral(
                              "QToolButton { background: %1; border: none; color: %2; padding: 0; }"
                              "QToolButton:hover { background: %3; }"
                              "QToolButton:pressed { background: %4; }"
                              "QToolButton:disabled { color: %5; }")
                              .arg(Theme::surfaceSecondary().name(), Theme::textPrimary().name(),
                                   Theme::surfaceTertiary().name(), Theme::surfaceElevated().name(),
                                   Theme::textTertiary().name());
    const auto half = [&](QToolButton* button, const QString& glyph, const QString& name, const char* corners) {
        button->setText(glyph);
        button->setAccessibleName(name);
        button->setToolTip(name);
        button->setFont(controls::systemFont(12, QFont::Medium));
        button->setFixedSize(22, 20);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        button->setStyleSheet(style + QString::fromLatin1(corners));
        pair->addWidget(button);
    };
    half(down_, QStringLiteral("\u2212"), QStringLiteral("Fewer fingers"),
         "QToolButton { border-top-left-radius: 5px; border-bottom-left-radius: 5px; }");
    half(up_, QStringLiteral("+"), QStringLiteral("More fingers"),
         "QToolButton { border-top-right-radius: 5px; border-bottom-right-radius: 5px; }");
    row->addLayout(pair);
    connect(down_, &QToolButton::clicked, this, [this] {
        if (value_ > minimum_) emit valueEdited(value_ - 1);
    });
    connect(up_, &QToolButton::clicked, this, [this] {
        if (value_ < maximum_) emit valueEdited(value_ + 1);
    });
    showValue();
}

void FingerStepper::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    showValue();
}

void FingerStepper::setValue(int value) {
    value_ = value;
    showValue();
}

QString FingerStepper::text() const { return count_->text(); }

void FingerStepper::showValue() {
    count_->setText(QString::number(value_));
    down_->setEnabled(value_ > minimum_);
    up_->setEnabled(value_ < maximum_);
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    controls::setTextColor(label, color);
    return label;
}

QLabel* capsHeading(const QString& text, QWidget* parent) {
    return plainLabel(text, controls::systemFont(9, QFont::DemiBold), Theme::textTertiary(), parent);
}

}  // namespace zelvo::touch
