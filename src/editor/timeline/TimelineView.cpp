#include "editor/timeline/TimelineView.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QAction>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

#include "accounts/AnalyticsService.h"
#include "editor/timeline/ClipOperations.h"
#include "editor/timeline/TimelineCanvas.h"
#include "editor/timeline/TimelineMath.h"
#include "editor/timeline/TransportBar.h"
#include "editor/timeline/WaveformCache.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

namespace zelvo::editor {

TimelineView::TimelineView(EditorState& editor, QWidget* parent) : TimelineView(editor, {}, parent) {}

TimelineView::TimelineView(EditorState& editor, TimelineViewDeps deps, QWidget* parent)
    : QWidget(parent), editor_(editor), pixelsPerSecond_(kInitialZoom) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::surfacePrimary());
    setPalette(pal);
    grabGesture(Qt::PinchGesture);

    waveforms_ = std::make_unique<WaveformCache>(deps.waveforms ? deps.waveforms : editor.services().waveforms);
    if (QScreen* screen = this->screen())
        waveforms_->setMaxSamples(static_cast<int>(screen->geometry().width() * screen->devicePixelRatio()));

    bar_ = new TransportBar(*this);
    canvas_ = new TimelineCanvas(*this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    auto* dividers = new QWidget(this);
    dividers->setFixedHeight(2);
    dividers->setStyleSheet("background: rgba(255,255,255,26);");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(bar_, 0, 0, 1, 2);
    grid->addWidget(dividers, 1, 0, 1, 2);
    grid->addWidget(canvas_, 2, 0);
    grid->addWidget(vbar_, 2, 1);
    auto* hrow = new QWidget(this);
    auto* hlayout = new QHBoxLayout(hrow);
    hlayout->setContentsMargins(static_cast<int>(kContentLeft), 0, 0, 0);
    hlayout->addWidget(hbar_);
    grid->addWidget(hrow, 3, 0);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);

    scrollAnimation_ = new QVariantAnimation(this);
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { hbar_->setValue(static_cast<int>(std::lround(value.toDouble()))); });
    connect(hbar_, &QScrollBar::valueChanged, canvas_, [this] { canvas_->update(); });
    connect(vbar_, &QScrollBar::valueChanged, canvas_, [this](int value) { canvas_->setScrollY(value); });
    connect(canvas_, &TimelineCanvas::dragSelectionChanged, this, &TimelineView::updateActions);
    connect(waveforms_.get(), &WaveformCache::loaded, canvas_, [this] { canvas_->update(); });

    auto repaint = [this] {
        canvas_->update();
        bar_->refresh();
        updateActions();
    };
    connect(&editor_, &EditorState::playheadChanged, this, [this] { onPlayheadChanged(lastPlayhead_); });
    connect(&editor_.playback(), &Playback::isPlayingChanged, bar_, &TransportBar::refresh);
    connect(&editor_, &EditorState::timelinePropertyChanged, this, &TimelineView::onTimelineChanged);
    connect(&editor_, &EditorState::timelineChanged, this, [this] {
        canvas_->invalidateIndexes();
        fittedDuration_ = editor_.timeline().duration();
        zoomToFit();
        updateScrollRange();
        canvas_->update();
        bar_->refresh();
    });
    for (auto signal : {&EditorState::selectedClipIDChanged, &EditorState::selectedKeyframeIDChanged,
                        &EditorState::selectedZoomEventIDChanged, &EditorState::selectedTouchGestureIDChanged,
                        &EditorState::cursorSettingsChanged, &EditorState::viewKeyframesChanged,
                        &EditorState::rightPanelModeChanged, &EditorState::layersChanged})
        connect(&editor_, signal, this, repaint);
    connect(&editor_, &EditorState::rightPanelModeChanged, this, &TimelineView::updateScrollRange);
    connect(&editor_, &EditorState::selectedTimeRangeChanged, this, &TimelineView::onSelectedRangeChanged);

    lastPlayhead_ = editor_.playhead();
    fittedDuration_ = editor_.timeline().duration();
    buildActions();
    updateScrollRange();
    lastPreferredHeight_ = preferredHeight();
}

TimelineView::~TimelineView() = default;

