#include "editor/touch/TouchPanel.h"

#include "editor/controls/PanelLayout.h"
#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/PanelBindings.h"
#include "editor/touch/TouchButtons.h"
#include "editor/touch/TouchEdits.h"
#include "editor/touch/TouchGestureList.h"
#include "platform/ui/UiSymbols.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

using touch::SymbolButton;
using touch::SymbolButtonLook;
using Arrangement = SymbolButtonLook::Arrangement;
using Settings = TouchVisualizationSettings;

constexpr int kInset = 16;

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QVBoxLayout* sectionColumn(QWidget* section, int spacing, QMargins margins) {
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return column;
}

QLabel* rowLabel(const QString& text, QWidget* parent) {
    return touch::plainLabel(text, controls::captionFont(), Theme::textSecondary(), parent);
}

// A row of a label, a flexible space and `control`.
QWidget* labelledRow(const QString& label, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(rowLabel(label, row));
    layout->addStretch(1);
    control->setParent(row);
    layout->addWidget(control);
    return row;
}

struct SliderSpec {
    const char* label;
    double lower;
    double upper;
    const char* format;
};

constexpr SliderSpec kDurationSpec{"Duration", 0.2, 3.0, "%.1fs"};
constexpr SliderSpec kStyleSpecs[] = {{"Size", 14, 60, "%.0f"},         {"Fill opacity", 0, 1, "%.2f"},
                                      {"Outline", 0, 6, "%.1f"},        {"Hold growth", 0, 1.5, "%.1f×"},
                                      {"Trail length", 0.1, 1.0, "%.2fs"}, {"Trail width", 2, 24, "%.0f"}};
constexpr double Settings::*kStyleFields[] = {&Settings::size,          &Settings::fillOpacity,
                                              &Settings::strokeWidth,   &Settings::longPressGrowth,
                                              &Settings::trailDuration, &Settings::trailWidth};

controls::ValueSlider* continuousSlider(const SliderSpec& spec, int captionWidth, QWidget* parent) {
    const QString label = QString::fromUtf8(spec.label);
    auto* row = new controls::ValueSlider(controls::SliderOptions::continuous(spec.lower, spec.upper, QString::fromUtf8(spec.format))
                                              .withoutReset()
                                              .captioned(label, captionWidth),
                                          parent);
    row->slider()->setAccessibleName(label);
    return row;
}

// A switch with its caption; the switch alone takes clicks.
controls::PanelToggleRow* switchRow(const QString& label, QWidget* parent) {
    auto* row = new controls::PanelToggleRow(label, false, parent);
    row->layout()->setContentsMargins(0, 0, 0, 0);
    row->label()->setFont(controls::captionFont());
    row->toggle()->setAccessibleName(label);
    return row;
}

}  // namespace

TouchPanel::TouchPanel(EditorState& editor, QWidget* parent)
    : QWidget(parent), editor_(editor), bindings_(new PanelBindings(editor, this)) {
    const QFontMetrics caption(controls::captionFont());
    for (const SliderSpec& spec : kStyleSpecs)
        captionWidth_ = std::max(captionWidth_, caption.horizontalAdvance(QString::fromUtf8(spec.label)) + 2);
    captionWidth_ = std::max(captionWidth_, caption.horizontalAdvance(QString::fromUtf8(kDurationSpec.label)) + 2);

    auto* column = sectionColumn(this, 0, {0, 10, 0, 10});
    column->addWidget(buildAddSection());
    addDivider(column, this);
    column->addWidget(buildListSection());
    column->addWidget(buildTimingSection());
    column->addWidget(buildStyleSection());
    column->addStretch(1);

    bindings_->watch(&EditorState::selectedTouchGestureIDChanged);
    bindings_->watch(&EditorState::timelineChanged);
    bindings_->watch(Timeline::Property::touchGestures);
    bindings_->watch(Timeline::Property::duration);
    bindings_->onRefresh([this] { refreshParts(); });
}

