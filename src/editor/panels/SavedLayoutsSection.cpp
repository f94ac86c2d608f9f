#include "editor/panels/SavedLayoutsSection.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/controls/Popover.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/LayoutActions.h"
#include "editor/panels/PanelRows.h"
#include "platform/ui/UiSymbols.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace zelvo {
namespace {

constexpr int kPopoverWidth = 240;

// A layout's name as long as its row allows, cut with an ellipsis beyond; the whole name is the
// button's tooltip.
class NameButton final : public QPushButton {
public:
    NameButton(const QString& name, QWidget* parent) : QPushButton(name, parent), name_(name) {
        setToolTip(name);
        setAccessibleName(name);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        const int room = width() - iconSize().width() - 8;
        setText(fontMetrics().elidedText(name_, Qt::ElideRight, std::max(room, 0)));
    }

private:
    QString name_;
};

QPushButton* applyButton(const QString& name, QWidget* parent) {
    const QColor accent = parent->palette().color(QPalette::Highlight);
    QPushButton* button = new NameButton(name, parent);
    button->setIcon(QIcon(uiSymbolPixmap(QStringLiteral("rectangle.3.group"), 12, accent, button->devicePixelRatioF())));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setFont(controls::subheadlineFont());
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                         "padding: 0px; text-align: left; }")
                              .arg(Theme::textPrimary().name()));
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

}  // namespace

SavedLayoutsSection::SavedLayoutsSection(EditorState& editor, PanelBindings& bindings, QWidget* parent)
    : QWidget(parent), editor_(editor) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    group_ = new QWidget(this);
    auto* groupColumn = new QVBoxLayout(group_);
    groupColumn->setContentsMargins(0, 0, 0, 8);
    groupColumn->setSpacing(0);
    groupColumn->addSpacing(4);
    groupColumn->addWidget(controls::divider(group_));
    groupColumn->addSpacing(4);
    groupColumn->addWidget(new controls::PanelSectionHeader(QStringLiteral("Saved Presets"), group_));
    rowColumn_ = new QVBoxLayout;
    rowColumn_->setSpacing(4);
    groupColumn->addLayout(rowColumn_);
    column->addWidget(group_);

    save_ = symbolButton(QStringLiteral("Save Current Layout"), QStringLiteral("plus"), 11, Theme::textPrimary(), this);
    styleBorderedButton(save_);
    column->addWidget(panelInset(save_, this, 16));
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!popover_) buildPopover();
        popover_->showAnchored();
        name_->setFocus();
    });

    bindings.watch(&EditorState::savedLayoutsChanged);
    bindings.watch(&EditorState::layersChanged);
    bindings.onRefresh([this] { refresh(); });
    refresh();
}

void SavedLayoutsSection::refresh() {
    // Rows are made only when the listed layouts change, not on every change of the layers.
    std::vector<std::pair<Uuid, std::string>> listed;
    const std::vector<Layout> offered = offeredSavedLayouts(editor_);
    for (const Layout& layout : offered) listed.emplace_back(layout.id, layout.name);
    // The group, divider and header included, shows only over rows.
    group_->setHidden(offered.empty());
    if (listed == shown_) return;
    shown_ = std::move(listed);
    for (const Row& row : rows_) {
        QWidget* line = row.apply->parentWidget();
        line->hide();
        line->deleteLater();
    }
    rows_.clear();
    for (const Layout& layout : offered) addRow(layout);
}

void SavedLayoutsSection::addRow(const Layout& layout) {
    auto* row = new QWidget(group_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(kPanelInset, 6, kPanelInset, 6);
    QPushButton* apply = applyButton(QString::fromStdString(layout.name), row);
    QPushButton* keyframe = plainSymbolButton(QStringLiteral("diamond"), 10, Theme::textSecondary(),
                                              QStringLiteral("Add as view keyframe at playhead"), row);
    QPushButton* remove = plainSymbolButton(QStringLiteral("xmark"), 9, Theme::textTertiary(), {}, row);
    line->addWidget(apply, 1);
    line->addWidget(keyframe);
    line->addWidget(remove);
    rowColumn_->addWidget(row);
    rows_.push_back({layout.id, apply, keyframe, remove});

    // A layout that matches no layer changes nothing, silently.
    const auto withLayout = [this, id = layout.id](auto action) {
        return [this, id, action] {
            for (const Layout& saved : editor_.savedLayouts())
                if (saved.id == id) {
                    action(editor_, saved);
                    return;
                }
        };
    };
    connect(apply, &QPushButton::clicked, this, withLayout(&applySavedLayout));
    connect(keyframe, &QPushButton::clicked, this, withLayout(&addLayoutKeyframe));
    connect(remove, &QPushButton::clicked, this, [this, id = layout.id] { deleteSavedLayout(editor_, id); });
}

void SavedLayoutsSection::buildPopover() {
    popover_ = new controls::Popover(save_);
    auto* content = new QWidget;
    content->setFixedWidth(kPopoverWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Save Layout"), content);
    title->setFont(controls::headlineFont());
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Theme::textPrimary());
    title->setPalette(palette);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    name_ = new QLineEdit(content);
    name_->setPlaceholderText(QStringLiteral("Name"));
    column->addWidget(name_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), content);
    styleBorderedButton(cancel_);
    confirm_ = new QPushButton(QStringLiteral("Save"), content);
    styleBorderedButton(confirm_, true);
    confirm_->setEnabled(false);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    popover_->setContent(content);

    // The name is not trimmed: a name of spaces is a name.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) { confirm_->setEnabled(!text.isEmpty()); });
    // Cancel, like a click outside, keeps what was typed for the next time.
    connect(cancel_, &QPushButton::clicked, popover_, &QWidget::hide);
    connect(confirm_, &QPushButton::clicked, this, [this] {
        if (name_->text().isEmpty()) return;
        editor_.saveCurrentLayout(name_->text().toStdString());
        name_->clear();
        popover_->hide();
    });
}

}  // namespace zelvo
