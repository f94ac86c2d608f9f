#pragma once
// The two-segment switch between recording for the editor ("Edit") and an Instant movie, written to
// the coordinator, with the brand-coloured highlight sliding to the chosen segment and a short icon
// animation on each change made here; and the microphone chip over the audio service, whose icon
// follows the live level. Thread: main thread.

#include "recording/RecordingTypes.h"
#include "recording_ui/RecordingUiServices.h"
#include "recording_ui/SourceWidgets.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QVariantAnimation;

namespace zelvo {

class AudioService;
class DesktopRecordingCoordinator;

class ModeSegment final : public QAbstractButton {
    Q_OBJECT
public:
    ModeSegment(RecordingMode mode, QString label, QString symbol, QWidget* parent);
    RecordingMode mode() const { return mode_; }
    void setSelectedLook(bool selected);
    bool isHovered() const { return hovered_; }
    // The icon's pop: its scale, turn and glow.
    double iconScale = 1;
    double iconAngle = 0;
    double glow = 0;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    RecordingMode mode_;
    QString symbol_;
    bool selected_ = false;
    bool hovered_ = false;
};

class RecordingModeToggle final : public QWidget {
    Q_OBJECT
public:
    RecordingModeToggle(DesktopRecordingCoordinator& coordinator, BarEvents events, QWidget* parent = nullptr);
    ModeSegment* segment(RecordingMode mode) const;
    // The symbol of the Edit segment: the first of the clapper symbols the table has.
    static QString clapSymbol(const std::function<bool(const QString&)>& hasSymbol);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(RecordingMode mode);
    void follow();
    void animate(bool instant);
    QRectF highlightRect() const;

    DesktopRecordingCoordinator& coordinator_;
    BarEvents events_;
    ModeSegment* edit_;
    ModeSegment* instant_;
    RecordingMode shown_;
    QVariantAnimation* slide_;
    QVariantAnimation* pop_;
    QVariantAnimation* glowFade_;
    double slidePosition_ = 0;  // 0 at the Edit segment, 1 at Instant
    bool popInstant_ = false;
};

// The microphone chip: "mic.fill" with the level while a microphone is chosen, else "mic.slash.fill".
class MicChip final : public QObject {
    Q_OBJECT
public:
    MicChip(AudioService& audio, StatusChip& chip);
    void refresh();

private:
    AudioService& audio_;
    StatusChip& chip_;
};

}  // namespace zelvo
