#pragma once
// The card shown when an Instant take's movie is ready: it plays the movie with its own transport,
// lets the user drag the file out, save a copy, put it on the clipboard, open the take in the editor,
// record again or close. The movie itself is never changed.
// Thread: main thread.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMimeData;
class QSlider;
class QToolButton;

namespace zelvo {

enum class AnalyticsEvent;
class AnalyticsService;
class AppState;
class AudioPlayerFactory;
class Clock;
class ResultPlayer;

struct InstantResultServices {
    AnalyticsService* analytics = nullptr;
    AudioPlayerFactory* audio = nullptr;  // none: the card plays no sound
    const Clock* clock = nullptr;         // the picture's clock; the host's when null
    // The save panel: the chosen path, or none when cancelled.
    std::function<std::optional<std::filesystem::path>(const QString& proposedName, QWidget* over)> chooseSavePath;
    std::function<void(const std::filesystem::path&)> reveal;
    std::function<void(const std::filesystem::path&)> copyToClipboard;
    // Asked before an unsaved movie is thrown away; true discards.
    std::function<bool(QWidget* over)> confirmDiscard;
};

// Copies `movie` to `destination` through a temporary file beside it, so an existing file there is
// replaced only once the copy is whole. Throws zelvo::Error with the system's words.
void saveMovieCopy(const std::filesystem::path& movie, const std::filesystem::path& destination);

class InstantVideoArea;

class InstantResultView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 360;
    static constexpr int kMargin = 16;

    InstantResultView(AppState& state, InstantResultServices services, QWidget* parent = nullptr);
    ~InstantResultView() override;

    void save();
    void copy();
    void openInEditor();
    void recordAgain();
    void dismiss();

    ResultPlayer* player() const { return player_.get(); }
    const std::optional<std::filesystem::path>& savedDestination() const { return savedDestination_; }
    double aspect() const { return aspect_; }
    InstantVideoArea* videoArea() const { return videoArea_; }
    QWidget* warningRow() const { return warningRow_; }
    QToolButton* saveButton() const { return saveButton_; }
    QLabel* saveStatus() const { return saveStatus_; }
    QLabel* timeLabel() const { return timeLabel_; }
    QSlider* slider() const { return slider_; }

    // The drag's data: the movie's URL, for file managers and chats.
    std::unique_ptr<QMimeData> dragData() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class InstantVideoArea;
    void track(AnalyticsEvent event);
    void leave(bool again);
    void refreshSaved();
    void refreshTransport();

    AppState& state_;
    InstantResultServices services_;
    std::optional<std::filesystem::path> movie_;
    std::unique_ptr<ResultPlayer> player_;
    std::optional<std::filesystem::path> savedDestination_;
    double aspect_ = 16.0 / 9;
    bool anchored_ = false;

    InstantVideoArea* videoArea_ = nullptr;
    QWidget* warningRow_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QToolButton* muteButton_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QLabel* saveStatusIcon_ = nullptr;
    QLabel* saveStatus_ = nullptr;
    QToolButton* saveButton_ = nullptr;
};

// The movie's picture, fitted, with the "Drag to share" hint on hover; a drag hands out the file.
class InstantVideoArea final : public QWidget {
    Q_OBJECT
public:
    InstantVideoArea(InstantResultView& card, QWidget* parent);
    void setPlayer(ResultPlayer* player);
    bool isHovering() const { return hovering_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    InstantResultView& card_;
    QPointer<ResultPlayer> player_;
    bool hovering_ = false;
    QPoint pressAt_;
    bool pressed_ = false;
};

}  // namespace zelvo
