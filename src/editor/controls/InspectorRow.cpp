#include "editor/controls/InspectorRow.h"

#include "editor/controls/PanelControls.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace zelvo::controls {

InspectorRow::InspectorRow(const QString& label, QWidget* content, QWidget* parent)
    : QWidget(parent), label_(captionLabel(label, this)), content_(content) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    label_->setFixedWidth(kLabelWidth);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(label_);
    if (content_ != nullptr) {
        content_->setParent(this);
        row->addWidget(content_, 1);
    }
}

}  // namespace zelvo::controls
