#pragma once
// The opening slide's editor under the brand panel's "Opener" switch: its mode ("Frame", "Image",
// "Text", "Video") and the rows of that mode, built once and shown or hidden in place. Every control
// writes the slide through a binding (one undo step per change or drag); pictures and movies are
// read and checked on workers (OpeningSlideMedia), and the previews are decoded there too, at the
// size they are drawn. Main thread.

#include "editor/kit/PanelRegistry.h"
#include "model/Coding.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace zelvo {

class EditorState;
class OpeningTextControls;
class OpeningTextPositionControls;
class PanelBindings;
struct TextPreset;

namespace controls {
class SegmentedPicker;
class ValueSlider;
class ToggleSwitch;
}  // namespace controls

class ThumbnailSettingsSection final : public QWidget {
    Q_OBJECT
public:
    ThumbnailSettingsSection(EditorState& editor, PanelServices services, QWidget* parent = nullptr);

    // What a style tile does: the style's six fields in one assignment, one undo step.
    static void applyTextPreset(EditorState& editor, const TextPreset& preset);

    controls::SegmentedPicker* modePicker() const { return mode_; }
    controls::ValueSlider* stillDuration() const { return stillDuration_; }
    controls::SegmentedPicker* sourcePicker() const { return source_; }
    QLabel* frameTimeReadout() const { return frameTime_; }
    QPushButton* captureButton() const { return capture_; }
    QPushButton* chooseImageButton() const { return chooseImage_; }
    QLabel* imageLoaded() const { return imageLoaded_; }
    controls::ToggleSwitch* imageTextSwitch() const { return imageText_; }
    OpeningTextControls* textControls() const { return textControls_; }
    OpeningTextPositionControls* positionControls() const { return positionControls_; }
    controls::ValueSlider* backgroundBlur() const { return blur_; }
    controls::ValueSlider* fadeDuration() const { return fade_; }
    QPushButton* chooseVideoButton() const { return chooseVideo_; }
    QLabel* videoName() const { return videoName_; }
    QLabel* videoDurationLabel() const { return videoDuration_; }
    // Why the last chosen file or capture was refused; empty when it was not.
    QString problem() const;

    // The picture each preview shows now (null when it shows none).
    QImage framePreview() const;
    QImage imagePreview() const;

private:
    // A preview that follows picture bytes of the slide, decoded on a worker when they change.
    struct Preview {
        QWidget* view = nullptr;
        std::optional<Data> shownFor;
        std::uint64_t request = 0;
    };

    void refresh();
    void follow(Preview& preview, const std::optional<Data>& bytes);
    void showProblem(const QString& message);

    EditorState& editor_;
    PanelServices services_;
    PanelBindings* bindings_;
    controls::SegmentedPicker* mode_;
    QWidget* durationRow_;
    controls::ValueSlider* stillDuration_;
    QWidget* frameGroup_;
    controls::SegmentedPicker* source_;
    QLabel* frameTime_;
    QPushButton* capture_;
    Preview frame_;
    QWidget* imageGroup_;
    QPushButton* chooseImage_;
    QWidget* imageCheck_;
    QLabel* imageLoaded_;
    Preview image_;
    controls::ToggleSwitch* imageText_;
    OpeningTextControls* textControls_;
    OpeningTextPositionControls* positionControls_;
    QWidget* textGroup_;
    controls::ValueSlider* blur_;
    controls::ValueSlider* fade_;
    QWidget* videoGroup_;
    QPushButton* chooseVideo_;
    QWidget* videoCheck_;
    QLabel* videoName_;
    QLabel* videoDuration_;
    QLabel* problem_;
};

}  // namespace zelvo
