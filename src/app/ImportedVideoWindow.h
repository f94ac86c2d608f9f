#pragma once
// The window that plays an imported movie while it is recorded, so the user can narrate over it:
// the movie's picture with floating controls (play and pause, a time slider, the time, mute), its
// sound through the program's audio players, floating above the other windows, centred, playing at
// once and stopping on its last picture. The take pauses, resumes and closes it through the
// coordinator's player seam. Thread: main thread.

#include "recording/ImportedVideoPlayer.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QSlider;
class QToolButton;

namespace zelvo {

class AudioPlayerFactory;
class Clock;
class ResultPlayer;

class ImportedVideoView;

class ImportedVideoWindow final : public QWidget {
    Q_OBJECT
public:
    // `audio` makes the sound's player (none: silent); `clock` runs the picture (the host's when null).
    // The window opens centred on the primary screen, moved above or below the first of
    // `keepClear` (screen rectangles: the recording bar) that it would cover.
    ImportedVideoWindow(const ImportedVideoWindowRequest& request, AudioPlayerFactory* audio,
                        const Clock* clock = nullptr, const std::vector<QRect>& keepClear = {},
                        QWidget* parent = nullptr);
    ~ImportedVideoWindow() override;

    ResultPlayer& player() const { return *player_; }
    ImportedVideoView* view() const { return view_; }
    QWidget* controls() const { return controls_; }
    QToolButton* playButton() const { return playButton_; }
    QToolButton* muteButton() const { return muteButton_; }
    QSlider* slider() const { return slider_; }
    QLabel* timeLabel() const { return timeLabel_; }

    // The controls float over the picture while the pointer is over the window, while the movie
    // does not play, and for a moment after the pointer last moved.
    static constexpr int kControlsLingerMs = 2500;
    void pointerMoved();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();
    void placeControls();
    void updateControlsVisibility();

    std::unique_ptr<ResultPlayer> player_;
    ImportedVideoView* view_ = nullptr;
    QWidget* controls_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QToolButton* muteButton_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QTimer linger_;
    bool hovering_ = false;
};

// The movie's picture, fitted into the view with black bars.
class ImportedVideoView final : public QWidget {
    Q_OBJECT
public:
    ImportedVideoView(ImportedVideoWindow& window, ResultPlayer& player, std::optional<double> aspect);
    // Where the picture is drawn.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ImportedVideoWindow& window_;
    ResultPlayer& player_;
    std::optional<double> aspect_;
};

// The take's handle on the window: play and pause as the take resumes and pauses (a movie that
// has ended stays on its last picture), close when it stops or is discarded. A window the user
// closed stays closed and plays no more.
class ImportedVideoPlayback final : public ImportedVideoPlayer {
public:
    explicit ImportedVideoPlayback(ImportedVideoWindow* window) : window_(window) {}
    ~ImportedVideoPlayback() override;

    void play() override;
    void pause() override;
    void close() override;

    ImportedVideoWindow* window() const { return window_.data(); }

private:
    QPointer<ImportedVideoWindow> window_;
};

// Opens the window for `request` on the primary screen, in front, playing.
std::unique_ptr<ImportedVideoPlayback> openImportedVideoWindow(const ImportedVideoWindowRequest& request,
                                                               AudioPlayerFactory* audio,
                                                               const Clock* clock = nullptr,
                                                               const std::vector<QRect>& keepClear = {});

}  // namespace zelvo
