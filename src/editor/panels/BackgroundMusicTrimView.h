#pragma once
// The background music's waveform with a start and an end handle that choose the part of the track
// that plays, and under it the start, the length chosen and the end. It reads the editor state
// afresh whenever the music, its trims or its waveform change and keeps nothing of its own; a drag
// writes the trim it moves on every move (no undo step: the trims are not part of the history).
// While the waveform is read it shows a spinner, and for music that cannot be played it says so.
// Main thread; the waveform is read by the editor state's worker.

#include "state/BackgroundMusicTrim.h"

#include <QtWidgets/QWidget>

class QLabel;
class QStackedLayout;

namespace zelvo {

class EditorState;
class ProgressSpinner;

class BackgroundMusicTrimView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWaveformHeight = 60;
    static constexpr int kHandleWidth = 6;
    static constexpr int kHandleHitWidth = 20;
    static constexpr const char* kUnplayableText = "This file can't be played";

    explicit BackgroundMusicTrimView(EditorState& editor, QWidget* parent = nullptr);

    // The trims, the track's duration and the handles' fractions as the editor holds them now.
    BackgroundMusicTrim trim() const;
    // A drag of a handle to `x`, px from the waveform's left edge, at the waveform's present width.
    // Nothing is written while the waveform has no width.
    void dragStartHandle(double x);
    void dragEndHandle(double x);

    QWidget* waveform() const { return waveform_; }
    ProgressSpinner* spinner() const { return spinner_; }
    QLabel* unplayableLabel() const { return unplayable_; }
    QLabel* startLabel() const { return start_; }
    QLabel* selectedLabel() const { return selected_; }
    QLabel* endLabel() const { return end_; }
    // The handles' centres in the waveform, px.
    double startHandleX() const;
    double endHandleX() const;

private:
    void refresh();

    EditorState& editor_;
    QStackedLayout* stack_;
    QWidget* loaded_;
    QWidget* waveform_;
    ProgressSpinner* spinner_;
    QLabel* unplayable_;
    QLabel* start_;
    QLabel* selected_;
    QLabel* end_;
};

}  // namespace zelvo
