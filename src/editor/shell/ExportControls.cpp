#include "editor/shell/ExportControls.h"

#include "editor/controls/ControlFonts.h"
#include "editor/shell/ExportChoices.h"
#include "platform/core/TimerSource.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

namespace zelvo {
namespace {

using controls::monospacedFont;
using controls::systemFont;

QColor white(double alpha) {
    QColor c = Qt::white;
    c.setAlphaF(alpha);
    return c;
}

}  // namespace

ExportButton::ExportButton(TimerSource& timers, QWidget* parent)
    : QAbstractButton(parent),
      timers_(timers),
      fillAnimation_(new QVariantAnimation(this)),
      rotationAnimation_(new QVariantAnimation(this)) {
    setText(QStringLiteral("Export"));
    setCursor(Qt::PointingHandCursor);
    connect(fillAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        fill_ = v.toDouble();
        update();
    });
    connect(rotationAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        rotation_ = v.toDouble();
        update();
    });
}

ExportButton::~ExportButton() = default;

QSize ExportButton::sizeHint() const {
    const QFontMetrics metrics(systemFont(11, QFont::DemiBold));
    return {14 + 16 + 6 + metrics.horizontalAdvance(text()) + 14, std::max(16, metrics.height()) + 14};
}

void ExportButton::enterEvent(QEnterEvent* event) {
    fillAnimation_->stop();
    rotationAnimation_->stop();
    fill_ = 0;
    showStroke_ = false;
    fillAnimation_->setDuration(int(kFillDuration.count()));
    fillAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    fillAnimation_->setStartValue(0.0);
    fillAnimation_->setEndValue(1.0);
    fillAnimation_->start();
    strokeDelay_ = timers_.start(kFillDuration, TimerRepeat::once, [this] {
        strokeDelay_.reset();
        if (!hovered_) return;
        showStroke_ = true;
        rotationAnimation_->setDuration(int(kRotation.count()));
        rotationAnimation_->setEasingCurve(QEasingCurve::Linear);
        rotationAnimation_->setStartValue(0.0);
        rotationAnimation_->setEndValue(360.0);
        rotationAnimation_->setLoopCount(-1);
        rotationAnimation_->start();
        update();
    });
    hovered_ = true;
    QAbstractButton::enterEvent(event);
}

void ExportButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    showStroke_ = false;
    strokeDelay_.reset();
    rotationAnimation_->stop();
    fillAnimation_->stop();
    fillAnimation_->setDuration(int(kEmptyDuration.count()));
    fillAnimation_->setEasingCurve(QEasingCurve::OutQuad);
    fillAnimation_->setStartValue(fill_);
    fillAnimation_->setEndValue(0.0);
    fillAnimation_->start();
    rotation_ = 0;
    update();
    QAbstractButton::leaveEvent(event);
}

void ExportButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    painter.fillPath(shape, Qt::white);
    if (fill_ > 0) {
        painter.save();
        painter.setClipRect(QRectF(0, 0, fill_ * 200, height()));
        painter.fillPath(shape, palette().color(QPalette::Highlight));
        painter.restore();
    }
    if (showStroke_) {
        QConicalGradient ring(box.center(), -rotation_);
        const QColor yellow(Qt::yellow), orange(255, 149, 0), red(Qt::red);
        ring.setColorAt(0, yellow);
        ring.setColorAt(0.25, orange);
        ring.setColorAt(0.5, red);
        ring.setColorAt(0.75, orange);
        ring.setColorAt(1, yellow);
        painter.setPen(QPen(QBrush(ring), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    const QFont font = systemFont(11, QFont::DemiBold);
    const QFontMetrics metrics(font);
    const QPixmap icon = uiSymbolPixmap(QStringLiteral("square.and.arrow.up"), 13, Qt::black, devicePixelRatioF());
    const QSizeF iconSize = icon.deviceIndependentSize();
    const double contentWidth = iconSize.width() + 6 + metrics.horizontalAdvance(text());
    double x = (width() - contentWidth) / 2;
    painter.drawPixmap(QPointF(x, (height() - iconSize.height()) / 2), icon);
    x += iconSize.width() + 6;
    painter.setPen(Qt::black);
    painter.setFont(font);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

ExportProgressBar::ExportProgressBar(TimerSource& timers, QWidget* parent)
    : QWidget(parent), timers_(timers), fade_(new QVariantAnimation(this)) {
    auto* cancel = new QToolButton(this);
    cancel->setAutoRaise(true);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setToolTip(QStringLiteral("Cancel export"));
    cancel->setIcon(QIcon(uiSymbolPixmap(QStringLiteral("xmark.circle.fill"), 13, white(0.4), devicePixelRatioF())));
    cancel->setIconSize(QSize(17, 17));
    cancel->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    cancel_ = cancel;
    connect(cancel, &QToolButton::clicked, this, &ExportProgressBar::cancelRequested);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        labelOpacity_ = v.toDouble();
        update();
    });
    setFixedSize(sizeHint());
    cancel_->setGeometry(12 + 72 + 10 + int(kBarWidth) + 10 + 32 + 10, (height() - 20) / 2, 20, 20);
    // Fonts and the button's style are looked up now, with the editor, not in the first paint of
    // the bar once an export has started.
    cancel_->ensurePolished();
    for (const char* word : kLabels)
        (void)QFontMetricsF(systemFont(12, QFont::DemiBold)).horizontalAdvance(QString::fromLatin1(word));
    (void)QFontMetricsF(monospacedFont(11, QFont::Medium)).horizontalAdvance(QStringLiteral("0123456789%"));
}

ExportProgressBar::~ExportProgressBar() = default;

QSize ExportProgressBar::sizeHint() const { return {12 + 72 + 10 + int(kBarWidth) + 10 + 32 + 10 + 20 + 12, 30}; }

void ExportProgressBar::setProgress(double progress) {
    const double before = progress_;
    progress_ = progress;
    // Only what changes on the screen is painted: a quarter point of the fill or the percentage.
    const auto quarters = [](double p) { return std::lround(fillWidth(p) * 4); };
    if (quarters(before) != quarters(progress) || percentText(before) != percentText(progress)) update();
}

double ExportProgressBar::fillWidth(double progress) { return std::clamp(kBarWidth * progress, 0.0, kBarWidth); }

QString ExportProgressBar::statusWord() const { return QString::fromLatin1(kLabels[std::size_t(labelIndex_)]); }

QString ExportProgressBar::percentage() const { return QString::fromStdString(percentText(progress_)); }

void ExportProgressBar::startLabelCycling() {
    labelTimer_ = timers_.start(kLabelInterval, TimerRepeat::repeating, [this] { tick(); });
}

void ExportProgressBar::tick() {
    fade_->stop();
    fade_->setDuration(int(kFade.count()));
    fade_->setEasingCurve(QEasingCurve::OutQuad);
    fade_->setStartValue(labelOpacity_);
    fade_->setEndValue(0.0);
    fade_->start();
    fadeStep_ = timers_.start(kFade, TimerRepeat::once, [this] {
        fadeStep_.reset();
        labelIndex_ = (labelIndex_ + 1) % int(kLabels.size());
        fade_->stop();
        fade_->setEasingCurve(QEasingCurve::InQuad);
        fade_->setStartValue(labelOpacity_);
        fade_->setEndValue(1.0);
        fade_->start();
        update();
    });
}

void ExportProgressBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startLabelCycling();
}

void ExportProgressBar::hideEvent(QHideEvent* event) {
    labelTimer_.reset();
    fadeStep_.reset();
    QWidget::hideEvent(event);
}

void ExportProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surfaceTertiary());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);

    double x = 12;
    painter.setOpacity(labelOpacity_);
    painter.setPen(white(0.8));
    painter.setFont(systemFont(12, QFont::DemiBold));
    painter.drawText(QRectF(x, 0, 72, height()), Qt::AlignLeft | Qt::AlignVCenter, statusWord());
    painter.setOpacity(1);
    x += 72 + 10;

    const QRectF track(x, (height() - 6) / 2.0, kBarWidth, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.1));
    painter.drawRoundedRect(track, 3, 3);
    const double fill = fillWidth(progress_);
    if (fill > 0) {
        const QColor accent = palette().color(QPalette::Highlight);
        QColor faded = accent;
        faded.setAlphaF(0.7);
        QLinearGradient gradient(track.topLeft(), track.topLeft() + QPointF(fill, 0));
        gradient.setColorAt(0, accent);
        gradient.setColorAt(1, faded);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(track.x(), track.y(), fill, track.height()), 3, 3);
    }
    x += kBarWidth + 10;

    painter.setPen(white(0.6));
    painter.setFont(monospacedFont(11, QFont::Medium));
    painter.drawText(QRectF(x, 0, 32, height()), Qt::AlignRight | Qt::AlignVCenter, percentage());
}

}  // namespace zelvo
