#pragma once
// The Settings panel: the animation and content-shadow groups, the entry to the Instant default
// layout and the import and export of brand looks. The host scrolls it; it owns no setting of its
// own. Main thread.

#include "editor/panels/BrandPanel.h"

#include <QtWidgets/QWidget>

class QAbstractButton;
class QMessageBox;

namespace zelvo {

class AnimationSettingsSection;
class ContentShadowSection;
class EditorState;

namespace controls {
class DisclosureGroup;
class PanelToggleRow;
}  // namespace controls

class SettingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPanel(EditorState& editor, QWidget* parent = nullptr);
    // The brand column uses `services` to choose files and show thumbnails, and `openerSection` for
    // the opening slide's editor.
    SettingsPanel(EditorState& editor, PanelServices services, BrandPanel::SectionFactory openerSection,
                  QWidget* parent = nullptr);

    controls::PanelToggleRow* brandRow() const { return brandRow_; }
    BrandPanel* brandPanel() const { return brand_; }

    controls::DisclosureGroup* animationGroup() const { return animation_; }
    controls::DisclosureGroup* shadowGroup() const { return shadow_; }
    AnimationSettingsSection* animationSection() const { return animationSection_; }
    ContentShadowSection* shadowSection() const { return shadowSection_; }
    QAbstractButton* editButton() const { return edit_; }
    QAbstractButton* importButton() const { return import_; }
    QAbstractButton* exportButton() const { return export_; }
    // The import confirmation while it is shown.
    QMessageBox* importConfirmation() const { return confirmation_; }

private:
    void confirmImport();

    EditorState& editor_;
    controls::PanelToggleRow* brandRow_;
    BrandPanel* brand_;
    controls::DisclosureGroup* animation_;
    controls::DisclosureGroup* shadow_;
    AnimationSettingsSection* animationSection_;
    ContentShadowSection* shadowSection_;
    QAbstractButton* edit_;
    QAbstractButton* import_;
    QAbstractButton* export_;
    QMessageBox* confirmation_ = nullptr;
};

}  // namespace zelvo
