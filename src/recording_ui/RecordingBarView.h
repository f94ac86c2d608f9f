#pragma once
// The bar on screen while a recording runs: pause or resume, restart, discard, drawing mode with its
// palette, stop (also Ctrl+.), a pulsing dot, the elapsed time and the microphone meter; once
// stopped, what is being finished and how far it has come, until the next screen takes over. It drives
// the coordinator for pause and resume and the application state for stop, restart and discard,
// and holds no recording state: the time tick repaints only its label, a level change only the
// meter. Thread: main thread.

#include "model/DrawingStroke.h"
#include "recording_ui/RecordingUiServices.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QMenu;
class QStackedWidget;
class QVariantAnimation;

namespace zelvo {

class AudioLevelBar;
class TimerHandle;

// A caption-and-symbol button of the bar.
class BarButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { plain, drawing, stop };
    BarButton(Look look, QWidget* parent);
    void setContent(const QString& caption, const QString& symbol);
    void setInk(const QColor& ink);
    void setDrawing(bool on, const QColor& fill);
    const QString& symbol() const { return symbol_; }
    bool isHovered() const { return hovered_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Look look_;
    QString symbol_;
    QColor ink_;
    QColor drawingFill_;
    bool drawing_ = false;
    bool hovered_ = false;
};

class RecordingDot final : public QWidget {
    Q_OBJECT
public:
    explicit RecordingDot(QWidget* parent);
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    double scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* pulse_;
    bool paused_ = false;
    double scale_ = 0.85;
};

// The stop's progress: a thin rounded track filled in the accent colour.
class FinishingProgress final : public QProgressBar {
    Q_OBJECT
public:
    explicit FinishingProgress(QWidget* parent);
    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class RecordingBarView final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRecenterAgain{60};

    RecordingBarView(RecordingUiServices services, QWidget* parent = nullptr);
    ~RecordingBarView() override;

    BarButton* pauseButton() const { return pause_; }
    BarButton* restartButton() const { return restart_; }
    BarButton* discardButton() const { return discard_; }
    BarButton* drawButton() const { return draw_; }
    QAbstractButton* paletteButton() const { return palette_; }
    QMenu* paletteMenu() const { return paletteMenu_; }
    BarButton* stopButton() const { return stop_; }
    QLabel* timeLabel() const { return time_; }
    RecordingDot* dot() const { return dot_; }
    AudioLevelBar* meter() const { return meter_; }
    // While the take is being finished: its line and progress in place of the controls.
    bool isFinishing() const { return finishing_; }
    QLabel* finishingLabel() const { return finishingLabel_; }
    QProgressBar* finishingProgress() const { return progress_; }
    bool isDrawingActive() const { return drawingActive_; }
    DrawingPalette selectedPalette() const { return selectedPalette_; }

    void togglePause();
    void toggleDrawing();
    void choosePalette(DrawingPalette palette);
    void stop();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void refreshPause();
    void refreshDrawing();
    void refreshFinishing();
    void recenterToSavedPosition();
    void track(AnalyticsEvent event, AnalyticsProperties properties = {});
    TimerSource& timers();

    RecordingUiServices services_;
    BarButton* pause_ = nullptr;
    BarButton* restart_ = nullptr;
    BarButton* discard_ = nullptr;
    BarButton* draw_ = nullptr;
    QAbstractButton* palette_ = nullptr;
    QMenu* paletteMenu_ = nullptr;
    BarButton* stop_ = nullptr;
    RecordingDot* dot_ = nullptr;
    QLabel* time_ = nullptr;
    AudioLevelBar* meter_ = nullptr;
    QStackedWidget* controls_ = nullptr;
    QLabel* finishingLabel_ = nullptr;
    FinishingProgress* progress_ = nullptr;
    bool finishing_ = false;
    bool drawingActive_ = false;
    bool shownPaused_ = false;
    bool stopping_ = false;
    bool recentered_ = false;
    DrawingPalette selectedPalette_ = DrawingPalette::brand;
    std::unique_ptr<TimerHandle> recenterTimer_;
};

}  // namespace zelvo
