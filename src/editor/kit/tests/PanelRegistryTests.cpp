// The registry of panel descriptors: rail order by group and order, a tab's inspectors in order,
// replacement by mode or inspector, and descriptors that name neither refused.

#include <gtest/gtest.h>

#include "editor/kit/PanelRegistry.h"

namespace zelvo {
namespace {

PanelDescriptor panel(RightPanelMode mode, RailGroup group, int order, std::string label) {
    return railPanel(mode, label, {group, order, "gearshape", label});
}

TEST(PanelRegistry, ListsTheRailByGroupThenOrderAndTheTabsInOrder) {
    PanelRegistry registry;
    registry.add(panel(RightPanelMode::settings, RailGroup::tools, 2, "Settings"));
    registry.add(panel(RightPanelMode::layouts, RailGroup::beforeLayers, 0, "Layouts"));
    registry.add(panel(RightPanelMode::audio, RailGroup::afterLayers, 0, "Audio"));
    registry.add(panel(RightPanelMode::cursor, RailGroup::tools, 0, "Cursor"));
    PanelDescriptor keys = panel(RightPanelMode::keys, RailGroup::tools, 0, "Keys");
    keys.rail.reset();  // no rail button
    registry.add(keys);
    registry.add(layerInspector({LayerInspector::effects, LayerTab::display, 1}, "Effects"));
    registry.add(layerInspector({LayerInspector::colorCorrection, LayerTab::display, 0}, "Color Correction"));
    registry.add(layerInspector({LayerInspector::mask, LayerTab::mask, 0}, "Mask"));

    std::vector<std::string> rail;
    for (const PanelDescriptor* d : registry.railPanels()) rail.push_back(d->rail->label);
    EXPECT_EQ(rail, (std::vector<std::string>{"Layouts", "Audio", "Cursor", "Settings"}));
    std::vector<std::string> display;
    for (const PanelDescriptor* d : registry.inspectors(LayerTab::display)) display.push_back(d->title);
    EXPECT_EQ(display, (std::vector<std::string>{"Color Correction", "Effects"}));
    EXPECT_TRUE(registry.inspectors(LayerTab::transform).empty());
    EXPECT_EQ(registry.missing().size(), 8u);
}

TEST(PanelRegistry, ADescriptorReplacesTheOneOfItsSlotAndOneWithoutASlotIsRefused) {
    PanelRegistry registry;
    registry.add(panel(RightPanelMode::keys, RailGroup::afterLayers, 3, "Keys"));
    PanelDescriptor built = panel(RightPanelMode::keys, RailGroup::afterLayers, 3, "Keys");
    built.factory = [](const PanelContext&, QWidget* parent) { return new QWidget(parent); };
    registry.add(built);
    ASSERT_EQ(registry.railPanels().size(), 1u);
    EXPECT_TRUE(registry.missing().empty());

    registry.add(PanelDescriptor{});
    PanelDescriptor both = layerInspector({LayerInspector::mask, LayerTab::mask, 0}, "Both");
    both.mode = RightPanelMode::touch;
    registry.add(both);
    EXPECT_EQ(registry.panel(RightPanelMode::touch), nullptr);
    EXPECT_EQ(registry.inspector(LayerInspector::mask), nullptr);
    EXPECT_EQ(registry.missing().size(), 0u);
}

}  // namespace
}  // namespace zelvo
