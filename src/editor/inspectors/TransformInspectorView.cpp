#include "editor/inspectors/TransformInspectorView.h"

#include "accounts/AnalyticsService.h"
#include "compositor/MaskShapes.h"
#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/AnchorPointGrid.h"
#include "editor/controls/AnimationEditor.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/InspectorSection.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PositionPresetGrid.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/inspectors/InspectorParts.h"
#include "editor/kit/Usage.h"
#include "model/LayerEdits.h"
#include "platform/ui/UiSymbols.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

// The Size section's lock: the icon and word on an accent wash while locked, plain while free.
class LockChip final : public QAbstractButton {
public:
    explicit LockChip(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(controls::captionFont());
    }
    QSize sizeHint() const override {
        return {8 + 10 + 4 + fontMetrics().horizontalAdvance(word()) + 8, fontMetrics().height() + 6};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = inspectorAccent(this);
        const QColor tint = isChecked() ? accent : Theme::textSecondary();
        if (isChecked()) {
            QColor wash = accent;
            wash.setAlphaF(0.15);
            painter.fillPath(continuousRoundedRectPath(Rect({0, 0}, {double(width()), double(height())}), 5), wash);
        }
        const QPixmap icon = uiSymbolPixmap(QString::fromLatin1(isChecked() ? "lock.fill" : "lock.open"), 10, tint,
                                            devicePixelRatioF());
        const int iconSide = 10;
        painter.drawPixmap(QRect(8, (height() - iconSide) / 2, iconSide, iconSide), icon);
        painter.setPen(tint);
        painter.drawText(QRect(8 + iconSide + 4, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, word());
    }

private:
    QString word() const { return isChecked() ? QStringLiteral("Locked") : QStringLiteral("Free"); }
};

QWidget* spaced(QWidget* content, int above, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, above, 0, 0);
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

// A toggle section whose switch writes `enabled` and whose rows are an AnimationEditor bound to the
// whole record, with bindings of their own that go when the rows go.
controls::InspectorSectionWithToggle* animationSection(const QString& title, const Binding<LayerAnimation>& animation,
                                                       PanelBindings& bindings, QWidget* parent) {
    const Binding<bool> enabled = animation.part<bool>([](const LayerAnimation& a) { return a.isEnabled; },
                                                       [](LayerAnimation& a, const bool& on) { a.isEnabled = on; });
    auto* section = new controls::InspectorSectionWithToggle(
        title, animation.valueOr({}).isEnabled,
        [animation](QWidget* rowsParent) -> QWidget* {
            auto* editorView = new controls::AnimationEditor(rowsParent);
            auto* rowBindings = new PanelBindings(animation.editor(), editorView);
            rowBindings->watch(animation);
            rowBindings->onRefresh([editorView, animation] {
                if (animation.isDragging()) return;
                if (const std::optional<LayerAnimation> value = animation.read()) editorView->setAnimation(*value);
            });
            QObject::connect(editorView, &controls::AnimationEditor::animationEdited, rowBindings,
                             [animation](const LayerAnimation& value) { animation.write(value); });
            QObject::connect(editorView, &controls::AnimationEditor::editStarted, rowBindings,
                             [animation] { animation.beginDrag(); });
            QObject::connect(editorView, &controls::AnimationEditor::editFinished, rowBindings,
                             [animation] { animation.endDrag(); });
            return editorView;
        },
        parent);
    QObject::connect(section, &controls::InspectorSectionWithToggle::toggled, section,
                     [enabled](bool on) { enabled.write(on); });
    bindings.watch(enabled);
    bindings.onRefresh([section, enabled] {
        if (const std::optional<bool> on = enabled.read()) section->setOn(*on);
    });
    return section;
}

}  // namespace

