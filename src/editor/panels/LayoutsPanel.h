#pragma once
// The right-hand panel of the layouts mode: for now the "Background" section, the background panel
// embedded with its presentation sliders. Main thread.

#include "editor/kit/PanelRegistry.h"

#include <QtWidgets/QWidget>

namespace zelvo {

class BackgroundPanel;
class WallpaperLoader;

// The process's wallpaper library, listed on a worker the first time it is asked for and kept
// while the application lives.
WallpaperLoader& sharedWallpaperLoader(const EditorState& editor);

class LayoutsPanel final : public QWidget {
    Q_OBJECT
public:
    LayoutsPanel(EditorState& editor, const PanelServices& services, WallpaperLoader& wallpapers,
                 QWidget* parent = nullptr);
    BackgroundPanel* background() const { return background_; }

private:
    BackgroundPanel* background_;
};

}  // namespace zelvo
