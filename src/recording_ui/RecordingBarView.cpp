#include "recording_ui/RecordingBarView.h"

#include "capture/AudioService.h"
#include "editor/controls/ControlFonts.h"
#include "model/Coding.h"
#include "platform/core/TimerSource.h"
#include "recording/DesktopRecordingCoordinator.h"
#include "recording_ui/BarStyle.h"
#include "recording_ui/ControlBarLogic.h"
#include "recording_ui/SourceWidgets.h"
#include "recording_ui/WindowHelpers.h"
#include "state/AppState.h"
#include "ui/Theme.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>

#include <algorithm>
#include <cmath>

namespace zelvo {
namespace {

constexpr DrawingPalette kPalettes[] = {DrawingPalette::brand, DrawingPalette::warm, DrawingPalette::cool,
                                        DrawingPalette::fun};

QColor colorOf(const CodableColor& c) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue));
}

// The palette's colours as a row of circles of `diameter`, 1 point apart.
QPixmap swatches(DrawingPalette palette, double diameter, double gap, qreal ratio) {
    const auto colors = paletteColors(palette);
    const QSizeF size(colors.size() * diameter + (colors.size() - 1) * gap, diameter);
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    double x = 0;
    for (const CodableColor& color : colors) {
        p.setBrush(colorOf(color));
        p.drawEllipse(QRectF(x, 0, diameter, diameter));
        x += diameter + gap;
    }
    return pixmap;
}

class PaletteButton final : public QAbstractButton {
public:
    explicit PaletteButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Drawing colours"));
    }
    DrawingPalette palette = DrawingPalette::brand;
    QSize sizeHint() const override {
        const int n = static_cast<int>(paletteColors(palette).size());
        return {n * 8 + (n - 1) + 4 + 6, 8 + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(hasFocus() ? QPen(bar::accent(), 1.5) : Qt::NoPen);
        p.setBrush(bar::white(0.10));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        const QPixmap row = swatches(palette, 8, 1, devicePixelRatioF());
        const QSizeF size = row.deviceIndependentSize();
        p.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), row);
    }
};

}  // namespace

BarButton::BarButton(Look look, QWidget* parent) : QAbstractButton(parent), look_(look) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    ink_ = Theme::textPrimary();
}

void BarButton::setContent(const QString& caption, const QString& symbol) {
    if (caption == text() && symbol == symbol_) return;
    setText(caption);
    setAccessibleName(caption);
    symbol_ = symbol;
    updateGeometry();
    update();
}

void BarButton::setInk(const QColor& ink) {
    ink_ = ink;
    update();
}

void BarButton::setDrawing(bool on, const QColor& fill) {
    drawing_ = on;
    drawingFill_ = fill;
    updateGeometry();
    update();
}

QSize BarButton::sizeHint() const {
    const QFont font = controls::systemFont(11, look_ == Look::stop ? QFont::DemiBold : QFont::Normal);
    const int text = QFontMetrics(font).horizontalAdvance(this->text());
    if (look_ == Look::stop) return {14 + 14 + 6 + text + 14, 7 + 16 + 7};
    int width = 8 + text + 4 + 14 + 8;
    if (look_ == Look::drawing && drawing_)
        width += 4 + QFontMetrics(controls::monospacedFont(9, QFont::Medium)).horizontalAdvance(QStringLiteral("Esc \u2715")) + 8;
    return {width, 4 + 18 + 4};
}

void BarButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void BarButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void BarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (look_ == Look::stop) {
        QColor fill = bar::red();
        fill.setAlphaF(hovered_ ? 1.0f : 0.85f);
        p.setPen(hasFocus() ? QPen(Qt::white, 1.5) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(area, 7, 7);
        bar::drawSymbol(p, QRectF(14, 0, 14, height()), symbol_, 11, Qt::white);
        p.setFont(controls::systemFont(11, QFont::DemiBold));
        p.setPen(Qt::white);
        p.drawText(QRectF(14 + 14 + 6, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        return;
    }
    QColor fill = Qt::transparent;
    if (look_ == Look::drawing && drawing_)
        fill = drawingFill_;
    else if (hovered_)
        fill = bar::white(0.08);
    p.setPen(hasFocus() ? QPen(bar::accent(), 1.5) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(area, 6, 6);
    const QColor ink = look_ == Look::drawing ? (drawing_ ? QColor(Qt::white) : Theme::textSecondary()) : ink_;
    const QFont font = controls::systemFont(11);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    double x = 8;
    if (look_ == Look::drawing) {
        bar::drawSymbol(p, QRectF(x, 0, 14, height()), symbol_, 11, ink);
        x += 14 + 4;
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += textWidth + 4;
        if (drawing_) {
            const QFont hintFont = controls::monospacedFont(9, QFont::Medium);
            const QString hint = QStringLiteral("Esc \u2715");
            const int hintWidth = QFontMetrics(hintFont).horizontalAdvance(hint) + 8;
            const QRectF chip(x, height() / 2.0 - 7, hintWidth, 14);
            p.setPen(Qt::NoPen);
            p.setBrush(bar::white(0.15));
            p.drawRoundedRect(chip, 3, 3);
            p.setFont(hintFont);
            p.setPen(bar::white(0.7));
            p.drawText(chip, Qt::AlignCenter, hint);
        }
        return;
    }
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    bar::drawSymbol(p, QRectF(x + textWidth + 4, 0, 14, height()), symbol_, 11, ink);
}

RecordingDot::RecordingDot(QWidget* parent) : QWidget(parent), pulse_(new QVariantAnimation(this)) {
    setFixedSize(16, 16);
    pulse_->setStartValue(0.85);
    pulse_->setEndValue(1.35);
    pulse_->setDuration(650);
    pulse_->setEasingCurve(QEasingCurve::InOutSine);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scale_ = v.toDouble();
        update();
    });
    // Back and forth for as long as the recording runs.
    connect(pulse_, &QVariantAnimation::finished, this, [this] {
        pulse_->setDirection(pulse_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                 : QAbstractAnimation::Forward);
        if (!paused_) pulse_->start();
    });
    pulse_->start();
}

void RecordingDot::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    if (paused) {
        pulse_->stop();
        scale_ = 0.85;
    } else {
        pulse_->setDirection(QAbstractAnimation::Forward);
        pulse_->start();
    }
    update();
}

void RecordingDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(paused_ ? bar::orange() : bar::red());
    const double radius = 5 * scale_;
    p.drawEllipse(QRectF(rect()).center(), radius, radius);
}

FinishingProgress::FinishingProgress(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setTextVisible(false);
    setFixedHeight(6);
}

void FinishingProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect());
    const double radius = track.height() / 2;
    p.setBrush(bar::white(0.15));
    p.drawRoundedRect(track, radius, radius);
    const double span = maximum() > minimum() ? double(value() - minimum()) / (maximum() - minimum()) : 0;
    if (span <= 0) return;
    p.setBrush(bar::accent());
    p.drawRoundedRect(QRectF(track.x(), track.y(), std::max(track.height(), track.width() * span), track.height()),
                      radius, radius);
}