QWidget* TouchPanel::buildAddSection() {
    auto* section = new QWidget(this);
    auto* column = sectionColumn(section, 8, {0, 0, 0, 0});
    auto* heading = touch::capsHeading(QStringLiteral("ADD AT PLAYHEAD"), section);
    heading->setContentsMargins(kInset, 0, kInset, 0);
    column->addWidget(heading);

    auto* gridBox = new QWidget(section);
    auto* grid = new QGridLayout(gridBox);
    grid->setContentsMargins(kInset, 0, kInset, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const SymbolButtonLook look{Arrangement::beside, 12, 16, controls::captionFont(), 0.8, 6, {8, 7, 8, 7}, 7};
    for (std::size_t i = 0; i < std::size(kTouchGestureKinds); ++i) {
        const TouchGestureKind kind = kTouchGestureKinds[i];
        const TouchGestureKindInfo& info = touchKindInfo(kind);
        auto* button = new SymbolButton(fromView(info.icon), fromView(info.title), look, gridBox);
        addButtons_[std::size_t(kind)] = button;
        grid->addWidget(button, int(i / 2), int(i % 2));
        connect(button, &QAbstractButton::clicked, this, [this, kind] { touch::addGesture(editor_, kind); });
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addWidget(gridBox);

    help_ = touch::plainLabel(QStringLiteral("New gestures land on the Touch track at the playhead. Select one to set "
                                             "its fingers, direction, duration, and style; drag it on the timeline to "
                                             "time it, and drag its handle on the canvas to position it."),
                              controls::caption2Font(), Theme::textTertiary(), section);
    help_->setWordWrap(true);
    help_->setContentsMargins(kInset, 0, kInset, 0);
    column->addWidget(help_);
    return section;
}

QWidget* TouchPanel::buildListSection() {
    listSection_ = new QWidget(this);
    auto* column = sectionColumn(listSection_, 0, {0, 0, 0, 0});
    auto* heading = touch::capsHeading(QStringLiteral("GESTURES"), listSection_);
    heading->setContentsMargins(kInset, 0, kInset, 4);
    column->addWidget(heading);
    list_ = new touch::TouchGestureListView(listSection_);
    column->addWidget(list_);
    connect(list_, &touch::TouchGestureListView::selectRequested, this,
            [this](const Uuid& id) { touch::selectGesture(editor_, id); });
    connect(list_, &touch::TouchGestureListView::deleteRequested, this,
            [this](const Uuid& id) { touch::deleteGesture(editor_, id); });
    addDivider(column, listSection_);
    return listSection_;
}

QWidget* TouchPanel::buildTimingSection() {
    timingSection_ = new QWidget(this);
    auto* outer = sectionColumn(timingSection_, 0, {0, 0, 0, 0});
    auto* body = new QWidget(timingSection_);
    auto* column = sectionColumn(body, 10, {kInset, 4, kInset, 4});
    outer->addWidget(body);
    column->addWidget(touch::capsHeading(QStringLiteral("SELECTED GESTURE"), body));

    // The kinds in two rows of four.
    auto* gridBox = new QWidget(body);
    auto* grid = new QGridLayout(gridBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const SymbolButtonLook cellLook{
        Arrangement::above, 13, 16, controls::systemFont(8), 0.7, 3, {2, 6, 2, 6}, 6, 0.18, true};
    const Binding<TouchGestureKind> kind = touch::gestureKindBinding(editor_);
    for (std::size_t i = 0; i < std::size(kTouchGestureKinds); ++i) {
        const TouchGestureKind k = kTouchGestureKinds[i];
        const TouchGestureKindInfo& info = touchKindInfo(k);
        auto* cell = new SymbolButton(fromView(info.icon), fromView(info.title), cellLook, gridBox);
        kindCells_[std::size_t(k)] = cell;
        grid->addWidget(cell, int(i / 4), int(i % 4));
        grid->setColumnStretch(int(i % 4), 1);
        connect(cell, &QAbstractButton::clicked, this, [kind, k] { kind.write(k); });
    }
    column->addWidget(gridBox);

    startText_ = touch::plainLabel({}, controls::caption2Font(), Theme::textTertiary(), body);
    column->addWidget(startText_);

    fingers_ = new touch::FingerStepper(body);
    fingersRow_ = labelledRow(QStringLiteral("Fingers"), fingers_, body);
    const Binding<int> fingerCount = touch::gestureFingerBinding(editor_);
    connect(fingers_, &touch::FingerStepper::valueEdited, this, [fingerCount](int n) { fingerCount.write(n); });
    column->addWidget(fingersRow_);

    auto* directions = new QWidget(body);
    auto* directionLayout = new QHBoxLayout(directions);
    directionLayout->setContentsMargins(0, 0, 0, 0);
    directionLayout->setSpacing(4);
    const SymbolButtonLook directionLook{Arrangement::alone, 11, 0, controls::captionFont(), 1, 0, {0, 0, 0, 0},
                                         5, 0.20, false, QFont::DemiBold};
    const Binding<TouchGesture> gesture = touch::selectedGestureBinding(editor_);
    for (TouchDirection d : kTouchDirections) {
        const TouchDirectionInfo& info = touchDirectionInfo(d);
        QString name = fromView(info.word);
        name[0] = name[0].toUpper();
        auto* button = new SymbolButton(fromView(info.icon), name, directionLook, directions);
        button->setFixedSize(26, 24);
        directionButtons_[std::size_t(d)] = button;
        directionLayout->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, [gesture, d] {
            if (const std::optional<TouchGesture> g = gesture.read()) gesture.write(touch::withDirection(*g, d));
        });
    }
    directionRow_ = labelledRow(QStringLiteral("Direction"), directions, body);
    column->addWidget(directionRow_);

    duration_ = continuousSlider(kDurationSpec, captionWidth_, body);
    bindings_->bind(duration_, touch::gestureDurationBinding(editor_));
    column->addWidget(duration_);

    delete_ = new QPushButton(QStringLiteral("Delete gesture"), body);
    delete_->setIcon(QIcon(uiSymbolPixmap(QStringLiteral("trash"), 10, Theme::destructive(), devicePixelRatioF())));
    delete_->setFont(controls::captionFont());
    delete_->setFlat(true);
    delete_->setCursor(Qt::PointingHandCursor);
    delete_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 2px 0; "
                                          "text-align: left; }"
                                          "QPushButton:hover { color: %2; }")
                               .arg(Theme::destructive().name(), Theme::destructive().lighter(125).name()));
    connect(delete_, &QPushButton::clicked, this, [this] {
        if (const std::optional<TouchGesture> g = touch::selectedGesture(editor_)) touch::deleteGesture(editor_, g->id);
    });
    column->addWidget(delete_, 0, Qt::AlignLeft);
    addDivider(outer, timingSection_);
    return timingSection_;
}

