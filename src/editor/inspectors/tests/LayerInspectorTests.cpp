// The four layer inspectors driven through their real controls: what each change writes into the
// layer it was built for, the one undo step that takes it back, the usage event where there is one,
// and the writes that must do nothing (a stale effect row, a picture that is no picture).

#include "InspectorTestSupport.h"

#include "editor/controls/InspectorSection.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/inspectors/ColorCorrectionView.h"
#include "editor/inspectors/EffectsInspectorView.h"
#include "editor/inspectors/MaskInspectorView.h"
#include "editor/inspectors/TransformInspectorView.h"
#include "editor/kit/PanelBindings.h"
#include "editor/kit/PanelRegistry.h"
#include "editor/inspectors/InspectorPanels.h"
#include "editor/kit/testing/FakeMediaChooser.h"
#include "model/LayerEdits.h"
#include "platform/image/ImageDecoder.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <fstream>

namespace zelvo {
namespace {

using testing::InspectorFixture;
using testing::rowSlider;
using testing::settle;

TEST(TransformInspector, SizeRowsFollowTheLockAndTakeOneUndoStep) {
    struct Case {
        const char* row;
        bool locked;
        double value;
        Size expected;
    };
    // A screen layer of 0.4 x 0.3.
    const Case cases[] = {
        {"Width", true, 0.8, {0.8, 0.6}},
        {"Height", true, 0.15, {0.2, 0.15}},
        {"Width", false, 0.8, {0.8, 0.3}},
        {"Height", false, 0.15, {0.4, 0.15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.locked ? " locked" : " free"));
        InspectorFixture f;
        TransformInspectorView view(*f.editor, f.screen().id);
        ASSERT_TRUE(view.lockAspectRatio());
        if (!c.locked) view.lockChip()->click();
        EXPECT_EQ(view.lockAspectRatio(), c.locked);
        controls::ValueSlider* slider = rowSlider(&view, QString::fromLatin1(c.row));
        ASSERT_NE(slider, nullptr);
        testing::step(slider, int(std::lround((c.value - kLayerSideMinimum) / 0.001)));
        EXPECT_NEAR(f.screen().size.width, c.expected.width, 1e-9);
        EXPECT_NEAR(f.screen().size.height, c.expected.height, 1e-9);
        EXPECT_EQ(f.editor->undoDepth(), 1u);
        f.editor->undo();
        EXPECT_EQ(f.screen().size, (Size{0.4, 0.3}));
    }
}

TEST(TransformInspector, ADragIsOneStepAndTheReadoutShowsPercent) {
    InspectorFixture f;
    TransformInspectorView view(*f.editor, f.screen().id);
    controls::ValueSlider* opacity = rowSlider(&view, QStringLiteral("Opacity"));
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->readoutText(), QStringLiteral("100%"));
    testing::drag(opacity, {90, 70, 50});
    settle();
    EXPECT_DOUBLE_EQ(f.screen().opacity, 0.5);
    EXPECT_EQ(opacity->readoutText(), QStringLiteral("50%"));
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    f.editor->undo();
    settle();
    EXPECT_EQ(f.screen().opacity, 1);
    EXPECT_EQ(opacity->readoutText(), QStringLiteral("100%"));  // refreshed in place
}

TEST(TransformInspector, CropStoresTheSizeAsReferenceAndCaptionsIt) {
    InspectorFixture f;
    TransformInspectorView view(*f.editor, f.screen().id);
    auto* picker = view.findChild<controls::SegmentedPicker*>();
    ASSERT_NE(picker, nullptr);
    picker->segment(1)->click();
    settle();
    EXPECT_EQ(f.screen().resizeMode, LayerResizeMode::crop);
    EXPECT_EQ(f.screen().cropReferenceSize, (std::optional<Size>{Size{0.4, 0.3}}));
    bool captioned = false;
    for (auto* label : view.findChildren<QLabel*>())
        captioned |= label->text() == QStringLiteral("Handles crop the edges; video stays fixed");
    EXPECT_TRUE(captioned);
    f.editor->undo();
    EXPECT_FALSE(f.screen().cropReferenceSize);
}

TEST(TransformInspector, ACameraLayerHasTheGridAndShadowAndTheShadowSwitchSendsItsEvent) {
    InspectorFixture f;
    TransformInspectorView screenView(*f.editor, f.screen().id);
    EXPECT_EQ(screenView.findChildren<controls::InspectorSectionWithToggle*>().size(), 2u);  // the animations
    EXPECT_EQ(screenView.findChild<QWidget*>(QStringLiteral("shadowSection")), nullptr);

    TransformInspectorView view(*f.editor, f.camera().id);
    auto* shadow = view.findChild<controls::InspectorSectionWithToggle*>(QStringLiteral("shadowSection"));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(view.findChildren<controls::InspectorSectionWithToggle*>().size(), 1u);
    const ShadowSettings before = f.camera().shadow;
    shadow->toggle()->click();
    settle();
    EXPECT_TRUE(f.camera().shadow.isEnabled);
    ASSERT_EQ(f.analyticsClient.named("Layer Shadow Toggled").size(), 1u);
    EXPECT_EQ(f.analyticsClient.named("Layer Shadow Toggled")[0].properties, (AnalyticsProperties{{"enabled", true}}));
    // The shadow's rows came with the switch, bound to the same layer.
    testing::step(rowSlider(shadow, QStringLiteral("Radius")), 20);
    EXPECT_EQ(f.camera().shadow.radius, 10);
    f.editor->undo();
    f.editor->undo();
    settle();
    EXPECT_EQ(f.camera().shadow, before);
    EXPECT_FALSE(shadow->isOn());
}

TEST(ColorCorrection, ASliderAndTheResetEachTakeOneStepAndLeaveTheKey) {
    InspectorFixture f;
    VideoLayer keyed = f.camera();
    keyed.chromaKey.isEnabled = true;
    keyed.chromaKey.threshold = 0.6;
    f.editor->setLayers({f.screen(), keyed});
    ColorCorrectionView view(*f.editor, f.camera().id);
    controls::ValueSlider* temp = rowSlider(&view, QStringLiteral("Temp"));
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->readoutText(), QStringLiteral("6500K"));
    testing::step(temp, 10);  // 2000 + 10 x 50
    EXPECT_EQ(f.camera().colorCorrection.temperature, 2500);
    testing::step(rowSlider(&view, QStringLiteral("Bright")), 125);
    EXPECT_DOUBLE_EQ(f.camera().colorCorrection.brightness, 0.25);
    settle();
    EXPECT_EQ(rowSlider(&view, QStringLiteral("Bright"))->readoutText(), QStringLiteral("+0.25"));
    const ChromaKeySettings key = f.camera().chromaKey;
    EXPECT_EQ(f.editor->undoDepth(), 2u);
    view.resetButton()->click();
    EXPECT_TRUE(f.camera().colorCorrection.isDefault());
    EXPECT_EQ(f.camera().chromaKey, key);
    EXPECT_EQ(f.editor->undoDepth(), 3u);
    view.resetButton()->click();  // already neutral: no further step
    EXPECT_EQ(f.editor->undoDepth(), 3u);
    f.editor->undo();
    EXPECT_EQ(f.camera().colorCorrection.temperature, 2500);
    EXPECT_TRUE(f.analyticsClient.events.empty());
}

