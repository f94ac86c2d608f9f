#include "editor/timeline/TransportBar.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QtGui/QEnterEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include "accounts/AnalyticsService.h"
#include "editor/timeline/TimelineMath.h"
#include "editor/timeline/TimelineSymbols.h"
#include "editor/timeline/TimelineView.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

namespace zelvo::editor {
namespace {

constexpr int kSliderSteps = 1000;

QColor accent(const QWidget& widget) { return widget.palette().color(QPalette::Highlight); }

QFont monospaced(int pixelSize) {
    QFont font("DejaVu Sans Mono");
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    return font;
}

void send(EditorState& editor, AnalyticsEvent event, const AnalyticsProperties& properties = {}) {
    if (auto* analytics = editor.services().analytics) analytics->track(event, properties);
}

// The bar's own tooltip, the same for every button of it: drawn over the window just below its
// button, at its natural size.
void showTipBelow(QWidget& button, QLabel*& tip, const QString& text, bool show) {
    QWidget* host = button.window();
    if (!show || text.isEmpty() || !host) {
        if (tip) tip->hide();
        return;
    }
    if (!tip) {
        tip = new QLabel(host);
        tip->setTextFormat(Qt::PlainText);
        tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont font = tip->font();
        font.setPixelSize(10);
        tip->setFont(font);
        tip->setStyleSheet("QLabel { color: white; background: black; border-radius: 4px; padding: 3px 6px; }");
    }
    tip->setText(text);
    tip->adjustSize();
    const QPoint bottom = button.mapTo(host, QPoint(button.width() / 2, button.height()));
    QPoint at(bottom.x() - tip->width() / 2, bottom.y() + 32 - tip->height());
    at.setX(std::clamp(at.x(), 0, std::max(0, host->width() - tip->width())));
    tip->move(at);
    tip->raise();
    tip->show();
}

// A plain symbol button of the transport group; the play button draws a filled circle behind it.
class SymbolButton : public QAbstractButton {
public:
    SymbolButton(std::function<std::string()> icon, int size, double glyph, bool circle, QWidget* parent)
        : QAbstractButton(parent), icon_(std::move(icon)), glyph_(glyph), circle_(circle) {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    void setTooltipText(const QString& text) { tooltip_ = text; }

protected:
    void enterEvent(QEnterEvent* event) override {
        showTipBelow(*this, tip_, tooltip_, true);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        showTipBelow(*this, tip_, tooltip_, false);
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF r = rect();
        const std::string icon = icon_();
        if (circle_) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::surfaceElevated());
            p.drawEllipse(r);
            if (icon == "play.fill") r.translate(1, 0);
        }
        drawSymbol(p, icon, r, glyph_, circle_ ? QColor(Qt::white) : Theme::textPrimary());
    }

private:
    std::function<std::string()> icon_;
    double glyph_;
    bool circle_;
    QString tooltip_;
    QLabel* tip_ = nullptr;
};

}  // namespace

TimelineToolButton::TimelineToolButton(std::string icon, QWidget* parent) : QAbstractButton(parent), icon_(std::move(icon)) {
    setFixedSize(28, 28);
    setFocusPolicy(Qt::NoFocus);
}

void TimelineToolButton::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    update();
}

void TimelineToolButton::setTooltipText(const QString& text) {
    tooltip_ = text;
    if (tip_) {
        tip_->setText(text);
        showTip(hovered_);
    }
}

void TimelineToolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor background = active_ ? [&] { QColor c = accent(*this); c.setAlphaF(0.15f); return c; }()
                              : hovered_ ? QColor(255, 255, 255, 26)
                                         : QColor(Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    const QColor symbol = active_ ? accent(*this) : isEnabled() ? Theme::textSecondary() : Theme::textTertiary();
    drawSymbol(p, icon_, rect(), 14, symbol);
}

void TimelineToolButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    showTip(true);
    update();
    QAbstractButton::enterEvent(event);
}

void TimelineToolButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    showTip(false);
    update();
    QAbstractButton::leaveEvent(event);
}

void TimelineToolButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(event);
}

void TimelineToolButton::showTip(bool show) { showTipBelow(*this, tip_, tooltip_, show); }

