#pragma once
// The editor's right-hand side: the rail of panel buttons at the window's right edge, the right
// panel with its header (title, a back button in a layer's inspector, one visibility switch for
// the cursor, touch and microphone panels) over the panel of the current mode, and the layer
// inspector with its three tabs. Panels come from the panel registry; a mode without one shows the
// host's empty state. Main thread.

#include "editor/kit/PanelRegistry.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;

namespace zelvo {

class AnalyticsService;
class EditorState;
class PanelBindings;
namespace controls {
class SegmentedPicker;
class ToggleSwitch;
}  // namespace controls

class RailButton final : public QAbstractButton {
    Q_OBJECT
public:
    RailButton(const QString& symbol, const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {50, 48}; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString symbol_;
    bool selected_ = false;
    bool hovered_ = false;
};

// The rail: rebuilt when the layers change, highlights follow the mode and the selection.
class PanelRail final : public QWidget {
    Q_OBJECT
public:
    PanelRail(EditorState& editor, const PanelRegistry& registry, AnalyticsService* analytics, QWidget* parent = nullptr);
    std::vector<RailButton*> buttons() const;
    RailButton* button(const QString& label, int nth = 0) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void updateHighlights();

    EditorState& editor_;
    const PanelRegistry& registry_;
    AnalyticsService* analytics_;
    std::vector<std::pair<RailButton*, std::optional<Uuid>>> layerButtons_;
    std::vector<std::pair<RailButton*, RightPanelMode>> modeButtons_;
};

class LayerInspectorPanel final : public QWidget {
    Q_OBJECT
public:
    LayerInspectorPanel(EditorState& editor, const PanelRegistry& registry, const PanelServices& services,
                        QWidget* parent = nullptr);
    LayerTab tab() const { return tab_; }
    controls::SegmentedPicker* tabs() const { return tabs_; }

private:
    void showTab(LayerTab tab);

    EditorState& editor_;
    const PanelRegistry& registry_;
    const PanelServices& services_;
    LayerTab tab_ = LayerTab::transform;
    controls::SegmentedPicker* tabs_;
    QScrollArea* scroll_;
};

class RightPanelHost final : public QWidget {
    Q_OBJECT
public:
    RightPanelHost(EditorState& editor, const PanelRegistry& registry, const PanelServices& services,
                   AnalyticsService* analytics, QWidget* parent = nullptr);
    QString title() const;
    QToolButton* backButton() const { return back_; }
    controls::ToggleSwitch* headerSwitch() const { return switch_; }
    // The panel shown below the header, or the empty state.
    QWidget* panel() const { return panel_; }
    bool showsEmptyState() const { return empty_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildPanel();
    void updateHeader();
    void bindHeaderSwitch(const PanelDescriptor* panel);

    EditorState& editor_;
    const PanelRegistry& registry_;
    const PanelServices& services_;
    AnalyticsService* analytics_;
    QWidget* header_;
    QToolButton* back_;
    QLabel* title_;
    controls::ToggleSwitch* switch_;
    QWidget* panel_ = nullptr;
    bool empty_ = false;
    std::optional<RightPanelMode> shownMode_;
    std::optional<Uuid> shownLayer_;
    const PanelDescriptor* switchPanel_ = nullptr;
    PanelBindings* switchBinding_ = nullptr;
};

}  // namespace zelvo
