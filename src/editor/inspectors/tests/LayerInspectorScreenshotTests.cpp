// The three layer tabs as the right panel shows them, 296 px wide, painted under Xvfb when a
// display is there and written into the test's working folder for people to look at after a run.

#include "InspectorTestSupport.h"

#include "editor/controls/PanelControls.h"
#include "editor/inspectors/ColorCorrectionView.h"
#include "editor/inspectors/EffectsInspectorView.h"
#include "editor/inspectors/MaskInspectorView.h"
#include "editor/inspectors/TransformInspectorView.h"
#include "editor/kit/PanelRegistry.h"
#include "model/LayerEdits.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>


namespace zelvo {
namespace {

// The right panel's page: 296 wide, the tab's content 12 px in.
struct Page {
    QWidget page;
    QVBoxLayout* column;
    Page() {
        page.setPalette(Theme::palette());
        page.setAutoFillBackground(true);
        page.setFixedWidth(296);
        column = new QVBoxLayout(&page);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(0);
    }
    void shoot(const char* file) {
        page.adjustSize();
        page.show();
        testing::settle();
        page.resize(296, page.sizeHint().height());
        testing::settle();
        ASSERT_TRUE(page.grab().toImage().save(QString::fromLatin1(file)));
    }
};

TEST(LayerInspectorScreenshot, Transform) {
    testing::InspectorFixture f;
    Page p;
    p.column->addWidget(new TransformInspectorView(*f.editor, f.camera().id, &p.page));
    p.shoot("layer-inspector-transform.png");
}

TEST(LayerInspectorScreenshot, Display) {
    testing::InspectorFixture f;
    VideoLayer camera = f.camera();
    camera.chromaKey.isEnabled = true;
    camera.colorCorrection.brightness = 0.25;
    addEffect(camera, VideoEffect::EffectType::blur);
    const Uuid off = addEffect(camera, VideoEffect::EffectType::filmGrain);
    setEffectEnabled(camera, off, false);
    f.editor->setLayers({f.screen(), camera});
    Page p;
    p.column->addWidget(new ColorCorrectionView(*f.editor, camera.id, &p.page));
    p.column->addSpacing(4);
    p.column->addWidget(controls::divider(&p.page));
    p.column->addSpacing(4);
    p.column->addWidget(new EffectsInspectorView(*f.editor, camera.id, &p.page));
    p.shoot("layer-inspector-display.png");
}

TEST(LayerInspectorScreenshot, Mask) {
    testing::InspectorFixture f;
    VideoLayer screen = f.screen();
    screen.mask = MaskShape::roundedRectangle(20);
    f.editor->setLayers({screen, f.camera()});
    PanelServices services;
    Page p;
    p.column->addWidget(new MaskInspectorView(*f.editor, services, screen.id, &p.page));
    p.shoot("layer-inspector-mask.png");
}

}  // namespace
}  // namespace zelvo
