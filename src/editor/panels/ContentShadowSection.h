#pragma once
// The "Content Shadow" group of the Settings panel: the opacity and radius of the shadow the
// content casts on the background, each a slider bound to one field of the background (a drag is
// one undo step). No reset. Main thread.

#include <QtWidgets/QWidget>

namespace zelvo {

class EditorState;
class PanelBindings;

namespace controls {
class ValueSlider;
}

class ContentShadowSection final : public QWidget {
    Q_OBJECT
public:
    explicit ContentShadowSection(EditorState& editor, QWidget* parent = nullptr);

    controls::ValueSlider* opacityRow() const { return opacity_; }
    controls::ValueSlider* radiusRow() const { return radius_; }
    PanelBindings* bindings() const { return bindings_; }

private:
    PanelBindings* bindings_;
    controls::ValueSlider* opacity_;
    controls::ValueSlider* radius_;
};

}  // namespace zelvo
