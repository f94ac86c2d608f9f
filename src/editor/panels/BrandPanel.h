#pragma once
// The brand column of the Settings panel: the "Logo", "Opener" and "Closer" switches, each showing
// its element's editor while it is on, and "Fade to black". Every switch writes the editor's brand
// records through a binding (one undo step per change); the sections are made when their switch
// turns on and dropped when it turns off, so their own state starts afresh. Main thread.

#include "editor/kit/PanelRegistry.h"

#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace zelvo {

class CloserSection;
class EditorState;
class LogoSection;
class PanelBindings;

namespace controls {
class PanelToggleRow;
}

class BrandPanel final : public QWidget {
    Q_OBJECT
public:
    // Makes the opening slide's editor; empty shows nothing under the "Opener" switch.
    using SectionFactory = std::function<QWidget*(QWidget* parent)>;

    BrandPanel(EditorState& editor, PanelServices services, SectionFactory openerSection, QWidget* parent = nullptr);

    controls::PanelToggleRow* logoRow() const { return logo_; }
    controls::PanelToggleRow* openerRow() const { return opener_; }
    controls::PanelToggleRow* closerRow() const { return closer_; }
    controls::PanelToggleRow* fadeRow() const { return fade_; }
    // Null while their switch is off.
    LogoSection* logoSection() const { return logoSection_; }
    QWidget* openerSection() const { return openerSection_; }
    CloserSection* closerSection() const { return closerSection_; }

private:
    void refresh();

    EditorState& editor_;
    PanelServices services_;
    SectionFactory makeOpener_;
    PanelBindings* bindings_;
    controls::PanelToggleRow* logo_;
    controls::PanelToggleRow* opener_;
    controls::PanelToggleRow* closer_;
    controls::PanelToggleRow* fade_;
    QVBoxLayout* logoBox_;
    QVBoxLayout* openerBox_;
    QVBoxLayout* closerBox_;
    LogoSection* logoSection_ = nullptr;
    QWidget* openerSection_ = nullptr;
    CloserSection* closerSection_ = nullptr;
};

}  // namespace zelvo
