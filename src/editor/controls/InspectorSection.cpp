#include "editor/controls/InspectorSection.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/DisclosureGroup.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ToggleSwitch.h"
#include "ui/Theme.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo::controls {
namespace {

QFont sectionTitleFont() {
    QFont font = captionFont();
    font.setWeight(QFont::DemiBold);
    return font;
}

// The rows' column: 6 px apart, 8 px below.
void setRowSpacing(QVBoxLayout* rows) {
    rows->setContentsMargins(0, 0, 0, 8);
    rows->setSpacing(6);
}

QVBoxLayout* sectionColumn(QWidget* section) {
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

}  // namespace

InspectorSection::InspectorSection(const QString& title, QWidget* parent)
    : QWidget(parent), title_(title), group_(new DisclosureGroup(title.toUpper(), this)), divider_(controls::divider(this)) {
    QVBoxLayout* column = sectionColumn(this);
    group_->header()->setFont(sectionTitleFont());
    group_->setContentsMargins(0, 4, 0, 4);
    setRowSpacing(group_->contentLayout());
    column->addWidget(group_);
    column->addWidget(divider_);
}

QString InspectorSection::shownTitle() const { return group_->title(); }

void InspectorSection::addRow(QWidget* row) { group_->contentLayout()->addWidget(row); }

QVBoxLayout* InspectorSection::rows() const { return group_->contentLayout(); }

bool InspectorSection::isExpanded() const { return group_->isExpanded(); }

void InspectorSection::setExpanded(bool expanded) { group_->setExpanded(expanded); }

InspectorSectionWithToggle::InspectorSectionWithToggle(const QString& title, bool on, ContentFactory content,
                                                       QWidget* parent)
    : QWidget(parent),
      title_(title),
      on_(on),
      factory_(std::move(content)),
      titleLabel_(new QLabel(title.toUpper(), this)),
      toggle_(new ToggleSwitch(this)),
      body_(new QVBoxLayout),
      divider_(controls::divider(this)) {
    QVBoxLayout* column = sectionColumn(this);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 4, 0, 4);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(sectionTitleFont());
    QPalette text = titleLabel_->palette();
    text.setColor(QPalette::WindowText, Theme::textSecondary());
    titleLabel_->setPalette(text);
    header->addWidget(titleLabel_);
    header->addStretch(1);
    toggle_->setChecked(on);
    header->addWidget(toggle_);
    column->addLayout(header);
    setRowSpacing(body_);
    column->addLayout(body_);
    column->addWidget(divider_);
    showContent();
    connect(toggle_, &QAbstractButton::clicked, this, [this](bool checked) {
        if (checked == on_) return;
        on_ = checked;
        showContent();
        emit toggled(on_);
    });
}

QString InspectorSectionWithToggle::shownTitle() const { return titleLabel_->text(); }

void InspectorSectionWithToggle::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    const QSignalBlocker quiet(toggle_);
    toggle_->setChecked(on);
    showContent();
}

void InspectorSectionWithToggle::showContent() {
    if (content_ != nullptr) {
        // Out of the tree at once; deleted once whatever signal got here has returned.
        body_->removeWidget(content_);
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
        content_ = nullptr;
    }
    if (on_ && factory_) {
        content_ = factory_(this);
        if (content_ != nullptr) {
            body_->addWidget(content_);
            content_->show();  // now, not on the layout's later pass, so it is measured at once
        }
    }
    body_->setContentsMargins(0, 0, 0, content_ != nullptr ? 8 : 0);
    // The outer column measures afresh now, not on the next layout pass.
    layout()->invalidate();
    updateGeometry();
}

}  // namespace zelvo::controls
