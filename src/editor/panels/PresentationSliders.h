#pragma once
// How the recorded screen sits on the canvas: padding, rounded corners and background blur on the
// background record, and the screen shadow, shown from the first layer that is not a camera and
// written into every such layer with the layer list assigned once per change. Main thread.

#include "editor/kit/Binding.h"
#include "model/ShadowSettings.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace zelvo {

class PanelBindings;
namespace controls {
class ColorWell;
class SegmentedPicker;
class ValueSlider;
class ToggleSwitch;
}  // namespace controls

// The shadow of the first layer whose source is not a camera; without one, settings that are off.
ShadowSettings screenShadow(const std::vector<VideoLayer>& layers);
bool hasScreenLayer(const std::vector<VideoLayer>& layers);

// A part of the screen shadow: read from `screenShadow`, written by `edit` on the shadow of every
// layer that is not a camera, the list assigned once. Gone (writes dropped) while no such layer
// exists, so a change that could touch nothing takes no undo step.
template <class T>
Binding<T> screenShadowField(EditorState& editor, std::function<T(const ShadowSettings&)> get,
                             std::function<void(ShadowSettings&, const T&)> edit) {
    return Binding<T>(
        editor,
        [get](const EditorState& e) -> std::optional<T> {
            if (!hasScreenLayer(e.layers())) return std::nullopt;
            return get(screenShadow(e.layers()));
        },
        [edit](EditorState& e, const T& value) {
            std::vector<VideoLayer> layers = e.layers();
            for (VideoLayer& layer : layers)
                if (!layer.isCameraLayer()) edit(layer.shadow, value);
            e.setLayers(std::move(layers));
        },
        {&EditorState::layersChanged});
}

class PresentationSliders final : public QWidget {
    Q_OBJECT
public:
    struct Range {
        double lower, upper, reset;
    };
    static constexpr Range kPadding{0, 0.15, 0.055};
    static constexpr Range kCornerRadius{0, 80, 12};
    static constexpr Range kShadowOpacity{0, 1, 0.7};
    static constexpr Range kShadowRadius{0, 60, 45};
    static constexpr Range kShadowOffset{-50, 50, 0};
    static constexpr Range kShadowOffsetY{-50, 50, 4};
    static constexpr Range kBackgroundBlur{0, 20, 0};

    PresentationSliders(EditorState& editor, PanelBindings& bindings, QWidget* parent = nullptr);

    controls::ValueSlider* padding() const { return padding_; }
    controls::ValueSlider* cornerRadius() const { return cornerRadius_; }
    controls::ToggleSwitch* shadowSwitch() const { return shadowSwitch_; }
    QWidget* shadowControls() const { return shadowRows_; }
    controls::SegmentedPicker* shadowStyle() const { return style_; }
    controls::ColorWell* shadowColor() const { return color_; }
    QWidget* shadowColorRow() const { return colorRow_; }
    QWidget* shadowGradientRows() const { return gradientRows_; }
    const std::vector<controls::ColorWell*>& shadowGradientWells() const { return gradientWells_; }
    QPushButton* addShadowColor() const { return addColor_; }
    QPushButton* removeShadowColor() const { return removeColor_; }
    controls::ValueSlider* shadowOpacity() const { return opacity_; }
    controls::ValueSlider* shadowRadius() const { return radius_; }
    controls::ValueSlider* shadowOffsetX() const { return offsetX_; }
    controls::ValueSlider* shadowOffsetY() const { return offsetY_; }
    controls::ValueSlider* backgroundBlur() const { return blur_; }

private:
    controls::ValueSlider* slider(const QString& title, Range range, const QString& format, double multiplier,
                                const Binding<double>& binding);
    void refreshShadow();
    void rebuildGradientWells(std::size_t count);

    EditorState& editor_;
    PanelBindings& bindings_;
    controls::ValueSlider* padding_;
    controls::ValueSlider* cornerRadius_;
    QWidget* switchRow_;
    controls::ToggleSwitch* shadowSwitch_;
    QWidget* shadowRows_;
    controls::SegmentedPicker* style_;
    QWidget* colorRow_;
    controls::ColorWell* color_;
    QWidget* gradientRows_;
    QWidget* gradientWellRows_;
    std::vector<controls::ColorWell*> gradientWells_;
    QPushButton* addColor_;
    QPushButton* removeColor_;
    controls::ValueSlider* opacity_;
    controls::ValueSlider* radius_;
    controls::ValueSlider* offsetX_;
    controls::ValueSlider* offsetY_;
    controls::ValueSlider* blur_;
};

}  // namespace zelvo
