#include "editor/panels/LayoutsPanel.h"

#include "editor/controls/PanelSectionHeader.h"
#include "editor/panels/BackgroundPanel.h"
#include "state/WallpaperLoader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {

WallpaperLoader& sharedWallpaperLoader(const EditorState& editor) {
    // Owned by the application, so a later application (tests) lists afresh.
    static QPointer<WallpaperLoader> shared;
    if (!shared)
        shared =
            new WallpaperLoader(systemWallpaperFolders(), editor.preferences().bundle().bundledBackgrounds(),
                                QCoreApplication::instance());
    return *shared;
}

LayoutsPanel::LayoutsPanel(EditorState& editor, const PanelServices& services, WallpaperLoader& wallpapers,
                           QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Background"), this));
    background_ = new BackgroundPanel(editor, services, wallpapers, true, this);
    column->addWidget(background_);
    column->addStretch(1);
}

}  // namespace zelvo