TransformInspectorView::TransformInspectorView(EditorState& editor, const Uuid& layerID, QWidget* parent)
    : QWidget(parent), editor_(editor), layerID_(layerID) {
    QVBoxLayout* column = inspectorColumn(this, 0);
    const Binding<VideoLayer> layer = bind::layer(editor, layerID);
    const std::optional<VideoLayer> built = layer.read();
    if (!built) return;
    bindings_ = new PanelBindings(editor, this);
    PanelBindings& b = *bindings_;

    const Binding<Point> position = bind::layerField(editor, layerID, &VideoLayer::position);
    const auto axis = [&](double Point::*member) { return position.member(member); };
    auto* positionSection = new controls::InspectorSection(QStringLiteral("Position"), this);
    positionSection->addRow(stepRow({"X", 0, 1, 0.001, "%.3f"}, b, axis(&Point::x), positionSection));
    positionSection->addRow(stepRow({"Y", 0, 1, 0.001, "%.3f"}, b, axis(&Point::y), positionSection));
    if (built->isCameraLayer()) {
        auto* grid = new controls::PositionPresetGrid(controls::PositionPresetGrid::kDefaultMargin);
        connect(grid, &controls::PositionPresetGrid::presetChosen, this,
                [position](double x, double y) { position.write(Point{x, y}); });
        b.watch(layer);
        b.onRefresh([grid, layer] {
            if (const std::optional<VideoLayer> l = layer.read()) grid->setCurrent(l->position, l->size);
        });
        positionSection->addRow(spaced(grid, 4, positionSection));
    }
    column->addWidget(positionSection);

    // Size: the lock is the view's own; the rows write both sides in one change under it.
    auto* sizeSection = new controls::InspectorSection(QStringLiteral("Size"), this);
    auto* chipRow = new QWidget(sizeSection);
    auto* chipLayout = new QHBoxLayout(chipRow);
    chipLayout->setContentsMargins(0, 0, 0, 2);
    chipLayout->addStretch(1);
    auto* chip = new LockChip(chipRow);
    chip->setChecked(*lock_);
    connect(chip, &QAbstractButton::toggled, this, [lock = lock_, chip](bool on) {
        *lock = on;
        chip->updateGeometry();
        chip->update();
    });
    lockChip_ = chip;
    chipLayout->addWidget(chip);
    sizeSection->addRow(chipRow);
    const auto side = [&](bool width) {
        return layer.part<double>([width](const VideoLayer& l) { return width ? l.size.width : l.size.height; },
                                  [width, lock = lock_](VideoLayer& l, const double& v) {
                                      if (width) setLayerWidth(l, v, *lock);
                                      else setLayerHeight(l, v, *lock);
                                  });
    };
    sizeSection->addRow(stepRow({"Width", kLayerSideMinimum, kLayerSideMaximum, 0.001, "%.1f%%", 100}, b, side(true),
                                sizeSection));
    sizeSection->addRow(stepRow({"Height", kLayerSideMinimum, kLayerSideMaximum, 0.001, "%.1f%%", 100}, b, side(false),
                                sizeSection));
    column->addWidget(sizeSection);

    auto* resizeSection = new controls::InspectorSection(QStringLiteral("Resize Mode"), this);
    auto* picker = new controls::SegmentedPicker({QStringLiteral("Resize"), QStringLiteral("Crop")}, resizeSection);
    b.bindChoice(picker,
                 layer.part<LayerResizeMode>([](const VideoLayer& l) { return shownResizeMode(l); },
                                             [](VideoLayer& l, const LayerResizeMode& m) { l.setResizeMode(m); }),
                 std::vector<LayerResizeMode>{LayerResizeMode::resize, LayerResizeMode::crop});
    resizeSection->addRow(picker);
    QLabel* resizeCaption = footnoteLabel({}, resizeSection);
    b.onRefresh([resizeCaption, layer] {
        if (const std::optional<VideoLayer> l = layer.read())
            resizeCaption->setText(QString::fromUtf8(resizeModeCaption(*l).data(), qsizetype(resizeModeCaption(*l).size())));
    });
    resizeSection->addRow(spaced(resizeCaption, 2, resizeSection));
    column->addWidget(resizeSection);

    auto* anchorSection = new controls::InspectorSection(QStringLiteral("Anchor Point"), this);
    const Binding<Point> anchor = bind::layerField(editor, layerID, &VideoLayer::anchorPoint);
    auto* anchorGrid = new controls::AnchorPointGrid(anchorSection);
    connect(anchorGrid, &controls::AnchorPointGrid::anchorChosen, this,
            [anchor](double x, double y) { anchor.write(Point{x, y}); });
    b.watch(anchor);
    b.onRefresh([anchorGrid, anchor] {
        if (const std::optional<Point> a = anchor.read()) anchorGrid->setAnchor(a->x, a->y);
    });
    anchorSection->addRow(anchorGrid);
    anchorSection->addRow(
        spaced(footnoteLabel(QStringLiteral("Controls crop origin and rotation pivot"), anchorSection), 2, anchorSection));
    column->addWidget(anchorSection);

    auto* rotationSection = new controls::InspectorSection(QStringLiteral("Rotation & Skew"), this);
    rotationSection->addRow(stepRow({"Rotation", -180, 180, 0.5, "%.1f°"}, b,
                                    bind::layerField(editor, layerID, &VideoLayer::rotation), rotationSection));
    rotationSection->addRow(stepRow({"Skew X", -1, 1, 0.01, "%.2f"}, b,
                                    bind::layerField(editor, layerID, &VideoLayer::skewX), rotationSection));
    rotationSection->addRow(stepRow({"Skew Y", -1, 1, 0.01, "%.2f"}, b,
                                    bind::layerField(editor, layerID, &VideoLayer::skewY), rotationSection));
    column->addWidget(rotationSection);

    auto* appearance = new controls::InspectorSection(QStringLiteral("Appearance"), this);
    appearance->addRow(stepRow({"Opacity", 0, 1, 0.01, "%.0f%%", 100}, b,
                               bind::layerField(editor, layerID, &VideoLayer::opacity), appearance));
    column->addWidget(appearance);

    if (!built->isCameraLayer()) {
        column->addWidget(animationSection(QStringLiteral("Animation In"),
                                           bind::layerField(editor, layerID, &VideoLayer::entranceAnimation), b, this));
        column->addWidget(animationSection(QStringLiteral("Animation Out"),
                                           bind::layerField(editor, layerID, &VideoLayer::exitAnimation), b, this));
    } else {
        const Binding<ShadowSettings> shadow = bind::layerField(editor, layerID, &VideoLayer::shadow);
        const Binding<bool> enabled = shadow.part<bool>([](const ShadowSettings& s) { return s.isEnabled; },
                                                        [](ShadowSettings& s, const bool& on) { s.isEnabled = on; });
        auto* section = new controls::InspectorSectionWithToggle(
            QStringLiteral("Shadow"), built->shadow.isEnabled,
            [this, shadow](QWidget* rowsParent) -> QWidget* {
                auto* rows = new QWidget(rowsParent);
                auto* rowsLayout = new QVBoxLayout(rows);
                rowsLayout->setContentsMargins(0, 0, 0, 0);
                rowsLayout->setSpacing(6);
                auto* rowBindings = new PanelBindings(editor_, rows);
                auto* style = new controls::SegmentedPicker({QStringLiteral("Solid"), QStringLiteral("Gradient")}, rows);
                rowBindings->bindChoice(
                    style,
                    shadow.part<ShadowSettings::ShadowStyle>(
                        [](const ShadowSettings& s) { return s.style; },
                        [](ShadowSettings& s, const ShadowSettings::ShadowStyle& v) { s.style = v; }),
                    std::vector{ShadowSettings::ShadowStyle::solid, ShadowSettings::ShadowStyle::gradient});
                auto* styleRow = new QWidget(rows);
                auto* styleLayout = new QHBoxLayout(styleRow);
                styleLayout->setContentsMargins(0, 0, 0, 0);
                styleLayout->addWidget(controls::captionLabel(QStringLiteral("Style"), styleRow));
                styleLayout->addWidget(style, 1);
                rowsLayout->addWidget(styleRow);
                auto* colors = new QWidget(rows);
                new QVBoxLayout(colors);
                colors->layout()->setContentsMargins(0, 0, 0, 0);
                rowsLayout->addWidget(colors);
                rowBindings->onRefresh([this, colors] { buildShadowColors(colors); });
                rowsLayout->addWidget(stepRow({"Radius", 0, 60, 0.5, "%.1f"}, *rowBindings,
                                              shadow.member(&ShadowSettings::radius), rows));
                rowsLayout->addWidget(stepRow({"Opacity", 0, 1, 0.01, "%.0f%%", 100}, *rowBindings,
                                              shadow.member(&ShadowSettings::opacity), rows));
                rowsLayout->addWidget(stepRow({"Offset X", -50, 50, 0.5, "%.1f"}, *rowBindings,
                                              shadow.member(&ShadowSettings::offsetX), rows));
                rowsLayout->addWidget(stepRow({"Offset Y", -50, 50, 0.5, "%.1f"}, *rowBindings,
                                              shadow.member(&ShadowSettings::offsetY), rows));
                return rows;
            },
            this);
        section->setObjectName(QStringLiteral("shadowSection"));
        connect(section, &controls::InspectorSectionWithToggle::toggled, this, [this, enabled](bool on) {
            const bool before = enabled.valueOr(on);
            enabled.write(on);
            if (before == on || !enabled.available()) return;
            trackUsage(editor_, AnalyticsEvent::layerShadowToggled, {{"enabled", on}});
        });
        b.watch(enabled);
        b.onRefresh([section, enabled] {
            if (const std::optional<bool> on = enabled.read()) section->setOn(*on);
        });
        column->addWidget(section);
    }
    column->addStretch(1);
}

