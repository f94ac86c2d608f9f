#pragma once
// The bar along the top of the timeline: the playhead time, the transport buttons, the timeline's
// length, the razor, mute and hide tools, the delete button and the zoom controls. Thread: main thread.

#include <functional>
#include <string>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QLabel;
class QSlider;

namespace zelvo::editor {

class TimelineView;

// A 28 × 28 symbol button with a hover look and a tooltip drawn below it.
class TimelineToolButton : public QAbstractButton {
    Q_OBJECT

public:
    TimelineToolButton(std::string icon, QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return active_; }
    void setTooltipText(const QString& text);
    QString tooltipText() const { return tooltip_; }
    bool isHovered() const { return hovered_; }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showTip(bool show);

    std::string icon_;
    bool active_ = false;
    bool hovered_ = false;
    QString tooltip_;
    QLabel* tip_ = nullptr;
};

class TransportBar : public QWidget {
    Q_OBJECT

public:
    explicit TransportBar(TimelineView& view);

    // Brings the buttons, texts and the slider in line with the view and the editor state.
    void refresh();
    // Repaints only the playhead time.
    void refreshTime();

    TimelineToolButton* razorButton() const { return razor_; }
    TimelineToolButton* muteButton() const { return mute_; }
    TimelineToolButton* hideButton() const { return hide_; }
    TimelineToolButton* deleteButton() const { return delete_; }
    QAbstractButton* playButton() const { return play_; }
    QAbstractButton* skipStartButton() const { return skipStart_; }
    QAbstractButton* skipEndButton() const { return skipEnd_; }
    QSlider* zoomSlider() const { return slider_; }
    QString zoomText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect timeRect() const { return {12, 0, 60, height()}; }

    TimelineView& view_;
    QAbstractButton* skipStart_ = nullptr;
    QAbstractButton* play_ = nullptr;
    QAbstractButton* skipEnd_ = nullptr;
    QLabel* length_ = nullptr;
    TimelineToolButton* razor_ = nullptr;
    TimelineToolButton* mute_ = nullptr;
    TimelineToolButton* hide_ = nullptr;
    TimelineToolButton* delete_ = nullptr;
    QLabel* zoom_ = nullptr;
    QSlider* slider_ = nullptr;
    bool updatingSlider_ = false;
};

}  // namespace zelvo::editor
