#include "editor/controls/PanelSlider.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelWheel.h"
#include "ui/Theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

#include <algorithm>

namespace zelvo::controls {
namespace {

// Whether `format` holds exactly one conversion and it is a floating-point one.
bool hasOneFloatConversion(const QString& format) {
    int conversions = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') continue;
        if (++i >= format.size()) return false;
        if (format[i] == u'%') continue;
        while (i < format.size() && QStringView(u"-+ #0").contains(format[i])) ++i;
        while (i < format.size() && format[i].isDigit()) ++i;
        if (i < format.size() && format[i] == u'.') {
            ++i;
            while (i < format.size() && format[i].isDigit()) ++i;
        }
        if (i >= format.size() || !QStringView(u"fFeEgGaA").contains(format[i])) return false;
        ++conversions;
    }
    return conversions == 1;
}

}  // namespace

QString formatReadout(const QString& format, double value) {
    if (!hasOneFloatConversion(format)) return QString::number(value, 'f', 2);
    return QString::asprintf(format.toUtf8().constData(), value);
}

QString percentText(double fraction) { return formatReadout(kPercentFormat, fraction * 100); }

PanelSlider::PanelSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setFixedHeight(16);
    setCursor(Qt::PointingHandCursor);
    passWheelUnlessFocused(this);
}

void PanelSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || maximum() <= minimum()) {
        QSlider::mousePressEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint at = event->position().toPoint();
    if (knob.contains(at)) {
        QSlider::mousePressEvent(event);
        return;
    }
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int span = groove.width() - knob.width();
    const int offset = at.x() - groove.x() - knob.width() / 2;
    setSliderDown(true);
    setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), offset, span, option.upsideDown));
    // Go on as a press on the knob where it now is, so the drag follows the pointer from here.
    initStyleOption(&option);
    const QPoint centre =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).center();
    QMouseEvent onKnob(event->type(), QPointF(centre), event->globalPosition() + QPointF(centre - at),
                       event->button(), event->buttons(), event->modifiers());
    QSlider::mousePressEvent(&onKnob);
}

// Drawn here rather than by the style, so the accent is the palette's at each paint; the knob sits
// where the style places its handle, so presses and drags land where they are drawn.
void PanelSlider::paintEvent(QPaintEvent*) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const double diameter = std::min(12, height() - 2);
    const double y = height() / 2.0;
    const double start = handle.width() / 2.0;
    const double end = width() - handle.width() / 2.0;
    const double x = handle.center().x() + 0.5;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surfaceElevated());
    painter.drawRoundedRect(QRectF(start - 2, y - 2, end - start + 4, 4), 2, 2);
    painter.setBrush(isEnabled() ? palette().color(QPalette::Highlight) : Theme::textTertiary());
    painter.drawRoundedRect(QRectF(start - 2, y - 2, x - start + 2, 4), 2, 2);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawEllipse(QPointF(x, y + 0.75), diameter / 2, diameter / 2);  // the shadow
    painter.setBrush(isEnabled() ? QColor(Qt::white) : Theme::textSecondary());
    painter.drawEllipse(QPointF(x, y), diameter / 2, diameter / 2);
    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(x, y), diameter / 2 + 1.5, diameter / 2 + 1.5);
    }
}

SliderReadout::SliderReadout(int width, const QColor& color, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(monospacedFont(10));
    // A fixed size: the number changes on every tick of a drag, and a label of fixed size asks
    // no layout of the panel again when its text changes.
    setFixedSize(width, fontMetrics().height());
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette text = palette();
    text.setColor(QPalette::WindowText, color);
    setPalette(text);
}

void SliderReadout::mousePressEvent(QMouseEvent* event) { event->accept(); }
void SliderReadout::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void SliderReadout::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace zelvo::controls
