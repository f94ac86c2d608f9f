#pragma once
// The main window's content while a project is edited: the top bar across the full width; below
// it the canvas over the timeline (given the height its content needs), the right panel and, at
// the window's right edge, the rail of panel buttons. It keeps the right panel on the selected
// layer's inspector, opens on the Audio panel for a single-screen project, and rebuilds its parts
// when another project is opened. It owns no editor data. Main thread.

#include "editor/shell/EditorShellServices.h"

#include <QtWidgets/QWidget>

#include <vector>

namespace zelvo {

class AppState;
class PanelRail;
class RightPanelHost;
class TopBar;

class EditorView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{1100, 700};

    EditorView(AppState& app, EditorShellServices services, QWidget* parent = nullptr);
    ~EditorView() override;

    // Until set, a quiet placeholder fills the slot.
    void setCanvasFactory(EditorPartFactory factory);
    void setTimelineFactory(EditorPartFactory factory);

    TopBar* topBar() const { return topBar_; }
    RightPanelHost* rightPanel() const { return rightPanel_; }
    PanelRail* rail() const { return rail_; }
    QWidget* canvas() const { return canvas_; }
    QWidget* timeline() const { return timeline_; }
    int timelineHeight() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildContent();
    void updateTimelineHeight();

    AppState& app_;
    EditorShellServices services_;
    TopBar* topBar_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* canvas_ = nullptr;
    QWidget* timeline_ = nullptr;
    RightPanelHost* rightPanel_ = nullptr;
    PanelRail* rail_ = nullptr;
    std::vector<QMetaObject::Connection> editorConnections_;
};

// The stand-in of a part whose view is not given: a plain fill of the editor's background.
class EditorPartPlaceholder final : public QWidget {
    Q_OBJECT
public:
    EditorPartPlaceholder(const QString& name, QWidget* parent = nullptr);
    QString name() const { return name_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
};

}  // namespace zelvo
