// A page of the panel building blocks as a right-hand panel shows them, painted under Xvfb when a
// display is there and written into the test's working folder for people to look at after a run.
#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/AnimationEditor.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/DisclosureGroup.h"
#include "editor/controls/InspectorRow.h"
#include "editor/controls/InspectorSection.h"
#include "editor/controls/MenuPicker.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/controls/PositionPresetGrid.h"
#include "editor/controls/ValueSlider.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>


namespace zelvo::controls {
namespace {

void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

ValueSlider* stepSlider(double lower, double upper, double step, const char* format, double value) {
    auto* slider = new ValueSlider(SliderOptions::stepped(lower, upper, step, QString::fromUtf8(format)));
    slider->setValue(value);
    return slider;
}

QWidget* inset(QWidget* content, int side, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(side, 0, side, 0);
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

TEST(BlocksScreenshot, APanelOfEveryBuildingBlock) {
    QWidget page;
    page.setPalette(Theme::palette());
    page.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 12, 0, 16);
    column->setSpacing(0);

    // The layer inspector's blocks, 12 px in from the panel's edges.
    auto* inspector = new QWidget(&page);
    auto* sections = new QVBoxLayout(inspector);
    sections->setContentsMargins(12, 0, 12, 0);
    sections->setSpacing(0);
    auto* position = new InspectorSection(QStringLiteral("Position"), inspector);
    position->addRow(new InspectorRow(QStringLiteral("X"), stepSlider(0, 1, 0.001, "%.3f", 0.18), position));
    position->addRow(new InspectorRow(QStringLiteral("Y"), stepSlider(0, 1, 0.001, "%.3f", 0.18), position));
    auto* grid = new PositionPresetGrid(0.03, position);
    grid->setCurrent({0.18, 0.18}, {0.3, 0.3});
    position->addRow(grid);
    sections->addWidget(position);

    auto* rotation = new InspectorSection(QStringLiteral("Rotation & Skew"), inspector);
    rotation->addRow(new InspectorRow(QStringLiteral("Rotation"), stepSlider(-180, 180, 0.5, "%.1f°", 12.5), rotation));
    rotation->setExpanded(false);
    sections->addWidget(rotation);

    auto* animationIn = new InspectorSectionWithToggle(QStringLiteral("Animation In"), true, [](QWidget* parent) {
        auto* editor = new AnimationEditor(parent);
        LayerAnimation animation;
        animation.isEnabled = true;
        animation.type = LayerAnimation::AnimationType::slideUp;
        animation.duration = 0.75;
        animation.delay = 0.2;
        editor->setAnimation(animation);
        return editor;
    }, inspector);
    sections->addWidget(animationIn);
    sections->addWidget(new InspectorSectionWithToggle(QStringLiteral("Shadow"), false, {}, inspector));

    auto* appearance = new InspectorSection(QStringLiteral("Appearance"), inspector);
    auto* opacity = stepSlider(0, 1, 0.01, "%.0f%%", 0.8);
    opacity->setDisplayValue(80);
    appearance->addRow(new InspectorRow(QStringLiteral("Opacity"), opacity, appearance));
    auto* wells = new QWidget(appearance);
    auto* wellRow = new QHBoxLayout(wells);
    wellRow->setContentsMargins(0, 0, 0, 0);
    wellRow->setSpacing(8);
    wellRow->addWidget(new ColorWell(Theme::brandPrimary(), wells));
    auto* alpha = new AlphaColorWell(wells);
    alpha->setColor({0.35, 0.55, 1.0, 0.6});
    wellRow->addWidget(alpha);
    wellRow->addStretch(1);
    appearance->addRow(new InspectorRow(QStringLiteral("Border"), wells, appearance));
    sections->addWidget(appearance);
    column->addWidget(inspector);
    column->addSpacing(12);

    // The right-hand panels' blocks: section titles at 16 px, rows inset 16 px.
    column->addWidget(new PanelSectionHeader(QStringLiteral("Shadow opacity"), &page));
    auto* shadow = new ValueSlider(SliderOptions::continuous(0, 1, QStringLiteral("%.0f%%"), 100));
    shadow->setValue(0.35);
    column->addWidget(inset(shadow, 16, &page));
    column->addSpacing(10);
    auto* padding = new ValueSlider(SliderOptions::continuous(0, 200, QStringLiteral("%.0f"), 1).titled(QStringLiteral("Padding")));
    padding->setValue(48);
    column->addWidget(inset(padding, 16, &page));
    column->addSpacing(10);
    auto* more = new DisclosureGroup(QStringLiteral("More settings"), &page);
    more->header()->setFont(subheadlineFont());
    more->setTitleColor(Theme::textPrimary());
    more->contentLayout()->setContentsMargins(0, 6, 0, 0);
    more->contentLayout()->setSpacing(6);
    auto* mode = new MenuPicker({"Smooth", "Snappy", "Instant"}, QStringLiteral("Motion"), more);
    mode->setCurrentIndex(1);
    more->contentLayout()->addWidget(mode);
    auto* hint = new QLabel(QStringLiteral("Applied during export."), more);
    hint->setFont(caption2Font());
    QPalette hintText = hint->palette();
    hintText.setColor(QPalette::WindowText, Theme::textTertiary());
    hint->setPalette(hintText);
    more->contentLayout()->addWidget(hint);
    column->addWidget(inset(more, 16, &page));
    column->addStretch(1);

    page.resize(296, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.resize(296, page.sizeHint().height());
    settle();
    const QImage picture = page.grab().toImage();
    ASSERT_TRUE(picture.save("panel-building-blocks.png"));
    // The dark panel shows at the corner, the accent on the chosen preset cell.
    EXPECT_LT(QColor(picture.pixel(picture.width() - 3, picture.height() - 3)).lightness(), 60);
    const QPoint cell = grid->cell(0, 0)->mapTo(&page, grid->cell(0, 0)->rect().center());
    const QColor centre = picture.pixelColor(cell * picture.devicePixelRatio());
    EXPECT_EQ(centre.rgb(), page.palette().color(QPalette::Highlight).rgb());
}

}  // namespace
}  // namespace zelvo::controls
