#pragma once
// The small floating panel that shows the live composite while an Instant take records: it pulls the
// newest frame 24 times a second and fits it on black inside rounded corners. Built on the first
// show and kept, with the place and size the user gave it, for the life of the process.
// Thread: main thread.

#include "state/InstantPreviewWindow.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <memory>

class QScreen;
class QSizeGrip;

namespace zelvo {

class InstantPreviewView final : public QWidget {
    Q_OBJECT
public:
    explicit InstantPreviewView(QWidget* parent = nullptr);

    void setFrame(std::shared_ptr<const PixelBuffer> frame);
    const std::shared_ptr<const PixelBuffer>& frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<const PixelBuffer> frame_;
    QWidget* grip_;
};

class InstantPreviewPanel final : public InstantPreviewWindow {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;
    static constexpr int kEdgeDistance = 24;
    static constexpr int kIntervalMs = 42;  // 24 pulls a second

    // `screen` gives the visible area the panel first sits in; the primary screen when empty.
    explicit InstantPreviewPanel(std::function<QScreen*()> screen = {});
    ~InstantPreviewPanel() override;

    void show(FrameProvider frameProvider) override;
    void hide() override;

    // None before the first show.
    QWidget* panel() const { return panel_.get(); }
    InstantPreviewView* view() const { return view_; }
    bool isPulling() const { return timer_.isActive(); }
    // One pull, as the timer does it.
    void tick();

    // Where the panel first sits in a visible area: its top-right corner 24 from the top and right.
    static QRect initialGeometry(const QRect& visibleArea);

private:
    std::function<QScreen*()> screen_;
    std::unique_ptr<QWidget> panel_;
    InstantPreviewView* view_ = nullptr;
    FrameProvider provider_;
    QTimer timer_;
};

}  // namespace zelvo
