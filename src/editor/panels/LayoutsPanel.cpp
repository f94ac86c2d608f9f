#include "editor/panels/LayoutsPanel.h"

#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/BackgroundPanel.h"
#include "editor/panels/CanvasSizeSection.h"
#include "editor/panels/LayoutActions.h"
#include "editor/panels/PanelRows.h"
#include "editor/panels/QuickLayoutsSection.h"
#include "editor/panels/SavedLayoutsSection.h"
#include "state/WallpaperLoader.h"
#include "ui/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {

LayoutsPanel::LayoutsPanel(EditorState& editor, const PanelServices& services, WallpaperLoader& wallpapers,
                           QWidget* parent)
    : QWidget(parent), bindings_(new PanelBindings(editor, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    quickLayouts_ = new QuickLayoutsSection(editor, *bindings_, this);
    column->addWidget(quickLayouts_);
    savedLayouts_ = new SavedLayoutsSection(editor, *bindings_, this);
    column->addWidget(savedLayouts_);
    addDivider(column, this, 8);

    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Background"), this));
    background_ = new BackgroundPanel(editor, services, wallpapers, true, this);
    column->addWidget(background_);
    addDivider(column, this, 8);

    openingSlide_ = symbolButton(QStringLiteral("Create opening slide"), QStringLiteral("photo.tv"), 11,
                                 Theme::textPrimary(), this);
    styleBorderedButton(openingSlide_);
    column->addWidget(panelInset(openingSlide_, this, 16));
    // The host replaces this panel later in the event loop, after the click has returned.
    connect(openingSlide_, &QPushButton::clicked, this, [&editor] { createOpeningSlide(editor); });
    addDivider(column, this, 8);

    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Canvas Size"), this));
    canvasSize_ = new CanvasSizeSection(editor, this);
    column->addWidget(canvasSize_);
    column->addStretch(1);
}

}  // namespace zelvo