RecordingBarView::RecordingBarView(RecordingUiServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("RecordingBar"));
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* card = new QWidget(this);
    card->setFixedHeight(54);
    new WindowDragHandle(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(18, 0, 18, 0);
    row->setSpacing(18);
    outer->addWidget(card);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    pause_ = new BarButton(BarButton::Look::plain, card);
    connect(pause_, &QAbstractButton::clicked, this, &RecordingBarView::togglePause);
    restart_ = new BarButton(BarButton::Look::plain, card);
    restart_->setContent(QStringLiteral("Restart"), QStringLiteral("arrow.counterclockwise"));
    restart_->setInk(Theme::textSecondary());
    restart_->setToolTip(QStringLiteral("Discard and start over"));
    connect(restart_, &QAbstractButton::clicked, this, [this] { services_.state->restartRecording(); });
    discard_ = new BarButton(BarButton::Look::plain, card);
    discard_->setContent(QStringLiteral("Delete"), QStringLiteral("trash.fill"));
    discard_->setInk(Theme::textSecondary());
    discard_->setToolTip(QStringLiteral("Discard recording"));
    connect(discard_, &QAbstractButton::clicked, this, [this] { services_.state->discardAndReset(); });
    draw_ = new BarButton(BarButton::Look::drawing, card);
    draw_->setToolTip(QStringLiteral("Click to toggle drawing mode \u2014 draw directly on screen"));
    draw_->setEnabled(services_.drawing != nullptr);
    connect(draw_, &QAbstractButton::clicked, this, &RecordingBarView::toggleDrawing);
    auto* palette = new PaletteButton(card);
    palette_ = palette;
    paletteMenu_ = new QMenu(QStringLiteral("Drawing colours"), palette_);
    paletteMenu_->setAccessibleName(paletteMenu_->title());
    for (DrawingPalette choice : kPalettes) {
        QAction* action = paletteMenu_->addAction(QIcon(swatches(choice, 11, 1, devicePixelRatioF())),
                                                  QString::fromUtf8(enumTable(choice).rawValue(choice).data()));
        action->setCheckable(true);
        action->setChecked(choice == selectedPalette_);
        action->setData(static_cast<int>(choice));
        connect(action, &QAction::triggered, this, [this, choice] { choosePalette(choice); });
    }
    connect(palette_, &QAbstractButton::clicked, this, [this] {
        paletteMenu_->popup(palette_->mapToGlobal(QPoint(0, palette_->height())));
    });
    palette_->setEnabled(services_.drawing != nullptr);
    stop_ = new BarButton(BarButton::Look::stop, card);
    stop_->setContent(QStringLiteral("Stop"), QStringLiteral("stop.fill"));
    connect(stop_, &QAbstractButton::clicked, this, &RecordingBarView::stop);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), this);
    connect(shortcut, &QShortcut::activated, this, &RecordingBarView::stop);
    auto* divider = new QWidget(card);
    divider->setFixedSize(1, 22);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, bar::white(0.12));
    divider->setPalette(dividerPalette);
    dot_ = new RecordingDot(card);
    QSizePolicy keepPlace = dot_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    dot_->setSizePolicy(keepPlace);
    time_ = new QLabel(card);
    time_->setTextFormat(Qt::PlainText);
    time_->setFont(controls::monospacedFont(13, QFont::DemiBold));
    time_->setMinimumWidth(56);
    time_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    QPalette timePalette = time_->palette();
    timePalette.setColor(QPalette::WindowText, Theme::textPrimary());
    time_->setPalette(timePalette);
    meter_ = new AudioLevelBar(16, card);
    meter_->setFixedSize(80, 22);
    // The controls and, once stopped, the finishing line share one place, so the bar keeps its size.
    controls_ = new QStackedWidget(card);
    auto* buttons = new QWidget(controls_);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(18);
    for (QWidget* item : std::initializer_list<QWidget*>{pause_, restart_, discard_, draw_, palette_, stop_}) {
        item->setParent(buttons);
        buttonRow->addWidget(item, 0, Qt::AlignVCenter);
    }
    auto* finishing = new QWidget(controls_);
    auto* finishingRow = new QHBoxLayout(finishing);
    finishingRow->setContentsMargins(0, 0, 0, 0);
    finishingRow->setSpacing(14);
    finishingLabel_ = bar::plainLabel(QString(), controls::systemFont(12, QFont::Medium), Theme::textPrimary(), finishing);
    finishingLabel_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    progress_ = new FinishingProgress(finishing);
    progress_->setAccessibleName(QStringLiteral("Finishing progress"));
    finishingRow->addWidget(finishingLabel_, 0, Qt::AlignVCenter);
    finishingRow->addWidget(progress_, 1, Qt::AlignVCenter);
    controls_->addWidget(buttons);
    controls_->addWidget(finishing);
    for (QWidget* item : std::initializer_list<QWidget*>{controls_, divider, dot_, time_, meter_})
        row->addWidget(item, 0, Qt::AlignVCenter);

    AudioService& audio = coordinator.audioService();
    // A level change repaints the meter alone, and only when a bar lights or goes out.
    connect(&audio, &AudioService::audioLevelChanged, meter_, [this, &audio] { meter_->setLevel(audio.audioLevel()); });
    meter_->setLevel(audio.audioLevel());
    connect(&coordinator, &RecordingCoordinator::changed, this, &RecordingBarView::follow);
    shownPaused_ = !coordinator.isPaused();
    refreshPause();
    refreshDrawing();
    follow();
}

RecordingBarView::~RecordingBarView() = default;

TimerSource& RecordingBarView::timers() { return services_.timers ? *services_.timers : QtTimerSource::shared(); }

void RecordingBarView::track(AnalyticsEvent event, AnalyticsProperties properties) {
    if (services_.track) services_.track(event, properties);
}

void RecordingBarView::follow() {
    const QString text = QString::fromStdString(formatRecordingTime(services_.coordinator->elapsedTime()));
    if (time_->text() != text) time_->setText(text);
    if (services_.coordinator->isPaused() != shownPaused_) refreshPause();
    refreshFinishing();
}

void RecordingBarView::refreshFinishing() {
    const std::optional<double> progress = services_.coordinator->stopProgress();
    if (!progress) return;  // the bar stays as it is until the next screen replaces it
    if (!finishing_) {
        finishing_ = true;
        const bool instant = services_.coordinator->recordingMode() == RecordingMode::instant;
        finishingLabel_->setText(instant ? QStringLiteral("Finishing your movie\u2026")
                                         : QStringLiteral("Finishing your recording\u2026"));
        // Nothing is recorded any more: the dot goes and the meter goes dark.
        dot_->setPaused(true);
        dot_->hide();
        meter_->setLevel(0);
        controls_->setCurrentIndex(1);
    }
    const int value = static_cast<int>(std::lround(std::clamp(*progress, 0.0, 1.0) * 100));
    if (progress_->value() != value) progress_->setValue(value);
}