void TimelineView::buildActions() {
    auto make = [this](QList<QKeySequence> keys, auto handler) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        return action;
    };
    razorAction_ = make({QKeySequence(Qt::Key_S)}, [this] { toggleTool(Tool::razor); });
    razorAction_->setText("Razor");
    muteAction_ = make({QKeySequence(Qt::Key_M)}, [this] {
        toggleTool(Tool::mute);
        if (auto* analytics = editor_.services().analytics)
            analytics->track(AnalyticsEvent::muteToolToggled, {{"enabled", muteMode()}});
    });
    muteAction_->setText("Mute Tool");
    playAction_ = make({QKeySequence(Qt::Key_Space)}, [this] { editor_.playback().isPlaying() ? editor_.playback().pause() : editor_.playback().play(); });
    playAction_->setText("Play / Pause");
    // Delete and Backspace with whatever modifiers are held.
    QList<QKeySequence> deleteKeys;
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace})
        for (int modifiers : {0, int(Qt::ControlModifier), int(Qt::ShiftModifier), int(Qt::AltModifier), int(Qt::MetaModifier)})
            deleteKeys.append(QKeySequence(QKeyCombination(Qt::KeyboardModifiers(modifiers), key)));
    deleteAction_ = make(deleteKeys, [this] {
        if (!canvas_->selectedEventIDs().empty())
            canvas_->deleteSelectedEvents();
        else if (editor_.hasSelectedItem())
            editor_.deleteSelectedItem();
    });
    deleteAction_->setText("Delete");
    escapeAction_ = make({QKeySequence(Qt::Key_Escape)}, [this] {
        tool_ = Tool::none;
        emit toolChanged();
        bar_->refresh();
        canvas_->update();
        updateActions();
    });
    escapeAction_->setText("Exit Tool");
    updateActions();
}

void TimelineView::updateActions() {
    // A disabled action lets its key through to the rest of the application.
    deleteAction_->setEnabled(editor_.hasSelectedItem() || !canvas_->selectedEventIDs().empty());
    escapeAction_->setEnabled(tool_ != Tool::none);
}

void TimelineView::toggleTool(Tool tool) {
    tool_ = tool_ == tool ? Tool::none : tool;
    emit toolChanged();
    bar_->refresh();
    canvas_->update();
    updateActions();
}

void TimelineView::setPixelsPerSecond(double pixelsPerSecond) {
    const double clamped = clampZoom(pixelsPerSecond);
    if (clamped == pixelsPerSecond_) return;
    const double leftTime = scrollX() / pixelsPerSecond_;
    pixelsPerSecond_ = clamped;
    updateScrollRange();
    setScrollX(leftTime * pixelsPerSecond_);
    lastScrolledX_ = -1;
    canvas_->update();
    bar_->refresh();
    emit pixelsPerSecondChanged(pixelsPerSecond_);
}

void TimelineView::zoomToFit() {
    if (auto fit = editor::zoomToFit(editor_.timeline().duration(), availableWidth_)) setPixelsPerSecond(*fit);
}

void TimelineView::splitClipsAtTime(double time) { editor::splitClipsAtTime(editor_, time); }

void TimelineView::toggleClipMute(const Uuid& clipID, const Uuid& trackID) {
    editor::toggleClipMute(editor_, clipID, trackID);
}

void TimelineView::addTouchGesture(TouchGestureKind kind) { editor::addTouchGesture(editor_, kind); }

double TimelineView::scrollX() const { return hbar_->value(); }

void TimelineView::setScrollX(double x) { hbar_->setValue(static_cast<int>(std::lround(x))); }

double TimelineView::contentWidth() const {
    return std::max(kMinContentWidth, editor_.timeline().duration() * pixelsPerSecond_);
}

int TimelineView::preferredHeight() const {
    double h = 88;
    for (const auto& track : editor_.timeline().tracks()) h += track.height + 1;
    h += editor_.timeline().cursorEvents().empty() ? 37 : 74;
    if (!editor_.timeline().touchGestures().empty() || editor_.rightPanelMode() == RightPanelMode::touch) h += 45;
    h += 10;
    return static_cast<int>(std::clamp(h, 140.0, 400.0));
}