TEST(ColorCorrection, TheKeyColourLandsOnTheBuiltForLayerWhateverIsSelectedMeanwhile) {
    InspectorFixture f;
    ColorCorrectionView screenView(*f.editor, f.screen().id);
    EXPECT_EQ(screenView.keyColorWell(), nullptr);  // no green screen for a screen layer

    f.editor->setSelectedLayerID(f.camera().id);
    ColorCorrectionView view(*f.editor, f.camera().id);
    view.findChild<controls::ToggleSwitch*>(QStringLiteral("greenScreen"))->click();
    settle();
    ASSERT_TRUE(f.camera().chromaKey.isEnabled);
    EXPECT_FALSE(view.chromaKeyRows()->isHidden());
    const VideoLayer screenBefore = f.screen();
    view.keyColorWell()->setChooser([&](const QColor& current, QWidget*) {
        EXPECT_EQ(current, QColor(0, 255, 0));
        f.editor->setSelectedLayerID(screenBefore.id);  // while the dialog is open
        return QColor(255, 0, 0, 128);
    });
    view.keyColorWell()->click();
    EXPECT_EQ(f.camera().chromaKey.color, (CodableColor{1, 0, 0, 1}));
    EXPECT_EQ(f.screen().chromaKey, screenBefore.chromaKey);
    f.editor->undo();
    EXPECT_EQ(f.camera().chromaKey.color, (CodableColor{0, 1, 0, 1}));
}

