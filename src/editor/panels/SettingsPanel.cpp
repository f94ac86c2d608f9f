#include "editor/panels/SettingsPanel.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/DisclosureGroup.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/panels/AnimationSettingsSection.h"
#include "editor/panels/ContentShadowSection.h"
#include "editor/panels/PanelRows.h"
#include "state/AppState.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

constexpr int kInset = 16;

QLabel* headline(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(controls::headlineFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textPrimary());
    label->setPalette(palette);
    return label;
}

controls::DisclosureGroup* group(const QString& title, QWidget* content, int spaceBelow, QVBoxLayout* column,
                                 QWidget* parent) {
    auto* box = new controls::DisclosureGroup(title, parent);
    box->header()->setFont(controls::headlineFont());
    box->setTitleColor(Theme::textPrimary());
    content->setParent(box->content());
    box->contentLayout()->addWidget(content);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kInset, 0, kInset, 0);
    row->addWidget(box);
    column->addLayout(row);
    column->addSpacing(spaceBelow);
    return box;
}

// A headline with its buttons at the trailing end.
QHBoxLayout* actionRow(const QString& title, QVBoxLayout* column, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kInset, 0, kInset, 0);
    row->addWidget(headline(title, parent));
    row->addStretch(1);
    column->addLayout(row);
    column->addSpacing(16);
    return row;
}

QPushButton* accentButton(const QString& title, const QString& help, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(help);
    button->setFont(controls::subheadlineFont());
    const QColor accent = parent->palette().color(QPalette::Highlight);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 2px 4px; }")
                              .arg(accent.name()));
    return button;
}

QPushButton* instantEditButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("Edit"), parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(controls::systemFont(11, QFont::Medium));
    const QColor accent = parent->palette().color(QPalette::Highlight);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: rgba(%2, %3, %4, 15%); border: none; "
                                         "border-radius: 8px; padding: 7px 12px; }")
                              .arg(accent.name())
                              .arg(accent.red())
                              .arg(accent.green())
                              .arg(accent.blue()));
    return button;
}

}  // namespace

SettingsPanel::SettingsPanel(EditorState& editor, QWidget* parent) : SettingsPanel(editor, {}, {}, parent) {}

SettingsPanel::SettingsPanel(EditorState& editor, PanelServices services, BrandPanel::SectionFactory openerSection,
                             QWidget* parent)
    : QWidget(parent), editor_(editor) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    // "Brand" only shows or hides the brand column; the logo, opener and closer stay as they are.
    brandRow_ = new controls::PanelToggleRow(QStringLiteral("Brand"), true, this);
    column->addWidget(brandRow_);
    brand_ = new BrandPanel(editor, services, std::move(openerSection), this);
    column->addWidget(brand_);
    connect(brandRow_, &controls::PanelToggleRow::toggled, brand_, &QWidget::setVisible);
    addDivider(column, this);

    animationSection_ = new AnimationSettingsSection(editor, this);
    animation_ = group(QStringLiteral("Animation"), animationSection_, 8, column, this);
    addDivider(column, this);
    shadowSection_ = new ContentShadowSection(editor, this);
    shadow_ = group(QStringLiteral("Content Shadow"), shadowSection_, 16, column, this);
    addDivider(column, this);

    QHBoxLayout* instant = actionRow(QStringLiteral("Instant mode default"), column, this);
    edit_ = instantEditButton(this);
    instant->addWidget(edit_);
    addDivider(column, this);

    QHBoxLayout* styles = actionRow(QStringLiteral("Styles"), column, this);
    import_ = accentButton(QStringLiteral("Import"),
                           QStringLiteral("Apply a .zelvostyle brand look and set it as the default for future recordings"),
                           this);
    export_ = accentButton(
        QStringLiteral("Export"),
        QStringLiteral("Save the current brand look (camera, background, shadows, logo, opener, closer…) to a portable .zelvostyle file"),
        this);
    styles->addWidget(import_);
    styles->addWidget(export_);
    column->addStretch(1);

    // Without an application state (a free-standing editor) there is nothing to open or import.
    AppState* app = editor.appState();
    for (QAbstractButton* button : {edit_, import_, export_}) button->setEnabled(app != nullptr);
    connect(edit_, &QAbstractButton::clicked, this, [this] {
        if (AppState* state = editor_.appState()) state->openInstantDefaultEditor(AppPhase::editing());
    });
    connect(import_, &QAbstractButton::clicked, this, &SettingsPanel::confirmImport);
    connect(export_, &QAbstractButton::clicked, this, [this] {
        // The flow shows its own save panel; the click returns first.
        QTimer::singleShot(0, this, [this] {
            if (AppState* state = editor_.appState()) state->exportStylePreset();
        });
    });
}

void SettingsPanel::confirmImport() {
    if (confirmation_) return;
    confirmation_ = new QMessageBox(QMessageBox::Question, QString(),
                                    QStringLiteral("Apply this look now and use it for future recordings?"),
                                    QMessageBox::NoButton, this);
    QPushButton* importStyle = confirmation_->addButton(QStringLiteral("Import Style"), QMessageBox::AcceptRole);
    confirmation_->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    confirmation_->setDefaultButton(importStyle);
    confirmation_->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirmation_, &QMessageBox::finished, this, [this, importStyle] {
        const bool chosen = confirmation_ && confirmation_->clickedButton() == importStyle;
        confirmation_ = nullptr;
        if (!chosen) return;
        QTimer::singleShot(0, this, [this] {
            if (AppState* state = editor_.appState()) state->importStylePreset();
        });
    });
    confirmation_->open();
}

}  // namespace zelvo