TransportBar::TransportBar(TimelineView& view) : QWidget(&view), view_(view) {
    setFixedHeight(44);
    setAutoFillBackground(false);
    EditorState& editor = view.editor();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12 + 60, 0, 12, 0);
    row->setSpacing(0);
    row->addStretch(1);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(16);
    auto* skipStart = new SymbolButton([] { return std::string("backward.end.fill"); }, 24, 16, false, this);
    skipStart->setTooltipText("Skip to Start");
    auto* play = new SymbolButton([&editor] { return std::string(editor.playback().isPlaying() ? "pause.fill" : "play.fill"); }, 34,
                             18, true, this);
    play->setTooltipText("Play / Pause (Space)");
    auto* skipEnd = new SymbolButton([] { return std::string("forward.end.fill"); }, 24, 16, false, this);
    skipEnd->setTooltipText("Skip to End");
    skipStart_ = skipStart;
    play_ = play;
    skipEnd_ = skipEnd;
    transport->addWidget(skipStart_);
    transport->addWidget(play_);
    transport->addWidget(skipEnd_);
    row->addLayout(transport);
    row->addStretch(1);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(14);
    length_ = new QLabel(this);
    length_->setFont(monospaced(11));
    length_->setStyleSheet(QString("color: %1;").arg(Theme::textTertiary().name()));
    tools->addWidget(length_);
    auto* divider = new QWidget(this);
    divider->setFixedSize(1, 14);
    divider->setStyleSheet("background: rgba(255,255,255,38);");
    tools->addWidget(divider);
    razor_ = new TimelineToolButton("scissors", this);
    mute_ = new TimelineToolButton("speaker.slash", this);
    hide_ = new TimelineToolButton("eye.slash", this);
    delete_ = new TimelineToolButton("trash", this);
    delete_->setTooltipText("Delete selected (Delete)");
    for (auto* b : {razor_, mute_, hide_, delete_}) tools->addWidget(b);
    zoom_ = new QLabel(this);
    zoom_->setFixedWidth(32);
    zoom_->setAlignment(Qt::AlignCenter);
    QFont zoomFont = zoom_->font();
    zoomFont.setPixelSize(11);
    zoomFont.setWeight(QFont::Medium);
    zoom_->setFont(zoomFont);
    zoom_->setStyleSheet(QString("color: %1;").arg(Theme::textSecondary().name()));
    tools->addWidget(zoom_);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setFixedWidth(120);
    slider_->setRange(static_cast<int>(std::round(zoomSliderMinimum() * kSliderSteps)), kSliderSteps);
    slider_->setFocusPolicy(Qt::NoFocus);
    tools->addWidget(slider_);
    row->addLayout(tools);

    connect(skipStart_, &QAbstractButton::clicked, this, [&editor] {
        editor.playback().pause();
        editor.playback().seek(0);
    });
    connect(play_, &QAbstractButton::clicked, this, [&editor] {
        const bool playing = editor.playback().isPlaying();
        send(editor, playing ? AnalyticsEvent::playbackPaused : AnalyticsEvent::playbackStarted);
        playing ? editor.playback().pause() : editor.playback().play();
    });
    connect(skipEnd_, &QAbstractButton::clicked, this, [&editor] {
        editor.playback().pause();
        editor.playback().seek(editor.timeline().duration());
    });
    connect(razor_, &QAbstractButton::clicked, this, [this] { view_.toggleTool(TimelineView::Tool::razor); });
    connect(mute_, &QAbstractButton::clicked, this, [this, &editor] {
        view_.toggleTool(TimelineView::Tool::mute);
        send(editor, AnalyticsEvent::muteToolToggled, {{"enabled", view_.muteMode()}});
    });
    connect(hide_, &QAbstractButton::clicked, this, [this, &editor] {
        view_.toggleTool(TimelineView::Tool::hide);
        send(editor, AnalyticsEvent::muteToolToggled, {{"enabled", view_.hideMode()}, {"tool", std::string("hide")}});
    });
    connect(delete_, &QAbstractButton::clicked, this, [&editor] {
        send(editor, AnalyticsEvent::clipDeleted);
        editor.deleteSelectedItem();
    });
    connect(slider_, &QSlider::valueChanged, this, [this, &editor](int value) {
        if (updatingSlider_) return;
        // The left end is the lower limit exactly, whatever the rounding of the steps.
        const double position = value == slider_->minimum() ? zoomSliderMinimum() : static_cast<double>(value) / kSliderSteps;
        view_.setPixelsPerSecond(zoomFromSlider(position));
        if (auto* analytics = editor.services().analytics)
            analytics->trackDebounced(AnalyticsEvent::timelineZoomed, {}, std::chrono::milliseconds(500));
    });
    refresh();
}

QString TransportBar::zoomText() const { return zoom_->text(); }

void TransportBar::refresh() {
    EditorState& editor = view_.editor();
    length_->setText(QString::fromStdString(formatTime(editor.timeline().duration())));
    razor_->setActive(view_.razorMode());
    razor_->setTooltipText(view_.razorMode() ? "Razor Mode active — click a clip to cut (Esc to exit)"
                                             : "Split clip (S)");
    mute_->setActive(view_.muteMode());
    mute_->setTooltipText(view_.muteMode() ? "Mute Tool active — click audio clips to mute/unmute (Esc to exit)"
                                           : "Mute clip (M)");
    hide_->setActive(view_.hideMode());
    hide_->setTooltipText(view_.hideMode()
                              ? "Hide Tool active — click a screen/camera clip to hide/show it (Esc to exit)"
                              : "Hide clip (H)");
    delete_->setEnabled(editor.hasSelectedItem());
    zoom_->setText(QString::fromStdString(zoomLabel(view_.pixelsPerSecond())));
    updatingSlider_ = true;
    slider_->setValue(static_cast<int>(std::round(zoomSliderValue(view_.pixelsPerSecond()) * kSliderSteps)));
    updatingSlider_ = false;
    play_->update();
    update(timeRect());
}

void TransportBar::refreshTime() { update(timeRect()); }

void TransportBar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Theme::surfaceSecondary());
    if (!event->rect().intersects(timeRect())) return;
    p.setFont(monospaced(11));
    p.setPen(Theme::textSecondary());
    p.drawText(timeRect(), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(formatTime(view_.editor().playhead())));
}

}  // namespace zelvo::editor