TEST(Effects, RowsAreAddedChangedAndRemovedByIdInPlace) {
    InspectorFixture f;
    EffectsInspectorView view(*f.editor, f.screen().id);
    EXPECT_TRUE(view.rows().empty());
    QMenu* menu = view.addButton()->menu();
    ASSERT_EQ(menu->actions().size(), 10);
    EXPECT_EQ(menu->actions()[4]->text(), QStringLiteral("Film Grain"));
    menu->actions()[0]->trigger();
    menu->actions()[0]->trigger();
    settle();
    ASSERT_EQ(f.screen().effects.size(), 2u);
    EXPECT_NE(f.screen().effects[0].id, f.screen().effects[1].id);
    ASSERT_EQ(view.rows().size(), 2u);
    QWidget* first = view.row(f.screen().effects[0].id);
    ASSERT_NE(first, nullptr);
    controls::ValueSlider* intensity = rowSlider(first, QStringLiteral("Intensity"));
    EXPECT_EQ(intensity->readoutText(), QStringLiteral("100%"));
    testing::step(intensity, 50);
    settle();
    EXPECT_DOUBLE_EQ(f.screen().effects[0].intensity, 0.5);
    EXPECT_EQ(intensity->readoutText(), QStringLiteral("50%"));
    first->findChild<controls::ToggleSwitch*>(QStringLiteral("effectSwitch"))->click();
    settle();
    EXPECT_FALSE(f.screen().effects[0].isEnabled);
    EXPECT_TRUE(intensity->parentWidget()->isHidden());
    EXPECT_EQ(f.editor->undoDepth(), 4u);

    const Uuid second = f.screen().effects[1].id;
    first->findChild<QToolButton*>(QStringLiteral("removeEffect"))->click();
    settle();
    ASSERT_EQ(f.screen().effects.size(), 1u);
    EXPECT_EQ(f.screen().effects[0].id, second);
    EXPECT_EQ(view.rows(), std::vector<QWidget*>{view.row(second)});
    f.editor->undo();
    settle();
    EXPECT_EQ(f.screen().effects.size(), 2u);
    EXPECT_EQ(view.rows().size(), 2u);
}

TEST(Effects, TheRowOfARemovedEffectDoesNothing) {
    InspectorFixture f;
    VideoLayer layer = f.screen();
    const Uuid gone = addEffect(layer, VideoEffect::EffectType::blur);
    addEffect(layer, VideoEffect::EffectType::glitch);
    f.editor->setLayers({layer, f.camera()});
    EffectsInspectorView view(*f.editor, layer.id);
    QWidget* stale = view.row(gone);
    ASSERT_NE(stale, nullptr);
    // Removed elsewhere; the row is still there until the panel's refresh.
    removeEffect(layer, gone);
    f.editor->setLayers({layer, f.camera()});
    const std::vector<VideoEffect> effects = f.screen().effects;
    const std::size_t depth = f.editor->undoDepth();
    stale->findChild<controls::ToggleSwitch*>(QStringLiteral("effectSwitch"))->click();
    testing::step(rowSlider(stale, QStringLiteral("Intensity")), 10);
    stale->findChild<QToolButton*>(QStringLiteral("removeEffect"))->click();
    EXPECT_EQ(f.screen().effects, effects);
    EXPECT_EQ(f.editor->undoDepth(), depth);
    settle();
    EXPECT_EQ(view.row(gone), nullptr);
    EXPECT_EQ(view.rows().size(), 1u);
}

MaskOptionButton* cellNamed(MaskInspectorView& view, const QString& name) {
    for (MaskOptionButton* cell : view.cells())
        if (cell->text() == name) return cell;
    return nullptr;
}

int selectedCells(const MaskInspectorView& view) {
    int n = 0;
    for (MaskOptionButton* cell : view.cells()) n += cell->isSelected();
    return n;
}