QWidget* TouchPanel::buildStyleSection() {
    styleSection_ = new QWidget(this);
    auto* column = sectionColumn(styleSection_, 10, {kInset, 4, kInset, 4});
    QWidget* s = styleSection_;
    column->addWidget(touch::capsHeading(QStringLiteral("STYLE"), s));

    color_ = new controls::AlphaColorWell(s);
    color_->setAccessibleName(QStringLiteral("Color"));
    bindings_->bind(color_, touch::styleField(editor_, &Settings::color));
    column->addWidget(labelledRow(QStringLiteral("Color"), color_, s));

    const auto addSlider = [&](StyleSlider which, QWidget* parent, QVBoxLayout* into) {
        const SliderSpec& spec = kStyleSpecs[std::size_t(which)];
        controls::ValueSlider* row = continuousSlider(spec, captionWidth_, parent);
        styleSliders_[std::size_t(which)] = row;
        bindings_->bind(row, touch::styleField(editor_, kStyleFields[std::size_t(which)]));
        into->addWidget(row);
    };
    addSlider(StyleSlider::size, s, column);
    addSlider(StyleSlider::fillOpacity, s, column);
    addSlider(StyleSlider::outline, s, column);

    controls::PanelToggleRow* ripple = switchRow(QStringLiteral("Tap ripple"), s);
    ripple_ = ripple->toggle();
    bindings_->bind(ripple_, touch::styleField(editor_, &Settings::showRipple));
    column->addWidget(ripple);

    addSlider(StyleSlider::holdGrowth, s, column);

    controls::PanelToggleRow* trail = switchRow(QStringLiteral("Motion trail"), s);
    trail_ = trail->toggle();
    bindings_->bind(trail_, touch::styleField(editor_, &Settings::trailEnabled));
    column->addWidget(trail);

    trailRows_ = new QWidget(s);
    auto* trailColumn = sectionColumn(trailRows_, 10, {0, 0, 0, 0});
    addSlider(StyleSlider::trailLength, trailRows_, trailColumn);
    addSlider(StyleSlider::trailWidth, trailRows_, trailColumn);
    column->addWidget(trailRows_);
    return styleSection_;
}

// What is not one bound control: the list, which sections show, the selected gesture's choices.
void TouchPanel::refreshParts() {
    const std::vector<TouchGesture>& gestures = editor_.timeline().touchGestures();
    listSection_->setVisible(!gestures.empty());
    list_->show(gestures, editor_.selectedTouchGestureID());

    const std::optional<TouchGesture> selected = touch::selectedGesture(editor_);
    timingSection_->setVisible(selected.has_value());
    if (selected) {
        for (TouchGestureKind k : kTouchGestureKinds) kindCells_[std::size_t(k)]->setCurrent(k == selected->kind);
        startText_->setText(QStringLiteral("Starts at %1 · drag on the timeline to move")
                                .arg(QString::fromStdString(formatTouchTime(selected->startTime))));
        const TouchGestureKindInfo& info = touchKindInfo(selected->kind);
        fingersRow_->setVisible(selected->kind != TouchGestureKind::drag && selected->kind != TouchGestureKind::rotate);
        fingers_->setRange(info.minFingers, info.maxFingers);
        fingers_->setValue(selected->fingerCount);
        directionRow_->setVisible(selected->kind == TouchGestureKind::swipe);
        for (TouchDirection d : kTouchDirections)
            directionButtons_[std::size_t(d)]->setCurrent(d == selected->direction);
    }
    trailRows_->setVisible(editor_.touchSettings().trailEnabled);
}

}  // namespace zelvo
