#include "recording_ui/SourceWidgets.h"

#include "editor/controls/ControlFonts.h"
#include "recording_ui/BarStyle.h"
#include "recording_ui/ControlBarLogic.h"
#include "ui/Theme.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace zelvo {
namespace {

QColor colorOf(MeterColor color) {
    switch (color) {
        case MeterColor::green:
            return bar::green();
        case MeterColor::yellow:
            return bar::yellow();
        case MeterColor::red:
            return bar::red();
    }
    return bar::green();
}

void drawFocus(QPainter& painter, const QWidget& widget, const QRectF& area, double radius) {
    if (!widget.hasFocus()) return;
    painter.setPen(QPen(bar::accent(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), radius, radius);
}

}  // namespace

SourceTabButton::SourceTabButton(const QString& symbol, const QString& label, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setText(label);
    setAccessibleName(label);
    setFixedSize(58, 46);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void SourceTabButton::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void SourceTabButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void SourceTabButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void SourceTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool hover = hovered_ && !selected_;
    const QRectF area = rect();
    p.translate(area.center());
    if (hover) p.scale(1.03, 1.03);
    p.translate(-area.center());
    if (selected_ || hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(selected_ ? bar::accent() : bar::white(0.08));
        p.drawRoundedRect(area, 8, 8);
    }
    const QColor ink = selected_ ? QColor(Qt::white) : hover ? bar::white(0.85) : Theme::textSecondary();
    const QFont::Weight weight = selected_ ? QFont::DemiBold : QFont::Normal;
    bar::drawSymbol(p, QRectF(0, 5, area.width(), 22), symbol_, 16, ink);
    p.setFont(controls::systemFont(10, weight));
    p.setPen(ink);
    p.drawText(QRectF(0, 28, area.width(), 14), Qt::AlignCenter, text());
    drawFocus(p, *this, area, 8);
}

LevelSmoother::LevelSmoother(QObject* parent) : QObject(parent), animation_(new QVariantAnimation(this)) {
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        value_ = value.toDouble();
        emit valueChanged();
    });
}

void LevelSmoother::setTarget(float level) {
    const double next = clampedLevel(level);
    if (!started_) {
        started_ = true;
        target_ = value_ = next;
        emit valueChanged();
        return;
    }
    if (next == target_) return;
    // Rising or falling is judged against the previous target, not the value in mid-flight.
    const bool rising = target_ < next;
    target_ = next;
    animation_->stop();
    animation_->setDuration(rising ? 60 : 280);
    animation_->setStartValue(value_);
    animation_->setEndValue(next);
    animation_->start();
}

StatusChip::StatusChip(QString symbol, QString label, int maxLabelCharacters, QWidget* parent)
    : QToolButton(parent),
      symbol_(std::move(symbol)),
      label_(std::move(label)),
      maxCharacters_(maxLabelCharacters),
      smoother_(new LevelSmoother(this)) {
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label_);
    setToolTip(label_);
    // The level moves many times a second: only a change of the fill that shows repaints.
    connect(smoother_, &LevelSmoother::valueChanged, this, [this] {
        const int step = static_cast<int>(std::lround(shownFill() * iconRect().height() * 2));
        if (step == paintedFillStep_) return;
        paintedFillStep_ = step;
        update(iconRect());
    });
}

void StatusChip::setSymbol(const QString& symbol) {
    if (symbol_ == symbol) return;
    symbol_ = symbol;
    update();
}

void StatusChip::setLabel(const QString& label) {
    if (label_ == label) return;
    const bool resize = shownLabel() != truncatedChipLabel(label, maxCharacters_);
    label_ = label;
    setAccessibleName(label_);
    setToolTip(label_);
    if (resize) updateGeometry();
    update();
}

void StatusChip::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    update();
}

void StatusChip::setMicLevel(std::optional<float> level) {
    const bool changedKind = level.has_value() != micLevel_.has_value();
    micLevel_ = level;
    if (level) smoother_->setTarget(*level);
    if (!changedKind) return;
    paintedFillStep_ = -1;
    update();
}

QString StatusChip::shownLabel() const { return truncatedChipLabel(label_, maxCharacters_); }

double StatusChip::shownFill() const { return micLevel_ ? levelFillFraction(smoother_->value()) : 0; }

QSize StatusChip::sizeHint() const {
    const QFontMetrics metrics(controls::systemFont(12));
    const int text = metrics.horizontalAdvance(shownLabel());
    return {10 + 14 + 5 + text + 5 + 10 + 10, 28};
}

QRect StatusChip::iconRect() const { return QRect(10, (height() - 14) / 2, 14, 14); }

void StatusChip::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void StatusChip::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void StatusChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hovered_ ? QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.5f) : QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.3f), 0.5));
    p.setBrush(bar::white(hovered_ ? 0.12 : 0.06));
    p.drawRoundedRect(area, 6, 6);
    const QColor ink = active_ ? QColor(Qt::white) : bar::white(0.55);
    const QRect icon = iconRect();
    if (micLevel_) {
        // The symbol dimmed, then its lower part in the level's colour, then a tint over all of it.
        const double fill = shownFill();
        const QColor color = [&] {
            switch (levelFillColor(fill)) {
                case MeterColor::red:
                    return bar::red();
                case MeterColor::yellow:
                    return bar::yellow();
                default:
                    return bar::green();
            }
        }();
        bar::drawSymbol(p, icon, symbol_, 11, bar::white(0.3));
        p.save();
        const double filled = icon.height() * fill;
        p.setClipRect(QRectF(icon.left(), icon.bottom() + 1 - filled, icon.width(), filled));
        bar::drawSymbol(p, icon, symbol_, 11, color);
        p.restore();
        // The tint through the painter's opacity: one picture of the symbol serves every level.
        p.save();
        p.setOpacity(fill * 0.7);
        bar::drawSymbol(p, icon, symbol_, 11, color);
        p.restore();
    } else {
        bar::drawSymbol(p, icon, symbol_, 12, ink);
    }
    p.setFont(controls::systemFont(12));
    p.setPen(ink);
    const int textLeft = icon.right() + 1 + 5;
    const QRect text(textLeft, 0, width() - textLeft - 10 - 10 - 5, height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, shownLabel());
    bar::drawSymbol(p, QRectF(width() - 10 - 10, 0, 10, height()), QStringLiteral("chevron.down"), 9, bar::white(0.4));
    if (hasFocus()) {
        p.setPen(QPen(bar::accent(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

AudioLevelBar::AudioLevelBar(int barCount, QWidget* parent) : QWidget(parent), barCount_(std::max(0, barCount)) {
    lit_ = litBarCount(0, barCount_);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAccessibleName(QStringLiteral("Microphone level"));
}

QSize AudioLevelBar::sizeHint() const {
    if (barCount_ == 0) return {0, 0};
    return {static_cast<int>(std::ceil(barCount_ * 3 + (barCount_ - 1) * 1.5)),
            static_cast<int>(std::ceil(4 + 1.2 * (barCount_ - 1)))};
}

void AudioLevelBar::setLevel(float level) {
    const int lit = litBarCount(level, barCount_);
    if (lit == lit_) return;
    lit_ = lit;
    update();
}

void AudioLevelBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QSize natural = sizeHint();
    const double left = (width() - natural.width()) / 2.0;
    for (int i = 0; i < barCount_; ++i) {
        const double h = 4 + 1.2 * i;
        QColor color = colorOf(meterBarColor(i));
        color.setAlphaF(i < lit_ ? 1.0f : 0.12f);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(left + i * 4.5, (height() - h) / 2, 3, h), 1.5, 1.5);
    }
}

}  // namespace zelvo
