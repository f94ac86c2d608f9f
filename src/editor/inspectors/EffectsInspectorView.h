#pragma once
// The Display tab's effects: one row per effect of the layer, addressed by the effect's id (its
// switch, its intensity while on, its remove button), and the "Add Effect" menu of the ten types.
// Rows are added and removed in place as the list changes. Main thread.

#include "platform/core/Uuid.h"

#include <QtWidgets/QWidget>

#include <map>

class QPushButton;
class QVBoxLayout;

namespace zelvo {

class EditorState;
class PanelBindings;

class EffectsInspectorView final : public QWidget {
    Q_OBJECT
public:
    // Empty when the layer is not there.
    EffectsInspectorView(EditorState& editor, const Uuid& layerID, QWidget* parent = nullptr);
    QPushButton* addButton() const { return add_; }
    // The row of an effect, or null.
    QWidget* row(const Uuid& effectID) const;
    // In the list's order.
    std::vector<QWidget*> rows() const;
    PanelBindings* bindings() const { return bindings_; }

private:
    void syncRows();
    QWidget* makeRow(const Uuid& effectID);

    EditorState& editor_;
    Uuid layerID_;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::map<Uuid, QWidget*> rows_;
    QPushButton* add_ = nullptr;
    PanelBindings* bindings_ = nullptr;
};

}  // namespace zelvo
