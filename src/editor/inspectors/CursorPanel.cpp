#include "editor/inspectors/CursorPanel.h"

#include "accounts/AnalyticsService.h"
#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/MenuPicker.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/inspectors/CursorSetViews.h"
#include "editor/inspectors/InspectorParts.h"
#include "editor/inspectors/SelectedZoomEditor.h"
#include "editor/kit/BackgroundWork.h"
#include "editor/kit/MediaChooser.h"
#include "editor/kit/PanelBindings.h"
#include "editor/kit/PanelRegistry.h"
#include "editor/kit/Usage.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <span>

namespace zelvo {
namespace {

using controls::PanelToggleRow;
using controls::SliderOptions;
using controls::ValueSlider;

constexpr double kDefaultScale = 1.2;

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A part of the active set, written as one change of the cursor settings: a built-in set is first
// cloned into a custom one (and the clone announced), the edit lands on the clone.
template <class T>
Binding<T> activeSetPart(EditorState& editor, std::function<T(const CursorSet&)> get,
                         std::function<CursorSetEdit(CursorSettings&, const T&)> edit) {
    return Binding<T>(
        editor, [get](const EditorState& e) -> std::optional<T> { return get(e.cursorSettings().activeSet()); },
        [edit](EditorState& e, const T& value) {
            CursorSettings settings = e.cursorSettings();
            const CursorSetEdit result = edit(settings, value);
            e.setCursorSettings(std::move(settings));
            if (result.clonedFrom) trackUsage(e, AnalyticsEvent::cursorSetCustomized, {{"base", *result.clonedFrom}});
        },
        {&EditorState::cursorSettingsChanged});
}

// The same colour of all four variants: the four are compared, so a colour that only the pointer
// has already still reaches the other three.
using FourColors = std::array<CodableColor, 4>;
Binding<FourColors> allFourColors(EditorState& editor, CodableColor CursorVariant::*color,
                                  CursorSetEdit (*setAll)(CursorSettings&, const CodableColor&)) {
    return activeSetPart<FourColors>(
        editor,
        [color](const CursorSet& set) {
            return FourColors{set.pointer.*color, set.iBeam.*color, set.handHover.*color, set.handClick.*color};
        },
        [setAll](CursorSettings& settings, const FourColors& colors) { return setAll(settings, colors[0]); });
}

Binding<CursorVariant> variantBinding(EditorState& editor, CursorVariantSlot slot) {
    return activeSetPart<CursorVariant>(
        editor, [slot](const CursorSet& set) { return variantOf(set, slot); },
        [slot](CursorSettings& settings, const CursorVariant& v) { return updateVariant(settings, slot, v); });
}

QLabel* note(const QString& text, const QColor& color, QWidget* parent) {
    QLabel* label = footnoteLabel(text, parent);
    setTextColor(label, color);
    return label;
}

// A slider row with no reset and a caption of `captionWidth` on its left.
ValueSlider* valueRow(const QString& caption, int captionWidth, const char* format, double lower, double upper,
                      double multiplier, QWidget* parent) {
    return new ValueSlider(SliderOptions::continuous(lower, upper, QString::fromUtf8(format), multiplier)
                               .withoutReset()
                               .captioned(caption, captionWidth),
                           parent);
}

QStringList titlesOf(std::span<const std::string_view> choices) {
    QStringList titles;
    for (std::string_view choice : choices) titles << fromView(choice);
    return titles;
}

// A menu over fixed texts bound to a text field; a stored text not among them marks no entry.
template <std::size_t N>
controls::MenuPicker* textMenu(PanelBindings& bindings, const Binding<std::string>& binding,
                               const std::array<std::string_view, N>& choices, QWidget* parent) {
    auto* menu = new controls::MenuPicker(titlesOf(choices), {}, parent);
    QObject::connect(menu, &controls::MenuPicker::indexChosen, menu, [binding, choices](int index) {
        if (index >= 0 && std::size_t(index) < N) binding.write(std::string(choices[std::size_t(index)]));
    });
    bindings.watch(binding);
    bindings.onRefresh([menu, binding, choices] {
        const std::string value = binding.valueOr({});
        int index = -1;
        for (std::size_t i = 0; i < N; ++i)
            if (choices[i] == value) index = int(i);
        menu->setCurrentIndex(index);
    });
    return menu;
}

}  // namespace

CursorPanel::CursorPanel(EditorState& editor, const PanelServices& services, QWidget* parent)
    : QWidget(parent), editor_(editor), services_(services), bindings_(new PanelBindings(editor, this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    content_ = new QWidget(this);
    outer->addWidget(content_);
    outer->addStretch(1);

    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    QWidget* c = content_;

    // The selected click zoom and its divider.
    zoomBlock_ = new QWidget(c);
    auto* zoomColumn = new QVBoxLayout(zoomBlock_);
    zoomColumn->setContentsMargins(0, 12, 0, 0);
    zoomColumn->setSpacing(0);
    zoomEditor_ = new SelectedZoomEditor(editor_, zoomBlock_);
    zoomColumn->addWidget(zoomEditor_);
    zoomColumn->addWidget(panelDivider(zoomBlock_, 8));
    column->addWidget(zoomBlock_);

    // Touch cursor.
    column->addSpacing(12);
    touch_ = new PanelToggleRow(QStringLiteral("Touch cursor (mobile)"), false, c);
    bindings_->bind(touch_->toggle(), bind::field(editor_, &CursorSettings::touchCursorMode));
    connect(touch_->toggle(), &QAbstractButton::clicked, this,
            [this](bool on) { trackUsage(editor_, AnalyticsEvent::touchCursorModeToggled, {{"enabled", on}}); });
    column->addWidget(touch_);
    column->addWidget(panelInset(note(QStringLiteral("Shows clicks as taps and drags as swipes, styled in the Touch "
                                                     "panel. Add pinch/rotate and multi-finger gestures from the "
                                                     "Touch tab."),
                                      Theme::textTertiary(), c),
                                 c, 4));
    column->addWidget(panelDivider(c, 6));

    buildSetSection(c, column);
    column->addWidget(panelDivider(c, 6));

    // Camera cursor.
    cameraCursor_ = new PanelToggleRow(QStringLiteral("Camera cursor"), false, c);
    bindings_->bind(cameraCursor_->toggle(), bind::field(editor_, &CursorSettings::cameraCursorEnabled));
    column->addWidget(cameraCursor_);
    cameraGroup_ = new QWidget(c);
    auto* cameraColumn = new QVBoxLayout(cameraGroup_);
    cameraColumn->setContentsMargins(0, 0, 0, 0);
    cameraColumn->setSpacing(0);
    cameraSize_ = valueRow(QStringLiteral("Size"), 50, "%.0f%%", 0.5, 4.0, 100, cameraGroup_);
    bindings_->bind(cameraSize_, bind::field(editor_, &CursorSettings::cameraCursorSize));
    cameraColumn->addWidget(
        panelInset(cameraSize_, cameraGroup_, 4));
    cameraDistance_ = valueRow(QStringLiteral("Distance"), 50, "%.1f", 0.5, 3.0, 1, cameraGroup_);
    bindings_->bind(cameraDistance_, bind::field(editor_, &CursorSettings::cameraCursorDistance));
    cameraColumn->addWidget(panelInset(
        cameraDistance_, cameraGroup_, 8));
    hideOnExit_ = new PanelToggleRow(QStringLiteral("Hide when cursor leaves"), false, cameraGroup_);
    bindings_->bind(hideOnExit_->toggle(), bind::field(editor_, &CursorSettings::cameraCursorHideOnExit));
    cameraColumn->addWidget(hideOnExit_);
    column->addWidget(cameraGroup_);
    column->addWidget(panelDivider(c, 6));

    // Cursor size, with its reset.
    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Cursor size"), c));
    scale_ = new ValueSlider(SliderOptions::continuous(0.5, 3.0, QStringLiteral("%.0f%%"), 100), c);
    const Binding<double> scale = bind::field(editor_, &CursorSettings::scale);
    bindings_->bind(scale_, scale);
    connect(scale_, &ValueSlider::resetRequested, this, [this, scale] {
        // At the default already, the settings are still stored again, as any reset stores them.
        if (scale.valueOr(0) == kDefaultScale)
            editor_.setCursorSettings(editor_.cursorSettings());
        else
            scale.write(kDefaultScale);
    });
    column->addWidget(panelInset(scale_, c, 14));
    column->addWidget(panelDivider(c, 4));

    // Behaviour.
    pointerOnly_ = new PanelToggleRow(QStringLiteral("Always use pointer cursor"), false, c);
    bindings_->bind(pointerOnly_->toggle(), bind::field(editor_, &CursorSettings::alwaysUsePointerCursor));
    column->addWidget(pointerOnly_);
    hideStill_ = new PanelToggleRow(QStringLiteral("Hide cursor if not moving"), false, c);
    bindings_->bind(hideStill_->toggle(), bind::field(editor_, &CursorSettings::hideIfNotMoving));
    column->addWidget(hideStill_);
    loop_ = new PanelToggleRow(QStringLiteral("Loop cursor position"), false, c);
    bindings_->bind(loop_->toggle(), bind::field(editor_, &CursorSettings::loopCursorPosition));
    column->addWidget(loop_);
    column->addWidget(panelDivider(c, 4));

    // Click effect and sound.
    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Click effect"), c));
    clickEffect_ = textMenu(*bindings_, bind::field(editor_, &CursorSettings::clickEffect), kClickEffectChoices, c);
    column->addWidget(panelInset(clickEffect_, c, 12));
    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Click sound"), c));
    clickSound_ = textMenu(*bindings_, bind::field(editor_, &CursorSettings::clickSound), kClickSoundChoices, c);
    column->addWidget(panelInset(clickSound_, c, 20));
    column->addWidget(panelDivider(c, 4));

    // Zoom on click and its defaults.
    zoomOnClick_ = new PanelToggleRow(QStringLiteral("Zoom on click"), false, c);
    bindings_->bind(zoomOnClick_->toggle(), bind::field(editor_, &CursorSettings::clickZoomEnabled));
    column->addWidget(zoomOnClick_);
    zoomGroup_ = new QWidget(c);
    auto* zoomDefaults = new QVBoxLayout(zoomGroup_);
    zoomDefaults->setContentsMargins(0, 0, 0, 0);
    zoomDefaults->setSpacing(0);
    QWidget* z = zoomGroup_;
    const int captionWidth = QFontMetrics(controls::captionFont()).horizontalAdvance(QStringLiteral("Default duration")) + 2;
    zoomScale_ = valueRow(QStringLiteral("Scale"), captionWidth, "%.1f×", 1.1, 8.0, 1, z);
    bindings_->bind(zoomScale_, bind::field(editor_, &CursorSettings::clickZoomScale));
    zoomDefaults->addWidget(panelInset(zoomScale_, z, 8));
    zoomDuration_ = valueRow(QStringLiteral("Default duration"), captionWidth, "%.1fs", 1.0, 6.0, 1, z);
    bindings_->bind(zoomDuration_, bind::field(editor_, &CursorSettings::clickZoomDuration));
    zoomDefaults->addWidget(panelInset(
        zoomDuration_, z, 2));
    QColor noteColor = Theme::textSecondary();
    noteColor.setAlphaF(0.8f);
    zoomDefaults->addWidget(panelInset(note(QStringLiteral("Applies to zooms you haven't resized on the timeline. "
                                                           "Drag a zoom's edges to set its own length."),
                                            noteColor, z),
                                       z, 8));
    auto* indented = panelDivider(z, 0);
    indented->layout()->setContentsMargins(kPanelInset, 0, kPanelInset, 4);
    zoomDefaults->addWidget(indented);
    shrinkCamera_ = new PanelToggleRow(QStringLiteral("Shrink camera on zoom"), false, z);
    bindings_->bind(shrinkCamera_->toggle(), bind::field(editor_, &CursorSettings::clickZoomShrinkCamera));
    zoomDefaults->addWidget(shrinkCamera_);
    shrinkScale_ = valueRow(QStringLiteral("Camera size"), captionWidth, "%.0f%%", 0.1, 0.9, 100, z);
    bindings_->bind(shrinkScale_, bind::field(editor_, &CursorSettings::clickZoomCameraShrinkScale));
    shrinkScaleBox_ =
        panelInset(shrinkScale_, z, 8);
    zoomDefaults->addWidget(shrinkScaleBox_);
    column->addWidget(zoomGroup_);

    bindings_->watch(&EditorState::selectedZoomEventIDChanged);
    bindings_->watch(&EditorState::timelineChanged);
    bindings_->watch(Timeline::Property::cursorEvents);
    bindings_->watch(Timeline::Property::duration);
    bindings_->onRefresh([this] { refreshParts(); });
}

void CursorPanel::buildSetSection(QWidget* c, QVBoxLayout* column) {
    column->addSpacing(4);
    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Cursor set"), c));
    setMenu_ = new controls::MenuPicker({}, {}, c);
    setMenu_->menu()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const Binding<std::string> selected = bind::field(editor_, &CursorSettings::selectedSetID);
    bindings_->watch(selected);
    connect(setMenu_, &controls::MenuPicker::indexChosen, this, [this, selected](int index) {
        if (index < 0 || std::size_t(index) >= setMenuIDs_.size()) return;
        const std::string id = setMenuIDs_[std::size_t(index)];
        selected.write(id);
        editingSlot_.reset();
        refreshParts();
        trackUsage(editor_, AnalyticsEvent::cursorSetSelected, {{"set", id}});
    });
    column->addWidget(panelInset(setMenu_, c, 10));

    colorRow_ = new CursorSetColorRow(c);
    const Binding<FourColors> fills = allFourColors(editor_, &CursorVariant::fillColor, setAllFills);
    const Binding<FourColors> strokes = allFourColors(editor_, &CursorVariant::strokeColor, setAllStrokes);
    connect(colorRow_, &CursorSetColorRow::fillChosen, this,
            [fills](const CodableColor& color) { fills.write({color, color, color, color}); });
    connect(colorRow_, &CursorSetColorRow::strokeChosen, this,
            [strokes](const CodableColor& color) { strokes.write({color, color, color, color}); });
    column->addWidget(panelInset(colorRow_, c, 10));

    auto* boxRow = new QWidget(c);
    auto* boxes = new QHBoxLayout(boxRow);
    boxes->setContentsMargins(kPanelInset, 0, kPanelInset, 8);
    boxes->setSpacing(8);
    for (CursorVariantSlot slot : kCursorVariantSlots) {
        auto* box = new CursorVariantBox(slot, boxRow);
        boxes->addWidget(box);
        boxes_[std::size_t(slot)] = box;
        connect(box, &QAbstractButton::clicked, this, [this, slot] { toggleSlot(slot); });
    }
    column->addWidget(boxRow);

    variantEditor_ = new CursorVariantEditor(c);
    variantEditorBox_ = panelInset(variantEditor_, c, 8);
    column->addWidget(variantEditorBox_);
    std::array<Binding<CursorVariant>, 4> variants{variantBinding(editor_, CursorVariantSlot::pointer),
                                                   variantBinding(editor_, CursorVariantSlot::iBeam),
                                                   variantBinding(editor_, CursorVariantSlot::handHover),
                                                   variantBinding(editor_, CursorVariantSlot::handClick)};
    connect(variantEditor_, &CursorVariantEditor::variantEdited, this, [this, variants](const CursorVariant& v) {
        if (editingSlot_) variants[std::size_t(*editingSlot_)].write(v);
    });
    connect(variantEditor_, &CursorVariantEditor::chooseImageRequested, this, &CursorPanel::chooseImage);
}

void CursorPanel::toggleSlot(CursorVariantSlot slot) {
    if (editingSlot_ == slot)
        editingSlot_.reset();
    else
        editingSlot_ = slot;
    variantEditor_->showMessage({});
    refreshParts();
}

void CursorPanel::chooseImage() {
    if (services_.media == nullptr || !editingSlot_) return;
    const CursorVariantSlot slot = *editingSlot_;
    services_.media->choose(kit::MediaKind::cursorImage, this, [this, slot](std::optional<std::filesystem::path> file) {
        if (!file) return;
        variantEditor_->showMessage({});
        variantEditor_->setChoosing(true);
        // Read, checked and shrunk off the main thread.
        kit::runInBackground(
            this, [file = *file] { return cursorImageBytes(file); },
            [this, slot](kit::Outcome<Data> outcome) {
                variantEditor_->setChoosing(false);
                if (auto* failure = std::get_if<QString>(&outcome)) {
                    variantEditor_->showMessage(*failure);
                    return;
                }
                // The slot the picture was chosen for, whichever is open now.
                CursorVariant variant = variantOf(editor_.cursorSettings().activeSet(), slot);
                variant.customImageData = ImageBytes(std::move(std::get<Data>(outcome)));
                variantBinding(editor_, slot).write(variant);
            },
            QStringLiteral("The picture could not be read."));
    });
}

// What is not one bound control: which parts show, the set menu's entries, the set's views.
void CursorPanel::refreshParts() {
    const CursorSettings& settings = editor_.cursorSettings();
    content_->setVisible(settings.isVisible);
    if (!settings.isVisible) return;

    const bool zoomSelected = selectedZoom(editor_).has_value();
    zoomBlock_->setVisible(zoomSelected);
    if (zoomSelected) zoomEditor_->refresh();

    // The built-in sets, then the custom ones, each in stored order.
    std::vector<std::string> ids;
    QStringList names;
    for (const CursorSet& set : CursorSet::builtInSets()) {
        ids.push_back(set.id);
        names << QString::fromStdString(set.name);
    }
    for (const CursorSet& set : settings.customSets) {
        ids.push_back(set.id);
        names << QString::fromStdString(set.name);
    }
    QComboBox* menu = setMenu_->menu();
    if (ids != setMenuIDs_) {
        const QSignalBlocker quiet(menu);
        menu->clear();
        menu->addItems(names);
        setMenuIDs_ = std::move(ids);
    }
    int current = -1;
    for (std::size_t i = 0; i < setMenuIDs_.size(); ++i)
        if (setMenuIDs_[i] == settings.selectedSetID) {
            current = int(i);
            break;
        }
    setMenu_->setCurrentIndex(current);

    const CursorSet& active = settings.activeSet();
    colorRow_->showSet(active);
    for (CursorVariantSlot slot : kCursorVariantSlots)
        boxes_[std::size_t(slot)]->showVariant(variantOf(active, slot), editingSlot_ == slot);
    variantEditorBox_->setVisible(editingSlot_.has_value());
    if (editingSlot_)
        variantEditor_->showVariant(variantOf(active, *editingSlot_), fromView(cursorSlotLabel(*editingSlot_)));

    cameraGroup_->setVisible(settings.cameraCursorEnabled);
    zoomGroup_->setVisible(settings.clickZoomEnabled);
    shrinkScaleBox_->setVisible(settings.clickZoomShrinkCamera);
}

}  // namespace zelvo
