#pragma once
// The Device tab's panel: the capture devices that deliver a phone's or tablet's screen, a strip of
// cards when there are two or more, and the chosen device's live preview; without devices an
// explanation and a Refresh button. Choosing a device, or opening the panel with one present,
// makes it the recording's source and starts its preview. The preview paints the latest frame the
// device service published, never queueing frames. Thread: main thread.

#include "platform/capture/VideoCapture.h"
#include "recording_ui/RecordingUiServices.h"

#include <QtWidgets/QWidget>

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QPushButton;
class QStackedLayout;

namespace zelvo {

class DevicePreview final : public QWidget {
    Q_OBJECT
public:
    explicit DevicePreview(QWidget* parent = nullptr);
    void setFrame(PixelBufferRef frame);
    bool hasFrame() const { return frame_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PixelBufferRef frame_;
    QRect drawnRect_;
};

class DeviceCard final : public QWidget {
    Q_OBJECT
public:
    DeviceCard(VideoDevice device, bool selected, QWidget* parent);
    const VideoDevice& device() const { return device_; }
    bool isSelected() const { return selected_; }

signals:
    void chosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    VideoDevice device_;
    bool selected_;
};

class DeviceSelectionView final : public QWidget {
    Q_OBJECT
public:
    DeviceSelectionView(const RecordingUiServices& services, QWidget* parent = nullptr);

    void refreshDevices();
    void ensurePreview();
    void select(const VideoDevice& device);
    const std::optional<std::string>& previewingDeviceID() const { return previewingDeviceID_; }
    const std::vector<DeviceCard*>& cards() const { return cards_; }
    QPushButton* refreshButton() const { return refreshButton_; }
    DevicePreview* preview() const { return preview_; }
    bool showsEmptyState() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> startPreview(VideoDevice device);
    void rebuild();

    RecordingUiServices services_;
    std::optional<std::string> previewingDeviceID_;
    std::size_t deviceCount_ = 0;
    QStackedLayout* pages_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* devices_ = nullptr;
    QWidget* strip_ = nullptr;
    QHBoxLayout* stripRow_ = nullptr;
    QWidget* waiting_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    DevicePreview* preview_ = nullptr;
    std::vector<DeviceCard*> cards_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelvo
