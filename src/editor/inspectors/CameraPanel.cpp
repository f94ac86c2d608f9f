#include "editor/inspectors/CameraPanel.h"

#include "accounts/AnalyticsService.h"
#include "compositor/MaskShapes.h"
#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/AnchorPointGrid.h"
#include "editor/controls/AnimationEditor.h"
#include "editor/controls/CameraShapePicker.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/DisclosureGroup.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/inspectors/CameraPositionGrid.h"
#include "editor/inspectors/InspectorParts.h"
#include "editor/kit/PanelBindings.h"
#include "editor/kit/Usage.h"
#include "model/CameraChanges.h"
#include "platform/ui/UiSymbols.h"
#include "state/CameraLayerUpdates.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

using controls::SliderOptions;
using controls::ValueSlider;
using BorderStyle = BorderSettings::BorderStyle;

constexpr int kInset = kPanelInset;

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A field of the camera layer: read from the first camera layer, written as one change of it. The
// binding takes the undo step (one per discrete change, one per drag), so the change takes none.
template <class T>
Binding<T> cameraBinding(EditorState& editor, std::function<T(const VideoLayer&)> read,
                         std::function<void(VideoLayer&, const T&)> changeFor) {
    return Binding<T>(
        editor,
        [read](const EditorState& e) -> std::optional<T> {
            if (const VideoLayer* camera = cameraLayer(e)) return read(*camera);
            return std::nullopt;
        },
        [changeFor](EditorState& e, const T& value) {
            updateCamera(e, [&](VideoLayer& layer) { changeFor(layer, value); }, UndoStep::none);
        },
        {&EditorState::layersChanged});
}

// A button's change of the camera layer (a shape, a reset, a gradient entry): the binding's value
// is the whole layer, so the press reads it afresh and writes it changed, one undo step each.
using CameraAction = std::function<void(VideoLayer&)>;
Binding<VideoLayer> cameraActionBinding(EditorState& editor) {
    return cameraBinding<VideoLayer>(
        editor, [](const VideoLayer& layer) { return layer; },
        [](VideoLayer& layer, const VideoLayer& changed) { layer = changed; });
}
// The fields a press can change; a press that changes none of them (a shape pressed again) takes
// no undo step.
bool samePressFields(const VideoLayer& a, const VideoLayer& b) {
    return a.mask == b.mask && a.size == b.size && a.position == b.position && a.cornerRadius == b.cornerRadius &&
           a.border.gradientColors == b.border.gradientColors;
}
void press(const Binding<VideoLayer>& binding, const CameraAction& change) {
    std::optional<VideoLayer> layer = binding.read();
    if (!layer) return;
    const VideoLayer before = *layer;
    change(*layer);
    if (!samePressFields(before, *layer)) binding.write(*layer);
}

// A slider with a short caption on its left and no reset, as the border's rows have.
ValueSlider* captionedRow(const QString& caption, double lower, double upper, const QString& format, double multiplier,
                          QWidget* parent) {
    return new ValueSlider(SliderOptions::continuous(lower, upper, format, multiplier).withoutReset().captioned(caption, 40),
                           parent);
}

