#include "editor/inspectors/ColorCorrectionView.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/InspectorSection.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/inspectors/InspectorParts.h"
#include "model/LayerEdits.h"
#include "state/EditorState.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

struct Adjustment {
    StepRowSpec row;
    double ColorCorrection::*field;
};

struct ColorSection {
    const char* title;
    std::vector<Adjustment> rows;
};

const std::vector<ColorSection>& colorSections() {
    static const std::vector<ColorSection> sections{
        {"Basic",
         {{{"Bright", -1, 1, 0.01, "%+.2f"}, &ColorCorrection::brightness},
          {{"Contrast", 0, 2, 0.01, "%.2f"}, &ColorCorrection::contrast},
          {{"Saturate", 0, 2, 0.01, "%.2f"}, &ColorCorrection::saturation},
          {{"Hue", -180, 180, 1, "%.0f°"}, &ColorCorrection::hue}}},
        {"White Balance",
         {{{"Temp", 2000, 10000, 50, "%.0fK"}, &ColorCorrection::temperature},
          {{"Tint", -100, 100, 1, "%+.0f"}, &ColorCorrection::tint}}},
        {"Tone",
         {{{"Highlights", 0, 2, 0.01, "%.2f"}, &ColorCorrection::highlights},
          {{"Shadows", -1, 1, 0.01, "%+.2f"}, &ColorCorrection::shadows}}},
        {"Detail",
         {{{"Sharpen", 0, 1, 0.01, "%.2f"}, &ColorCorrection::sharpness},
          {{"Vignette", 0, 1, 0.01, "%.2f"}, &ColorCorrection::vignetteIntensity}}},
    };
    return sections;
}


}  // namespace

ColorCorrectionView::ColorCorrectionView(EditorState& editor, const Uuid& layerID, QWidget* parent) : QWidget(parent) {
    QVBoxLayout* column = inspectorColumn(this, 0);
    const Binding<VideoLayer> layer = bind::layer(editor, layerID);
    const std::optional<VideoLayer> built = layer.read();
    if (!built) return;
    bindings_ = new PanelBindings(editor, this);
    PanelBindings& b = *bindings_;

    const Binding<ColorCorrection> correction = bind::layerField(editor, layerID, &VideoLayer::colorCorrection);
    for (const ColorSection& spec : colorSections()) {
        auto* section = new controls::InspectorSection(QString::fromUtf8(spec.title), this);
        for (const Adjustment& row : spec.rows) section->addRow(stepRow(row.row, b, correction.member(row.field), section));
        column->addWidget(section);
    }

    if (built->isCameraLayer()) {
        const Binding<ChromaKeySettings> key = bind::layerField(editor, layerID, &VideoLayer::chromaKey);
        const Binding<bool> keyOn = key.part<bool>([](const ChromaKeySettings& k) { return k.isEnabled; },
                                                   [](ChromaKeySettings& k, const bool& on) { k.isEnabled = on; });
        auto* section = new controls::InspectorSection(QStringLiteral("Chroma Key"), this);
        auto* switchRow = new QWidget(section);
        auto* switchLayout = new QHBoxLayout(switchRow);
        switchLayout->setContentsMargins(0, 0, 0, 0);
        auto* toggle = new controls::ToggleSwitch(switchRow);
        toggle->setCheckable(true);
        toggle->setObjectName(QStringLiteral("greenScreen"));
        b.bind(toggle, keyOn);
        switchLayout->addWidget(toggle);
        auto* switchLabel = new QLabel(QStringLiteral("Enable Green Screen"), switchRow);
        switchLabel->setFont(controls::captionFont());
        switchLayout->addWidget(switchLabel, 1);
        section->addRow(switchRow);

        // Built once and hidden while the key is off, so its values stay as they were.
        keyRows_ = new QWidget(section);
        auto* keyLayout = new QVBoxLayout(keyRows_);
        keyLayout->setContentsMargins(0, 0, 0, 0);
        keyLayout->setSpacing(6);
        auto* colorRow = new QWidget(keyRows_);
        auto* colorLayout = new QHBoxLayout(colorRow);
        colorLayout->setContentsMargins(0, 0, 0, 0);
        colorLayout->setSpacing(0);
        QLabel* colorLabel = controls::captionLabel(QStringLiteral("Key Color"), colorRow);
        colorLabel->setFixedWidth(60);
        colorLayout->addWidget(colorLabel);
        keyColor_ = new controls::ColorWell(Qt::green, colorRow);
        keyColor_->setFixedWidth(40);
        b.bind(keyColor_, key.part<CodableColor>([](const ChromaKeySettings& k) { return k.color; },
                                                 [](ChromaKeySettings& k, const CodableColor& c) { k.color = c; }));
        colorLayout->addWidget(keyColor_);
        colorLayout->addStretch(1);
        keyLayout->addWidget(colorRow);
        keyLayout->addWidget(stepRow({"Threshold", 0, 1, 0.01, "%.2f"}, b, key.member(&ChromaKeySettings::threshold), keyRows_));
        keyLayout->addWidget(stepRow({"Softness", 0, 1, 0.01, "%.2f"}, b, key.member(&ChromaKeySettings::softness), keyRows_));
        keyLayout->addWidget(
            stepRow({"Spill", 0, 1, 0.01, "%.2f"}, b, key.member(&ChromaKeySettings::spillSuppression), keyRows_));
        section->addRow(keyRows_);
        b.onRefresh([rows = keyRows_, keyOn] { rows->setVisible(keyOn.valueOr(false)); });
        column->addWidget(section);
    }

    column->addSpacing(8);
    reset_ = new QPushButton(QStringLiteral("Reset Color Correction"), this);
    reset_->setFont(controls::captionFont());
    connect(reset_, &QPushButton::clicked, this, [layer] {
        if (std::optional<VideoLayer> edited = layer.read(); edited && !edited->colorCorrection.isDefault()) {
            resetColorCorrection(*edited);
            layer.write(*edited);
        }
    });
    column->addWidget(reset_);
    column->addStretch(1);
}

}  // namespace zelvo
