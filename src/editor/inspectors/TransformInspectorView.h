#pragma once
// The layer inspector's Transform tab: position, size under the aspect lock, resize mode, anchor,
// rotation and skew, opacity, then the entrance and exit animations or, for a camera layer, the
// drop shadow. Every control writes the layer it was built for, by id; the tab refreshes in place.
// Main thread.

#include "platform/core/Uuid.h"

#include <QtWidgets/QWidget>

#include <memory>

class QAbstractButton;

namespace zelvo {

class EditorState;
class PanelBindings;

class TransformInspectorView final : public QWidget {
    Q_OBJECT
public:
    // Empty when the layer is not there.
    TransformInspectorView(EditorState& editor, const Uuid& layerID, QWidget* parent = nullptr);
    // View state only, on each time the view is made.
    bool lockAspectRatio() const { return *lock_; }
    QAbstractButton* lockChip() const { return lockChip_; }
    PanelBindings* bindings() const { return bindings_; }

private:
    void buildShadowColors(QWidget* holder);

    EditorState& editor_;
    Uuid layerID_;
    std::shared_ptr<bool> lock_ = std::make_shared<bool>(true);
    QAbstractButton* lockChip_ = nullptr;
    PanelBindings* bindings_ = nullptr;
};

}  // namespace zelvo