TEST(Mask, CellsAndEditingControlsWriteTheMaskWithOneStepEach) {
    InspectorFixture f;
    PanelServices services;
    MaskInspectorView view(*f.editor, services, f.screen().id);
    ASSERT_EQ(view.cells().size(), 14u);
    EXPECT_TRUE(cellNamed(view, QStringLiteral("None"))->isSelected());
    EXPECT_TRUE(view.cornerRadiusControls()->isHidden());

    cellNamed(view, QStringLiteral("Rounded"))->click();
    settle();
    EXPECT_EQ(f.screen().mask, MaskShape::roundedRectangle(20));
    EXPECT_TRUE(cellNamed(view, QStringLiteral("Rounded"))->isSelected());
    EXPECT_FALSE(view.cornerRadiusControls()->isHidden());
    EXPECT_EQ(view.cornerRadiusSlider()->readoutText(), QStringLiteral("20"));
    testing::drag(view.cornerRadiusSlider(), {100, 126});
    settle();
    EXPECT_NEAR(f.screen().mask.radius, 12.6, 1e-9);
    EXPECT_EQ(f.screen().mask.kind, MaskShape::Kind::roundedRectangle);
    EXPECT_EQ(view.cornerRadiusSlider()->readoutText(), QStringLiteral("13"));
    EXPECT_EQ(selectedCells(view), 0);  // the payload no longer matches "Rounded"

    cellNamed(view, QStringLiteral("Star 5"))->click();
    settle();
    EXPECT_FALSE(view.starControls()->isHidden());
    EXPECT_TRUE(view.cornerRadiusControls()->isHidden());
    view.starQuickPicks()[3]->click();  // 8
    settle();
    EXPECT_EQ(f.screen().mask, MaskShape::star(8));
    EXPECT_EQ(selectedCells(view), 0);
    EXPECT_TRUE(view.starQuickPicks()[3]->isChecked());
    EXPECT_FALSE(view.starQuickPicks()[1]->isChecked());
    EXPECT_EQ(f.editor->undoDepth(), 4u);
    for (int i = 0; i < 4; ++i) f.editor->undo();
    settle();
    EXPECT_EQ(f.screen().mask, MaskShape{});
    EXPECT_TRUE(cellNamed(view, QStringLiteral("None"))->isSelected());
}

TEST(Mask, AnImageMaskIsReadOnAWorkerShrunkAndStoredAsPng) {
    InspectorFixture f;
    kit::FakeMediaChooser chooser;
    PanelServices services{&chooser, nullptr};
    const std::filesystem::path big = f.dir.path().toStdString() + "/big.jpg";
    QImage picture(2400, 1200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(QString::fromStdString(big.string()), "JPG"));
    const std::filesystem::path notAPicture = f.dir.path().toStdString() + "/notes.png";
    std::ofstream(notAPicture) << "not a picture";

    MaskInspectorView view(*f.editor, services, f.screen().id);
    EXPECT_EQ(view.uploadButton()->text(), QStringLiteral("Upload Image Mask"));
    EXPECT_TRUE(view.removeImageButton()->isHidden());

    chooser.queueAnswer(notAPicture);
    view.uploadButton()->click();
    QTRY_VERIFY(!view.uploadMessage()->isHidden());
    EXPECT_FALSE(view.uploadMessage()->text().isEmpty());
    EXPECT_EQ(f.screen().mask, MaskShape{});
    EXPECT_EQ(f.editor->undoDepth(), 0u);

    chooser.queueAnswer(big);
    view.uploadButton()->click();
    QTRY_COMPARE(f.screen().mask.kind, MaskShape::Kind::image);
    ASSERT_EQ(chooser.questions().back().kind, kit::MediaKind::maskImage);
    const Data& stored = *f.screen().mask.imageData;
    ASSERT_GE(stored.size(), 8u);
    EXPECT_EQ(stored[1], 'P');  // PNG signature
    const QImage kept = decodeImage(stored).toQImage();
    EXPECT_EQ(kept.size(), QSize(1024, 512));
    settle();
    EXPECT_TRUE(view.uploadMessage()->isHidden());
    EXPECT_EQ(view.uploadButton()->text(), QStringLiteral("Change Image Mask"));
    EXPECT_FALSE(view.imageThumbnail()->isHidden());
    EXPECT_EQ(selectedCells(view), 0);

    view.removeImageButton()->click();
    settle();
    EXPECT_EQ(f.screen().mask, MaskShape{});
    EXPECT_EQ(f.editor->undoDepth(), 2u);
}

TEST(InspectorPanels, TheFourLayerInspectorsHaveFactories) {
    PanelRegistry registry;
    registerInspectorPanels(registry);
    const std::vector<std::string> missing = registry.missing();
    for (const char* name : {"Transform", "Color Correction", "Effects", "Mask"})
        EXPECT_EQ(std::count(missing.begin(), missing.end(), name), 0) << name;
}

}  // namespace
}  // namespace zelvo
