#pragma once
// The right-hand panel of the layouts mode: the built-in and saved layer layouts, the background
// panel embedded with its presentation sliders, the way to the opening slide and the canvas size.
// Main thread.

#include "editor/kit/PanelRegistry.h"

#include <QtWidgets/QWidget>

class QPushButton;

namespace zelvo {

class BackgroundPanel;
class CanvasSizeSection;
class PanelBindings;
class QuickLayoutsSection;
class SavedLayoutsSection;
class WallpaperLoader;

class LayoutsPanel final : public QWidget {
    Q_OBJECT
public:
    LayoutsPanel(EditorState& editor, const PanelServices& services, WallpaperLoader& wallpapers,
                 QWidget* parent = nullptr);
    QuickLayoutsSection* quickLayouts() const { return quickLayouts_; }
    SavedLayoutsSection* savedLayouts() const { return savedLayouts_; }
    BackgroundPanel* background() const { return background_; }
    QPushButton* openingSlideButton() const { return openingSlide_; }
    CanvasSizeSection* canvasSize() const { return canvasSize_; }
    PanelBindings* bindings() const { return bindings_; }

private:
    PanelBindings* bindings_;
    QuickLayoutsSection* quickLayouts_;
    SavedLayoutsSection* savedLayouts_;
    BackgroundPanel* background_;
    QPushButton* openingSlide_;
    CanvasSizeSection* canvasSize_;
};

}  // namespace zelvo
