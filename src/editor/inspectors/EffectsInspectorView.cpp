#include "editor/inspectors/EffectsInspectorView.h"

#include "compositor/MaskShapes.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/inspectors/InspectorParts.h"
#include "model/LayerEdits.h"
#include "platform/ui/UiSymbols.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace zelvo {
namespace {

// A rounded box on the control background, behind an effect row and the add menu.
class EffectCard final : public QWidget {
public:
    explicit EffectCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRectPath(Rect({0, 0}, {double(width()), double(height())}), 6),
                         Theme::surfaceTertiary());
    }
};

QString effectTitle(VideoEffect::EffectType type) {
    const std::string_view raw = enumTable(type).rawValue(type);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

std::optional<VideoEffect> effectOf(const VideoLayer& layer, const Uuid& effectID) {
    const auto found = std::find_if(layer.effects.begin(), layer.effects.end(),
                                    [&](const VideoEffect& e) { return e.id == effectID; });
    if (found == layer.effects.end()) return std::nullopt;
    return *found;
}

}  // namespace

EffectsInspectorView::EffectsInspectorView(EditorState& editor, const Uuid& layerID, QWidget* parent)
    : QWidget(parent), editor_(editor), layerID_(layerID) {
    QVBoxLayout* column = inspectorColumn(this, 8);
    const Binding<VideoLayer> layer = bind::layer(editor, layerID);
    if (!layer.available()) return;
    bindings_ = new PanelBindings(editor, this);

    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Effects"), controls::HeaderStyle::inspector, this));
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(8);
    column->addLayout(rowsLayout_);

    add_ = new QPushButton(QStringLiteral("Add Effect"), this);
    add_->setFlat(true);
    add_->setFont(controls::subheadlineFont());
    add_->setIcon(uiSymbolPixmap(QStringLiteral("plus"), 11, Theme::textPrimary(), devicePixelRatioF()));
    add_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 6px; padding: 4px; }"
                                       "QPushButton::menu-indicator { width: 0; }")
                            .arg(Theme::surfaceTertiary().name()));
    auto* menu = new QMenu(add_);
    for (const auto& c : enumTable(VideoEffect::EffectType{}).cases) {
        const VideoEffect::EffectType type = c.value;
        menu->addAction(effectTitle(type), this, [layer, type] {
            if (std::optional<VideoLayer> edited = layer.read()) {
                addEffect(*edited, type);
                layer.write(*edited);
            }
        });
    }
    add_->setMenu(menu);
    column->addWidget(add_);
    column->addStretch(1);

    bindings_->watch(layer);
    bindings_->onRefresh([this] { syncRows(); });
}

QWidget* EffectsInspectorView::row(const Uuid& effectID) const {
    const auto found = rows_.find(effectID);
    return found != rows_.end() ? found->second : nullptr;
}

std::vector<QWidget*> EffectsInspectorView::rows() const {
    std::vector<QWidget*> shown;
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (QWidget* w = rowsLayout_->itemAt(i)->widget()) shown.push_back(w);
    return shown;
}

// Rows of effects that have gone are removed, new effects get rows, and the rows follow the list's
// order; a row that stays keeps its widgets.
void EffectsInspectorView::syncRows() {
    const std::optional<VideoLayer> layer = bind::layer(editor_, layerID_).read();
    if (!layer) return;
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (!effectOf(*layer, it->first)) {
            rowsLayout_->removeWidget(it->second);
            it->second->deleteLater();
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (std::size_t i = 0; i < layer->effects.size(); ++i) {
        const Uuid& id = layer->effects[i].id;
        QWidget* shown = row(id);
        if (shown == nullptr) shown = rows_.emplace(id, makeRow(id)).first->second;
        if (rowsLayout_->indexOf(shown) != int(i)) {
            rowsLayout_->removeWidget(shown);
            rowsLayout_->insertWidget(int(i), shown);
        }
    }
}

QWidget* EffectsInspectorView::makeRow(const Uuid& effectID) {
    auto* card = new EffectCard(this);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    auto* bindings = new PanelBindings(editor_, card);
    const Binding<VideoLayer> layer = bind::layer(editor_, layerID_);
    const Binding<bool> enabled = layerPart<bool>(
        editor_, layerID_,
        [effectID](const VideoLayer& l) -> std::optional<bool> {
            if (const std::optional<VideoEffect> e = effectOf(l, effectID)) return e->isEnabled;
            return std::nullopt;
        },
        [effectID](VideoLayer& l, const bool& on) { return setEffectEnabled(l, effectID, on); });
    const Binding<double> intensity = layerPart<double>(
        editor_, layerID_,
        [effectID](const VideoLayer& l) -> std::optional<double> {
            if (const std::optional<VideoEffect> e = effectOf(l, effectID)) return e->intensity;
            return std::nullopt;
        },
        [effectID](VideoLayer& l, const double& v) { return setEffectIntensity(l, effectID, v); });

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    auto* toggle = new controls::ToggleSwitch(card);
    toggle->setCheckable(true);
    toggle->setObjectName(QStringLiteral("effectSwitch"));
    bindings->bind(toggle, enabled);
    line->addWidget(toggle);
    const std::optional<VideoEffect> effect = effectOf(layer.valueOr({}), effectID);
    auto* title = new QLabel(effect ? effectTitle(effect->type) : QString(), card);
    title->setObjectName(QStringLiteral("effectTitle"));
    title->setFont(controls::subheadlineFont());
    line->addWidget(title, 1);
    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("removeEffect"));
    remove->setAutoRaise(true);
    remove->setIcon(uiSymbolPixmap(QStringLiteral("xmark"), 10, Theme::textSecondary(), devicePixelRatioF()));
    connect(remove, &QToolButton::clicked, card, [layer, effectID] {
        std::optional<VideoLayer> edited = layer.read();
        if (edited && removeEffect(*edited, effectID)) layer.write(*edited);
    });
    line->addWidget(remove);
    layout->addLayout(line);

    QWidget* intensityRow = stepRow({"Intensity", 0, 1, 0.01, "%.0f%%", 100}, *bindings, intensity, card);
    layout->addWidget(intensityRow);
    bindings->onRefresh([intensityRow, enabled] {
        if (const std::optional<bool> on = enabled.read()) intensityRow->setVisible(*on);
    });
    return card;
}

}  // namespace zelvo