// The full-width "More settings" button on the tertiary surface.
class MoreSettingsButton final : public QAbstractButton {
public:
    explicit MoreSettingsButton(QWidget* parent) : QAbstractButton(parent) {
        setText(QStringLiteral("More settings"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return {120, QFontMetrics(controls::subheadlineFont()).height() + 16};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRectPath(Rect(0, 0, width(), height()), 8), Theme::surfaceTertiary());
        const QFont font = controls::subheadlineFont();
        const QFontMetrics metrics(font);
        const QPixmap icon = uiSymbolPixmap(QStringLiteral("slider.horizontal.3"), 12, Theme::textSecondary(),
                                            devicePixelRatioF());
        const double iconWidth = icon.isNull() ? 0 : icon.width() / icon.devicePixelRatioF();
        const double gap = icon.isNull() ? 0 : 6;
        const double total = iconWidth + gap + metrics.horizontalAdvance(text());
        double x = (width() - total) / 2;
        if (!icon.isNull()) {
            const double iconHeight = icon.height() / icon.devicePixelRatioF();
            painter.drawPixmap(QPointF(x, (height() - iconHeight) / 2), icon);
        }
        x += iconWidth + gap;
        painter.setFont(font);
        painter.setPen(Theme::textSecondary());
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// A beauty preset: a filled pill, the accent when current. Its padding gives way before its text
// does, so the five fit the panel's width.
class PresetButton final : public QAbstractButton {
public:
    PresetButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setFont(controls::systemFont(10, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setCurrent(bool current) {
        if (current_ == current) return;
        current_ = current;
        update();
    }
    bool isCurrent() const { return current_; }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 10};
    }
    QSize minimumSizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 4, metrics.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRectPath(Rect(0, 0, width(), height()), 6),
                         current_ ? Theme::brandPrimary() : Theme::surfaceElevated());
        painter.setFont(font());
        painter.setPen(current_ ? QColor(Qt::black) : Theme::textSecondary());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool current_ = false;
};

const std::vector<BorderStyle> kBorderStyles{BorderStyle::solid, BorderStyle::gradient, BorderStyle::animatedGradient};
const std::vector<BeautyPreset> kPresets{BeautyPreset::natural, BeautyPreset::soft, BeautyPreset::warmGlow,
                                         BeautyPreset::studio, BeautyPreset::coolPro};

}  // namespace

CameraPanel::CameraPanel(EditorState& editor, QWidget* parent)
    : QWidget(parent), editor_(editor), bindings_(new PanelBindings(editor, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildEmptyState());
    layout->addWidget(buildControls());
    layout->addStretch(1);
    bindings_->watch(&EditorState::layersChanged);
    bindings_->onRefresh([this] { refreshParts(); });
}

QWidget* CameraPanel::buildEmptyState() {
    empty_ = new QWidget(this);
    auto* column = new QVBoxLayout(empty_);
    column->setContentsMargins(24, 60, 24, 0);
    column->setSpacing(14);
    auto* icon = new QLabel(empty_);
    icon->setPixmap(uiSymbolPixmap(QStringLiteral("camera.slash"), 36, Theme::textTertiary(), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("No camera track"), empty_);
    title->setTextFormat(Qt::PlainText);
    title->setFont(controls::subheadlineFont());
    title->setAlignment(Qt::AlignHCenter);
    setTextColor(title, Theme::textSecondary());
    column->addWidget(title);
    auto* note = new QLabel(QStringLiteral("Enable a camera in recording setup to add a camera overlay."), empty_);
    note->setTextFormat(Qt::PlainText);
    note->setFont(controls::captionFont());
    note->setAlignment(Qt::AlignHCenter);
    note->setWordWrap(true);
    setTextColor(note, Theme::textTertiary());
    column->addWidget(note);
    return empty_;
}

QWidget* CameraPanel::buildControls() {
    controls_ = new QWidget(this);
    auto* column = new QVBoxLayout(controls_);
    column->setContentsMargins(0, 16, 0, 24);
    column->setSpacing(0);
    QWidget* c = controls_;

    // Position.
    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Position"), c));
    positionGrid_ = new CameraPositionGrid(c);
    column->addWidget(panelInset(positionGrid_, c, 20));
    const auto position = cameraBinding<Point>(
        editor_, [](const VideoLayer& l) { return l.position; },
        [](VideoLayer& l, const Point& cell) { pressCameraGridCell(l, cell); });
    bindings_->watch(position);
    connect(positionGrid_, &CameraPositionGrid::pointChosen, this, [position](Point cell) { position.write(cell); });

    // Camera size: the slider pins the anchor; the reset goes back to a quarter of the canvas.
    size_ = new ValueSlider(SliderOptions::continuous(0.08, 0.6, QStringLiteral("%.0f%%"), 100).titled(QStringLiteral("Camera size")), c);
    bindings_->bind(size_, cameraBinding<double>(
                                     editor_, [](const VideoLayer& l) { return l.size.width; },
                                     [](VideoLayer& l, const double& v) { setCameraSize(l, v); }));
    const Binding<VideoLayer> sizeReset = cameraActionBinding(editor_);
    connect(size_, &ValueSlider::resetRequested, this, [sizeReset] { press(sizeReset, resetCameraSize); });
    column->addWidget(panelInset(size_, c, 18));

    roundness_ = new ValueSlider(SliderOptions::continuous(0, 1, QStringLiteral("%.0f%%"), 100).titled(QStringLiteral("Roundness")), c);
    bindings_->bind(roundness_, cameraBinding<double>(
                                          editor_, [](const VideoLayer& l) { return l.cornerRadius; },
                                          [](VideoLayer& l, const double& v) { setCameraRoundness(l, v); }));
    const Binding<VideoLayer> roundnessReset = cameraActionBinding(editor_);
    connect(roundness_, &ValueSlider::resetRequested, this,
            [roundnessReset] { press(roundnessReset, resetCameraRoundness); });
    column->addWidget(panelInset(roundness_, c, 18));

    // Shape: the header with the More button, then the five standard shapes.
    auto* shapeHeader = new QWidget(c);
    auto* headerRow = new QHBoxLayout(shapeHeader);
    headerRow->setContentsMargins(0, 0, kInset, 2);
    headerRow->setSpacing(0);
    headerRow->addWidget(new controls::PanelSectionHeader(QStringLiteral("Shape"), shapeHeader), 1);
    more_ = new controls::CameraMoreShapesButton(shapeHeader);
    headerRow->addWidget(more_);
    column->addWidget(shapeHeader);
    const Binding<VideoLayer> moreShape = cameraActionBinding(editor_);
    connect(more_, &controls::CameraMoreShapesButton::opened, this,
            [this] { trackUsage(editor_, AnalyticsEvent::cameraShapeMoreOpened); });
    connect(more_, &controls::CameraMoreShapesButton::optionChosen, this, [this, moreShape](int index) {
        const auto& options = cameraMoreShapes();
        if (index < 0 || std::size_t(index) >= options.size()) return;
        const CameraShapeOption& option = options[std::size_t(index)];
        press(moreShape, [&option](VideoLayer& l) { applyCameraShape(l, option); });
        trackUsage(editor_, AnalyticsEvent::cameraShapeChanged, {{"shape", std::string(option.eventShape)}});
    });

    auto* shapeRow = new QWidget(c);
    auto* shapes = new QHBoxLayout(shapeRow);
    shapes->setContentsMargins(kInset, 0, kInset, 12);
    shapes->setSpacing(6);
    for (const CameraShapeOption& option : cameraStandardShapes()) {
        auto* tile = new controls::CameraShapeButton(fromView(option.label), fromView(option.icon), std::nullopt, shapeRow);
        shapes->addWidget(tile);
        shapes_.push_back(tile);
        const Binding<VideoLayer> shape = cameraActionBinding(editor_);
        connect(tile, &QAbstractButton::clicked, this, [this, shape, &option] {
            press(shape, [&option](VideoLayer& l) { applyCameraShape(l, option); });
            trackUsage(editor_, AnalyticsEvent::cameraShapeChanged, {{"shape", std::string(option.eventShape)}});
        });
    }
    column->addWidget(shapeRow);

    opacity_ = new ValueSlider(
        SliderOptions::continuous(0, 1, QStringLiteral("%.0f%%"), 100).withoutReset().titled(QStringLiteral("Opacity")), c);
    bindings_->bind(opacity_, cameraBinding<double>(
                                        editor_, [](const VideoLayer& l) { return l.opacity; },
                                        [](VideoLayer& l, const double& v) { setCameraOpacity(l, v); }));
    column->addWidget(panelInset(opacity_, c, 18));

    // Border.
    column->addWidget(panelDivider(c));
    border_ = new controls::PanelToggleRow(QStringLiteral("Border"), false, c);
    bindings_->bind(border_->toggle(), cameraBinding<bool>(
                                           editor_, [](const VideoLayer& l) { return l.border.isEnabled; },
                                           [](VideoLayer& l, const bool& on) { setCameraBorderEnabled(l, on); }));
    connect(border_->toggle(), &QAbstractButton::clicked, this,
            [this](bool on) { trackUsage(editor_, AnalyticsEvent::cameraBorderChanged, {{"enabled", on}}); });
    column->addWidget(panelInset(border_, c));
    column->addWidget(buildBorderSection(c));

    // Shadow.
    column->addWidget(panelDivider(c));
    shadow_ = new controls::PanelToggleRow(QStringLiteral("Shadow"), false, c);
    bindings_->bind(shadow_->toggle(), cameraBinding<bool>(
                                           editor_, [](const VideoLayer& l) { return l.shadow.isEnabled; },
                                           [](VideoLayer& l, const bool& on) { setCameraShadowEnabled(l, on); }));
    connect(shadow_->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
        trackUsage(editor_, AnalyticsEvent::layerShadowToggled, {{"enabled", on}, {"layer", std::string("camera")}});
    });
    column->addWidget(panelInset(shadow_, c));

    column->addWidget(panelDivider(c));
    mirror_ = new controls::PanelToggleRow(QStringLiteral("Mirror horizontally"), false, c);
    bindings_->bind(mirror_->toggle(), cameraBinding<bool>(
                                           editor_, [](const VideoLayer& l) { return l.mirrorHorizontally; },
                                           [](VideoLayer& l, const bool& on) { setCameraMirrored(l, on); }));
    column->addWidget(panelInset(mirror_, c));
    hide_ = new controls::PanelToggleRow(QStringLiteral("Hide camera"), false, c);
    bindings_->bind(hide_->toggle(), cameraBinding<bool>(
                                         editor_, [](const VideoLayer& l) { return !l.isVisible; },
                                         [](VideoLayer& l, const bool& on) { setCameraHidden(l, on); }));
    column->addWidget(panelInset(hide_, c));

    // Enhance and its presets.
    column->addWidget(panelDivider(c));
    enhance_ = new controls::PanelToggleRow(QStringLiteral("Enhance"), false, c);
    bindings_->bind(enhance_->toggle(), cameraBinding<bool>(
                                            editor_, [](const VideoLayer& l) { return l.beautyFilter.isEnabled; },
                                            [](VideoLayer& l, const bool& on) { setCameraEnhanced(l, on); }));
    column->addWidget(panelInset(enhance_, c));
    presets_ = new QWidget(c);
    auto* presetColumn = new QVBoxLayout(presets_);
    presetColumn->setContentsMargins(kInset, 6, kInset, 0);
    presetColumn->setSpacing(8);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(4);
    for (BeautyPreset preset : kPresets) {
        auto* chip = new PresetButton(fromView(rawValue(preset)), presets_);
        chips->addWidget(chip);
        presetChips_.push_back(chip);
        const auto choice = cameraBinding<BeautyPreset>(
            editor_, [](const VideoLayer& l) { return l.beautyFilter.preset; },
            [](VideoLayer& l, const BeautyPreset& p) { setCameraBeautyPreset(l, p); });
        connect(chip, &QAbstractButton::clicked, this, [choice, preset] { choice.write(preset); });
    }
    presetColumn->addLayout(chips);
    auto* applied = new QLabel(QStringLiteral("Applied during export"), presets_);
    applied->setTextFormat(Qt::PlainText);
    applied->setFont(controls::systemFont(10));
    setTextColor(applied, Theme::textSecondary());
    presetColumn->addWidget(applied);
    column->addWidget(presets_);

    // Advanced, then the way to the full layer inspector.
    column->addWidget(panelDivider(c));
    column->addWidget(buildAdvanced(c));
    moreSettings_ = new MoreSettingsButton(c);
    connect(moreSettings_, &QAbstractButton::clicked, this, [this] {
        const VideoLayer* camera = cameraLayer(editor_);
        if (!camera) return;
        editor_.setSelectedLayerID(camera->id);
        editor_.setRightPanelMode(RightPanelMode::layer);
        trackUsage(editor_, AnalyticsEvent::cameraMoreInspectorOpened);
    });
    column->addWidget(panelInset(moreSettings_, c, 16, 12));
    return controls_;
}

QWidget* CameraPanel::buildBorderSection(QWidget* parent) {
    borderSection_ = new QWidget(parent);
    auto* column = new QVBoxLayout(borderSection_);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    QWidget* s = borderSection_;

    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Border style"), s));
    borderStyle_ = new controls::SegmentedPicker({QStringLiteral("Solid"), QStringLiteral("Gradient"),
                                                  QStringLiteral("Animated")}, s);
    borderStyle_->setTint(Theme::brandPrimary());
    bindings_->bindChoice(borderStyle_,
                          cameraBinding<BorderStyle>(
                              editor_, [](const VideoLayer& l) { return l.border.style; },
                              [](VideoLayer& l, const BorderStyle& v) { setCameraBorderStyle(l, v); }),
                          kBorderStyles);
    column->addWidget(panelInset(borderStyle_, s, 8));

    borderWidth_ = captionedRow(QStringLiteral("Width"), 1, 20, QStringLiteral("%.0f"), 1, s);
    bindings_->bind(borderWidth_, cameraBinding<double>(
                                            editor_, [](const VideoLayer& l) { return l.border.width; },
                                            [](VideoLayer& l, const double& v) { setCameraBorderWidth(l, v); }));
    column->addWidget(panelInset(borderWidth_, s, 4));
    borderOpacity_ = captionedRow(QStringLiteral("Opacity"), 0, 1, QStringLiteral("%.0f%%"), 100, s);
    bindings_->bind(borderOpacity_,
                          cameraBinding<double>(
                              editor_, [](const VideoLayer& l) { return l.border.opacity; },
                              [](VideoLayer& l, const double& v) { setCameraBorderOpacity(l, v); }));
    column->addWidget(panelInset(borderOpacity_, s, 8));

    // Solid: one colour.
    colorRow_ = new QWidget(s);
    auto* colorLayout = new QHBoxLayout(colorRow_);
    colorLayout->setContentsMargins(kInset, 0, kInset, 12);
    colorLayout->addWidget(controls::captionLabel(QStringLiteral("Color"), colorRow_));
    colorLayout->addStretch(1);
    borderColor_ = new controls::ColorWell(Qt::white, colorRow_);
    colorLayout->addWidget(borderColor_);
    bindings_->bind(borderColor_, cameraBinding<CodableColor>(
                                      editor_, [](const VideoLayer& l) { return l.border.color; },
                                      [](VideoLayer& l, const CodableColor& v) { setCameraBorderColor(l, v); }));
    column->addWidget(colorRow_);

    // Gradients: one well per colour, "Add color", and the speed of the animated one.
    gradientSection_ = new QWidget(s);
    auto* gradientColumn = new QVBoxLayout(gradientSection_);
    gradientColumn->setContentsMargins(0, 0, 0, 0);
    gradientColumn->setSpacing(0);
    gradientColumn->addWidget(new controls::PanelSectionHeader(QStringLiteral("Gradient colors"), gradientSection_));
    gradientRows_ = new QWidget(gradientSection_);
    auto* rows = new QVBoxLayout(gradientRows_);
    rows->setContentsMargins(kInset, 0, kInset, 0);
    rows->setSpacing(6);
    gradientColumn->addWidget(gradientRows_);
    auto* add = new QToolButton(gradientSection_);
    add->setText(QStringLiteral("Add color"));
    add->setIcon(QIcon(uiSymbolPixmap(QStringLiteral("plus.circle"), 10, Theme::textSecondary(), devicePixelRatioF())));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setAutoRaise(true);
    add->setFont(controls::captionFont());
    add->setCursor(Qt::PointingHandCursor);
    setTextColor(add, Theme::textSecondary());
    addGradient_ = add;
    const Binding<VideoLayer> addColor = cameraActionBinding(editor_);
    connect(add, &QAbstractButton::clicked, this, [addColor] { press(addColor, addCameraBorderGradientColor); });
    gradientColumn->addWidget(panelInset(add, gradientSection_, 8, 6));

    auto* speedSlider = captionedRow(QStringLiteral("Speed"), 0.05, 2.0, QStringLiteral("%.1f"), 1, gradientSection_);
    bindings_->bind(speedSlider,
                          cameraBinding<double>(
                              editor_, [](const VideoLayer& l) { return l.border.animationSpeed; },
                              [](VideoLayer& l, const double& v) { setCameraBorderSpeed(l, v); }));
    speed_ = panelInset(speedSlider, gradientSection_, 8);
    gradientColumn->addWidget(speed_);
    column->addWidget(gradientSection_);
    return borderSection_;
}

void CameraPanel::addGradientRow() {
    const std::size_t index = gradient_.size();
    auto* row = new QWidget(gradientRows_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* well = new controls::ColorWell(Qt::white, row);
    layout->addWidget(well);
    auto* remove = new QToolButton(row);
    remove->setIcon(QIcon(uiSymbolPixmap(QStringLiteral("minus.circle.fill"), 10, Theme::textSecondary(),
                                         devicePixelRatioF())));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setToolTip(QStringLiteral("Remove"));
    layout->addWidget(remove);
    layout->addStretch(1);
    gradientRows_->layout()->addWidget(row);

    // Addressed by position as the list is; a position no longer in the list changes nothing.
    const auto entry = cameraBinding<CodableColor>(
        editor_,
        [index](const VideoLayer& l) {
            return index < l.border.gradientColors.size() ? l.border.gradientColors[index] : CodableColor{1, 1, 1, 1};
        },
        [index](VideoLayer& l, const CodableColor& v) { setCameraBorderGradientColor(l, index, v); });
    connect(well, &controls::ColorWell::colorChosen, this, [entry](const QColor& color) {
        if (!color.isValid()) return;
        CodableColor opaque = controls::fromQColor(color);
        opaque.alpha = 1;
        entry.write(opaque);
    });
    const Binding<VideoLayer> removal = cameraActionBinding(editor_);
    connect(remove, &QAbstractButton::clicked, this,
            [removal, index] { press(removal, [index](VideoLayer& l) { removeCameraBorderGradientColor(l, index); }); });
    gradient_.push_back({row, well, remove});
}

QWidget* CameraPanel::buildAdvanced(QWidget* parent) {
    advanced_ = new controls::DisclosureGroup(QStringLiteral("Advanced"), parent);
    advanced_->header()->setFont(controls::subheadlineFont());
    advanced_->setTitleColor(Theme::textSecondary());
    advanced_->setExpanded(false);
    QVBoxLayout* column = advanced_->contentLayout();
    column->setSpacing(12);
    QWidget* a = advanced_->content();

    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Anchor Point"), a));
    anchor_ = new controls::AnchorPointGrid(a);
    column->addWidget(anchor_, 0, Qt::AlignLeft);
    const auto anchor = cameraBinding<Point>(
        editor_, [](const VideoLayer& l) { return l.anchorPoint; },
        [](VideoLayer& l, const Point& p) { setCameraAnchorPoint(l, p); });
    bindings_->watch(anchor);
    connect(anchor_, &controls::AnchorPointGrid::anchorChosen, this,
            [anchor](double x, double y) { anchor.write(Point{x, y}); });

    const auto animationRow = [&](const QString& title, controls::ToggleSwitch*& toggle,
                                  controls::AnimationEditor*& editor, LayerAnimation VideoLayer::*member,
                                  void (*setEnabled)(VideoLayer&, bool),
                                  void (*setWhole)(VideoLayer&, const LayerAnimation&)) {
        auto* row = new QWidget(a);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, kInset, 0);
        layout->addWidget(new controls::PanelSectionHeader(title, row), 1);
        toggle = new controls::ToggleSwitch(row);
        layout->addWidget(toggle);
        column->addWidget(row);
        bindings_->bind(toggle, cameraBinding<bool>(
                                    editor_, [member](const VideoLayer& l) { return (l.*member).isEnabled; },
                                    [setEnabled](VideoLayer& l, const bool& on) { setEnabled(l, on); }));
        editor = new controls::AnimationEditor(a);
        column->addWidget(panelInset(editor, a));
        const auto whole = cameraBinding<LayerAnimation>(
            editor_, [member](const VideoLayer& l) { return l.*member; },
            [setWhole](VideoLayer& l, const LayerAnimation& v) { setWhole(l, v); });
        connect(editor, &controls::AnimationEditor::editStarted, this, [whole] { whole.beginDrag(); });
        connect(editor, &controls::AnimationEditor::editFinished, this, [whole] { whole.endDrag(); });
        connect(editor, &controls::AnimationEditor::animationEdited, this,
                [whole](const LayerAnimation& v) { whole.write(v); });
        bindings_->onRefresh([editor, whole] {
            if (whole.isDragging()) return;
            if (const std::optional<LayerAnimation> value = whole.read()) editor->setAnimation(*value);
        });
    };
    animationRow(QStringLiteral("Animation In"), entranceSwitch_, entrance_, &VideoLayer::entranceAnimation,
                 setCameraEntranceAnimationEnabled, setCameraEntranceAnimation);
    animationRow(QStringLiteral("Animation Out"), exitSwitch_, exit_, &VideoLayer::exitAnimation,
                 setCameraExitAnimationEnabled, setCameraExitAnimation);

    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(kInset, 0, kInset, 12);
    layout->addWidget(advanced_);
    return box;
}

controls::ColorWell* CameraPanel::gradientWell(int index) const {
    return index >= 0 && std::size_t(index) < gradient_.size() ? gradient_[std::size_t(index)].well : nullptr;
}

QAbstractButton* CameraPanel::gradientRemoveButton(int index) const {
    return index >= 0 && std::size_t(index) < gradient_.size() ? gradient_[std::size_t(index)].remove : nullptr;
}

int CameraPanel::gradientRowsShown() const {
    int shown = 0;
    for (const GradientRow& row : gradient_) shown += row.row->isVisibleTo(gradientRows_) ? 1 : 0;
    return shown;
}

// What is not one control: which parts show, the highlights and the lists.
void CameraPanel::refreshParts() {
    const VideoLayer* camera = cameraLayer(editor_);
    empty_->setVisible(!camera);
    controls_->setVisible(camera != nullptr);
    positionGrid_->setCamera(camera);
    const CameraPanelValues values = cameraPanelValues(camera);
    const auto& standard = cameraStandardShapes();
    for (std::size_t i = 0; i < shapes_.size(); ++i) shapes_[i]->setSelected(isCameraShapeCurrent(camera, standard[i]));
    more_->setSelectedShape(camera ? std::optional(camera->mask) : std::nullopt);
    anchor_->setAnchor(values.anchor.x, values.anchor.y);

    borderSection_->setVisible(values.border);
    const BorderStyle style = camera ? camera->border.style : BorderStyle::solid;
    colorRow_->setVisible(style == BorderStyle::solid);
    gradientSection_->setVisible(style != BorderStyle::solid);
    speed_->setVisible(style == BorderStyle::animatedGradient);
    const std::vector<CodableColor> colors = camera ? camera->border.gradientColors : std::vector<CodableColor>{};
    while (gradient_.size() < colors.size()) addGradientRow();
    for (std::size_t i = 0; i < gradient_.size(); ++i) {
        gradient_[i].row->setVisible(i < colors.size());
        if (i < colors.size()) gradient_[i].well->setColor(controls::toQColor(colors[i]));
        gradient_[i].remove->setVisible(colors.size() >= 3);
    }

    presets_->setVisible(values.enhanced);
    const BeautyPreset current = camera ? camera->beautyFilter.preset : BeautyPreset::natural;
    for (std::size_t i = 0; i < presetChips_.size(); ++i) static_cast<PresetButton*>(presetChips_[i])->setCurrent(kPresets[i] == current);
}

}  // namespace zelvo
