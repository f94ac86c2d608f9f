#include "editor/panels/BrandPanel.h"

#include "editor/controls/PanelControls.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/CloserSection.h"
#include "editor/panels/LogoSection.h"
#include "editor/panels/LogoSetEdits.h"
#include "editor/panels/PanelRows.h"
#include "state/EditorState.h"

#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

constexpr int kSpaceBelowSection = 12;

QVBoxLayout* sectionBox(QVBoxLayout* column, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(kPanelInset, 0, kPanelInset, 0);
    layout->setSpacing(0);
    column->addWidget(box);
    return layout;
}

// A section lives exactly while its switch is on: shown, it is made; hidden, it is dropped.
template <class Make>
void keep(QWidget*& section, bool on, QVBoxLayout* box, Make make) {
    if (on == (section != nullptr)) return;
    if (!on) {
        delete section;
        section = nullptr;
        while (QLayoutItem* item = box->takeAt(0)) delete item;
        box->parentWidget()->hide();
        return;
    }
    section = make(box->parentWidget());
    if (section == nullptr) return;
    box->addWidget(section);
    box->addSpacing(kSpaceBelowSection);
    box->parentWidget()->show();
}

}  // namespace

BrandPanel::BrandPanel(EditorState& editor, PanelServices services, SectionFactory openerSection, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      services_(services),
      makeOpener_(std::move(openerSection)),
      bindings_(new PanelBindings(editor, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    logo_ = new controls::PanelToggleRow(QStringLiteral("Logo"), false, this);
    column->addWidget(logo_);
    logoBox_ = sectionBox(column, this);
    addDivider(column, this);
    opener_ = new controls::PanelToggleRow(QStringLiteral("Opener"), false, this);
    column->addWidget(opener_);
    openerBox_ = sectionBox(column, this);
    addDivider(column, this);
    closer_ = new controls::PanelToggleRow(QStringLiteral("Closer"), false, this);
    column->addWidget(closer_);
    closerBox_ = sectionBox(column, this);
    fade_ = new controls::PanelToggleRow(QStringLiteral("Fade to black"), true, this);
    column->addWidget(fade_);
    for (QVBoxLayout* box : {logoBox_, openerBox_, closerBox_}) box->parentWidget()->hide();

    // "Logo" makes a fresh overlay each time it turns on and removes it when it turns off.
    const Binding<bool> logoOn(
        editor, [](const EditorState& e) -> std::optional<bool> { return e.logoOverlay().has_value(); },
        [](EditorState& e, const bool& on) {
            if (!on) return e.setLogoOverlay(std::nullopt);
            e.setLogoOverlay(newLogoOverlay(e.logoSets(), productLogoPicture(e.preferences().bundle())));
        },
        {&EditorState::logoOverlayChanged}, noUndoStep);
    bindings_->bind(logo_->toggle(), logoOn);

    bindings_->bind(opener_->toggle(), bind::field(editor, records::openingSlide, &ThumbnailSettings::isEnabled));
    connect(opener_->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
        if (on) editor_.playback().seek(0);
        trackUsage(editor_, AnalyticsEvent::thumbnailToggled, {{"enabled", on}});
    });

    // Turning the closer on without a clip takes the bundled one, in the same assignment.
    const Binding<bool> closerOn(
        editor, [](const EditorState& e) -> std::optional<bool> { return e.closerSettings().isEnabled; },
        [](EditorState& e, const bool& on) {
            CloserSettings closer = e.closerSettings();
            closer.isEnabled = on;
            if (on && !closer.videoURL && !closer.videoData) closer.videoURL = e.preferences().bundle().bundledCloserURL();
            e.setCloserSettings(std::move(closer));
        },
        {&EditorState::closerSettingsChanged}, noUndoStep);
    bindings_->bind(closer_->toggle(), closerOn);
    bindings_->bind(fade_->toggle(), bind::field(editor, records::closer, &CloserSettings::fadeToBlack));

    bindings_->watch(&EditorState::logoOverlayChanged);
    bindings_->watch(&EditorState::thumbnailSettingsChanged);
    bindings_->watch(&EditorState::closerSettingsChanged);
    bindings_->onRefresh([this] { refresh(); });
    bindings_->refresh();
}

void BrandPanel::refresh() {
    QWidget* logo = logoSection_;
    keep(logo, editor_.logoOverlay().has_value(), logoBox_,
         [this](QWidget* parent) { return new LogoSection(editor_, services_.media, parent); });
    logoSection_ = static_cast<LogoSection*>(logo);
    keep(openerSection_, editor_.thumbnailSettings().isEnabled && makeOpener_, openerBox_,
         [this](QWidget* parent) { return makeOpener_(parent); });
    QWidget* closer = closerSection_;
    keep(closer, editor_.closerSettings().isEnabled, closerBox_,
         [this](QWidget* parent) { return new CloserSection(editor_, services_, parent); });
    closerSection_ = static_cast<CloserSection*>(closer);
}

}  // namespace zelvo