void RecordingBarView::refreshPause() {
    shownPaused_ = services_.coordinator->isPaused();
    pause_->setContent(shownPaused_ ? QStringLiteral("Resume") : QStringLiteral("Pause"),
                       shownPaused_ ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"));
    pause_->setToolTip(shownPaused_ ? QStringLiteral("Resume recording") : QStringLiteral("Pause recording"));
    dot_->setPaused(shownPaused_);
}

void RecordingBarView::refreshDrawing() {
    draw_->setContent(drawingActive_ ? QStringLiteral("Drawing") : QStringLiteral("Draw"),
                      drawingActive_ ? QStringLiteral("pencil.circle.fill") : QStringLiteral("pencil.tip"));
    draw_->setDrawing(drawingActive_, colorOf(paletteColors(selectedPalette_).front()));
}

void RecordingBarView::togglePause() {
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    if (coordinator.isPaused()) {
        track(AnalyticsEvent::recordingResumed);
        coordinator.resumeRecording();
    } else {
        track(AnalyticsEvent::recordingPaused);
        coordinator.pauseRecording();
    }
    follow();
}

void RecordingBarView::toggleDrawing() {
    if (!services_.drawing) return;
    drawingActive_ = !drawingActive_;
    if (drawingActive_) {
        DrawingModeControl::Request request;
        request.palette = selectedPalette_;
        const auto now = services_.now ? services_.now() : std::chrono::system_clock::now();
        request.recordingStartTime = now - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                               std::chrono::duration<double>(services_.coordinator->elapsedTime()));
        const ScreenSourceMode& source = services_.coordinator->screenSourceMode();
        if (const auto* window = std::get_if<ScreenSourceMode::Window>(&source.value))
            request.region = window->window.frame;
        else if (const auto* region = std::get_if<ScreenSourceMode::CustomRegion>(&source.value))
            request.region = region->rect;
        const QPointer<RecordingBarView> self(this);
        DrawingModeControl* drawing = services_.drawing;
        request.onDismiss = [self, drawing] {
            if (self) {
                self->drawingActive_ = false;
                self->refreshDrawing();
            }
            drawing->hide();
        };
        services_.drawing->show(std::move(request));
    } else {
        services_.drawing->hide();
    }
    refreshDrawing();
    track(AnalyticsEvent::drawingModeToggled, {{"enabled", drawingActive_}});
}

void RecordingBarView::choosePalette(DrawingPalette palette) {
    selectedPalette_ = palette;
    if (services_.drawing) services_.drawing->setPalette(palette);
    static_cast<PaletteButton*>(palette_)->palette = palette;
    palette_->updateGeometry();
    palette_->update();
    for (QAction* action : paletteMenu_->actions()) action->setChecked(action->data().toInt() == static_cast<int>(palette));
    paletteMenu_->close();
    refreshDrawing();
    track(AnalyticsEvent::drawingColorChanged, {{"palette", std::string(enumTable(palette).rawValue(palette))}});
}

void RecordingBarView::stop() {
    // A second press while the stop runs would start a second stop flow.
    if (stopping_) return;
    stopping_ = true;
    track(AnalyticsEvent::recordingStopped);
    services_.state->stopRecording();
}

void RecordingBarView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!isWindow()) fitWindowToContent(*this);
    if (recentered_) return;
    recentered_ = true;
    recenterToSavedPosition();
}

void RecordingBarView::recenterToSavedPosition() {
    const std::optional<Point> centre = services_.state->takePendingRecordingBarCenter();
    if (!centre) return;
    const QPointer<RecordingBarView> self(this);
    const auto apply = [self, point = *centre] {
        if (!self) return;
        QWidget* window = self->window();
        if (!window->isVisible()) return;
        const QRect frame = window->frameGeometry();
        window->move(static_cast<int>(std::lround(point.x - frame.width() / 2.0)),
                     static_cast<int>(std::lround(point.y - frame.height() / 2.0)));
    };
    QTimer::singleShot(0, this, apply);
    recenterTimer_ = timers().start(kRecenterAgain, TimerRepeat::once, apply);
}

void RecordingBarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    bar::paintFloatingCard(p, QRectF(rect()).adjusted(24, 24, -24, -24));
}

}  // namespace zelvo
