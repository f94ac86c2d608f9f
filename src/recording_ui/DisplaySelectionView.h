#pragma once
// The Display tab's panel: one card per display with a small snapshot (or the display symbol when
// the screen service lists none), a click adding or removing the display from the recorded set,
// and "Recording k of n screens" with two displays or more. The snapshots come from one slow
// capture stream per display, at the card's size and about once a second, only while the panel is
// shown; a card repaints when its picture changes. Thread: main thread; frames arrive on a queue.

#include "platform/capture/ScreenContent.h"
#include "recording_ui/PreviewImages.h"
#include "recording_ui/RecordingUiServices.h"

#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;

namespace zelvo {

class ScreenStream;
class SerialQueue;

class DisplayCard final : public QWidget {
    Q_OBJECT
public:
    DisplayCard(std::uint32_t displayID, QString name, QString size, bool symbolTile, QWidget* parent);
    std::uint32_t displayID() const { return displayID_; }
    const QString& name() const { return name_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    const std::shared_ptr<LatestFrame>& snapshot() const { return snapshot_; }
    // Paints the tile again with the newest snapshot.
    void snapshotArrived();
    bool hasSnapshot() const { return !image_.isNull(); }
    QRect tileRect() const { return {0, 0, 240, 150}; }

signals:
    void clicked(std::uint32_t displayID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::uint32_t displayID_;
    QString name_;
    QString size_;
    bool symbolTile_;
    bool selected_ = false;
    std::shared_ptr<LatestFrame> snapshot_ = std::make_shared<LatestFrame>();
    QImage image_;
};

class DisplaySelectionView final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSnapshotInterval{1000};

    DisplaySelectionView(const RecordingUiServices& services, QWidget* parent = nullptr);
    ~DisplaySelectionView() override;

    const std::vector<DisplayCard*>& cards() const { return cards_; }
    QLabel* countLine() const { return countLine_; }
    int runningSnapshotStreams() const { return static_cast<int>(streams_.size()); }
    bool isLoaded() const { return loaded_; }

signals:
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> load();
    void rebuildCards();
    void refreshSelection();
    void startSnapshots();
    void stopSnapshots();
    void toggle(std::uint32_t displayID);

    RecordingUiServices services_;
    QHBoxLayout* row_ = nullptr;
    QLabel* countLine_ = nullptr;
    std::vector<DisplayCard*> cards_;
    std::vector<CaptureDisplay> shown_;
    std::shared_ptr<SerialQueue> queue_;
    std::vector<std::unique_ptr<ScreenStream>> streams_;
    bool loaded_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::shared_ptr<int> snapshotToken_ = std::make_shared<int>(0);  // renewed when the streams stop
};

}  // namespace zelvo