// The shadow's wells: one for the solid colour, or one per gradient colour with the buttons that
// grow the list to four and shrink it to two. Built again only when the style or the count changes.
void TransformInspectorView::buildShadowColors(QWidget* holder) {
    const Binding<ShadowSettings> shadow = bind::layerField(editor_, layerID_, &VideoLayer::shadow);
    const std::optional<ShadowSettings> current = shadow.read();
    if (!current) return;
    const bool gradient = current->style == ShadowSettings::ShadowStyle::gradient;
    const QString shape = QStringLiteral("%1:%2").arg(gradient).arg(current->gradientColors.size());
    if (holder->property("shape").toString() == shape) return;
    holder->setProperty("shape", shape);
    for (QWidget* old : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) old->deleteLater();

    auto* content = new QWidget(holder);
    holder->layout()->addWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* wells = new PanelBindings(editor_, content);
    const auto wellRow = [&](const QString& title, const Binding<CodableColor>& color) {
        auto* row = new QWidget(content);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(controls::captionLabel(title, row));
        rowLayout->addStretch(1);
        auto* well = new controls::ColorWell(Qt::black, row);
        wells->bind(well, color);
        rowLayout->addWidget(well);
        layout->addWidget(row);
    };
    if (!gradient) {
        wellRow(QStringLiteral("Color"), shadow.part<CodableColor>([](const ShadowSettings& s) { return s.color; },
                                                                   [](ShadowSettings& s, const CodableColor& c) { s.color = c; }));
        return;
    }
    const std::size_t count = current->gradientColors.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Written only while its entry is still there.
        wellRow(QStringLiteral("Color %1").arg(i + 1),
                layerPart<CodableColor>(
                    editor_, layerID_,
                    [i](const VideoLayer& l) -> std::optional<CodableColor> {
                        if (i >= l.shadow.gradientColors.size()) return std::nullopt;
                        return l.shadow.gradientColors[i];
                    },
                    [i](VideoLayer& l, const CodableColor& c) {
                        if (i >= l.shadow.gradientColors.size()) return false;
                        l.shadow.gradientColors[i] = c;
                        return true;
                    }));
    }
    auto* buttons = new QWidget(content);
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    const auto listButton = [&](const char* symbol, const QString& text, auto change) {
        auto* button = new QToolButton(buttons);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(uiSymbolPixmap(QString::fromLatin1(symbol), 12, Theme::textSecondary(), devicePixelRatioF()));
        button->setText(text);
        button->setFont(controls::captionFont());
        connect(button, &QToolButton::clicked, this, [shadow, change] {
            if (std::optional<ShadowSettings> s = shadow.read()) {
                change(s->gradientColors);
                shadow.write(*s);
            }
        });
        buttonsLayout->addWidget(button);
    };
    if (count <= 3)
        listButton("plus.circle", QStringLiteral("Add Color"),
                   [](std::vector<CodableColor>& list) { list.push_back(CodableColor{1, 1, 1, 1}); });
    if (count >= 3)
        listButton("minus.circle", QStringLiteral("Remove"), [](std::vector<CodableColor>& list) {
            if (!list.empty()) list.pop_back();
        });
    buttonsLayout->addStretch(1);
    layout->addWidget(buttons);
}

}  // namespace zelvo
