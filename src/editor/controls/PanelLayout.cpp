#include "editor/controls/PanelLayout.h"

#include "editor/controls/PanelControls.h"

#include <QtWidgets/QVBoxLayout>

namespace zelvo::controls {

QWidget* panelInset(QWidget* content, QWidget* parent, int below, int above, int sides) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(sides, above, sides, below);
    layout->setSpacing(0);
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

QWidget* panelDivider(QWidget* parent, int around) { return panelDivider(parent, around, around, kPanelInset); }

QWidget* panelDivider(QWidget* parent, int above, int below, int sides) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(sides, above, sides, below);
    layout->addWidget(divider(box));
    return box;
}

void addDivider(QVBoxLayout* column, QWidget* parent, int spacing) {
    column->addSpacing(spacing);
    column->addWidget(divider(parent));
    column->addSpacing(spacing);
}

}  // namespace zelvo::controls