void TimelineView::updateScrollRange() {
    const double visible = std::max(0.0, canvas_->width() - kContentLeft);
    hbar_->setPageStep(std::max(1, static_cast<int>(visible)));
    hbar_->setSingleStep(20);
    hbar_->setRange(0, static_cast<int>(std::max(0.0, std::ceil(contentWidth() - visible))));
    const double overflow = canvas_->contentHeight() - canvas_->height();
    vbar_->setRange(0, static_cast<int>(std::max(0.0, std::ceil(overflow))));
    vbar_->setPageStep(std::max(1, canvas_->height()));
    vbar_->setVisible(overflow > 0);
    canvas_->setScrollY(vbar_->value());
    const int height = preferredHeight();
    if (height != lastPreferredHeight_) {
        lastPreferredHeight_ = height;
        emit preferredHeightChanged(height);
    }
}

void TimelineView::onPlayheadChanged(double previous) {
    const double now = editor_.playhead();
    lastPlayhead_ = now;
    // Only the playhead's old and new strips, and the time in the bar, are painted again.
    canvas_->update(canvas_->playheadStrip(previous));
    canvas_->update(canvas_->playheadStrip(now));
    bar_->refreshTime();
    if (editor_.playback().isPlaying()) shouldAutoScroll_ = true;
    runAutoScroll();
}

void TimelineView::runAutoScroll() {
    if (!isVisible() && !shouldAutoScroll_) return;
    AutoScrollInput in;
    in.playheadX = editor_.playhead() * pixelsPerSecond_;
    in.visibleOrigin = scrollX();
    in.visibleWidth = std::max(0.0, canvas_->width() - kContentLeft);
    in.contentWidth = contentWidth();
    in.isPlaying = editor_.playback().isPlaying();
    in.requested = shouldAutoScroll_;
    in.lastScrolledX = lastScrolledX_;
    const auto target = autoScrollTarget(in);
    if (!target) return;
    if (shouldAutoScroll_) QTimer::singleShot(0, this, [this] { shouldAutoScroll_ = false; });
    lastScrolledX_ = *target;
    scrollAnimation_->stop();
    scrollAnimation_->setStartValue(scrollX());
    scrollAnimation_->setEndValue(*target);
    scrollAnimation_->setDuration(in.isPlaying ? 300 : 150);
    scrollAnimation_->setEasingCurve(in.isPlaying ? QEasingCurve::Linear : QEasingCurve::InOutQuad);
    scrollAnimation_->start();
}

void TimelineView::onSelectedRangeChanged() {
    const auto& range = editor_.selectedTimeRange();
    const double start = range ? range->start : -1;
    if (start == lastRangeStart_) return canvas_->update();
    lastRangeStart_ = start;
    canvas_->update();
    if (range && start >= 0) {
        editor_.playback().seek(start);
        shouldAutoScroll_ = true;
        runAutoScroll();
    }
}

void TimelineView::onTimelineChanged(Timeline::Property property) {
    switch (property) {
        case Timeline::Property::tracks: canvas_->invalidateIndexes(); break;
        case Timeline::Property::touchGestures: canvas_->invalidateTouchLayout(); break;
        case Timeline::Property::duration:
            // Undo and redo assign every property, the duration too: only a new length refits.
            if (editor_.timeline().duration() == fittedDuration_) break;
            fittedDuration_ = editor_.timeline().duration();
            zoomToFit();
            bar_->refresh();
            break;
        default: break;
    }
    updateScrollRange();
    updateActions();
    canvas_->update();
}

void TimelineView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    availableWidth_ = width() - kLabelColumnWidth;
    updateScrollRange();
}

void TimelineView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    availableWidth_ = width() - kLabelColumnWidth;
    if (!fitted_) {
        fitted_ = true;
        zoomToFit();
    }
    updateScrollRange();
}

bool TimelineView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::BeginNativeGesture) pinchStartZoom_ = pixelsPerSecond_;
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            setPixelsPerSecond(pixelsPerSecond_ * (1 + gesture->value()));
            return true;
        }
    }
    return QWidget::event(event);
}

void TimelineView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        setPixelsPerSecond(pixelsPerSecond_ * std::pow(1.0015, delta.y()));
    } else if (delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier)) {
        hbar_->setValue(hbar_->value() - (delta.x() != 0 ? delta.x() : delta.y()));
    } else {
        vbar_->setValue(vbar_->value() - delta.y() / 2);
    }
    event->accept();
}

}  // namespace zelvo::editor
