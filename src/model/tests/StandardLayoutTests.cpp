#include "model/StandardLayout.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

using Kind = MaskShape::Kind;

const StandardLayout& named(const std::vector<StandardLayout>& table, const std::string& name) {
    for (const auto& layout : table)
        if (layout.name == name) return layout;
    throw std::runtime_error("no layout " + name);
}

// A screen and a camera layer with values no layout writes, so untouched fields show.
std::vector<VideoLayer> screenAndCamera(bool visible = false) {
    VideoLayer screen;
    screen.source.type = CapturedSourceType::screen;
    VideoLayer camera;
    camera.source.type = CapturedSourceType::camera;
    for (VideoLayer* layer : {&screen, &camera}) {
        layer->isVisible = visible;
        layer->position = {0.3, 0.3};
        layer->size = {0.2, 0.2};
        layer->anchorPoint = {0.4, 0.4};
        layer->cornerRadius = 0.07;
        layer->mask = MaskShape::star(5);
        layer->rotation = 11;
    }
    return {screen, camera};
}

struct Expected {
    bool visible;
    Point position;
    Size size;
    Kind mask;
    double cornerRadius;
    Point anchor;
};

void expectLayer(const VideoLayer& layer, const Expected& e, const std::string& what) {
    EXPECT_EQ(layer.isVisible, e.visible) << what;
    EXPECT_EQ(layer.position, e.position) << what;
    EXPECT_EQ(layer.size, e.size) << what;
    EXPECT_EQ(layer.mask.kind, e.mask) << what;
    EXPECT_EQ(layer.cornerRadius, e.cornerRadius) << what;
    EXPECT_EQ(layer.anchorPoint, e.anchor) << what;
    EXPECT_EQ(layer.rotation, 11) << what;
}

TEST(StandardLayouts, ArrangeTheScreenAndTheCamera) {
    const Point before{0.3, 0.3}, anchorBefore{0.4, 0.4}, centre{0.5, 0.5};
    const Size sizeBefore{0.2, 0.2};
    struct Case {
        const char* name;
        Expected screen, camera;
    };
    const Case cases[] = {
        {"Full Screen", {true, centre, {1, 1}, Kind::star, 0.07, centre},
         {false, before, sizeBefore, Kind::star, 0.07, anchorBefore}},
        {"Camera Only", {false, before, sizeBefore, Kind::star, 0.07, anchorBefore},
         {true, centre, {1, 1}, Kind::none, 0.07, centre}},
        {"50 / 50", {true, {0.25, 0.5}, {0.5, 1}, Kind::star, 0.07, {0, 0.5}},
         {true, {0.75, 0.5}, {0.5, 1}, Kind::rectangle, 0, {1, 0.5}}},
        {"70 / 30", {true, {0.35, 0.5}, {0.7, 1}, Kind::star, 0.07, {0, 0.5}},
         {true, {0.85, 0.5}, {0.3, 1}, Kind::rectangle, 0, {1, 0.5}}},
        {"30 / 70", {true, {0.65, 0.5}, {0.7, 1}, Kind::star, 0.07, {1, 0.5}},
         {true, {0.15, 0.5}, {0.3, 1}, Kind::rectangle, 0, {0, 0.5}}},
        {"Pip Small", {true, centre, {1, 1}, Kind::star, 0.07, centre},
         {true, {0.155, 0.845}, {0.25, 0.25}, Kind::circle, 0.12, {0, 1}}},
    };
    const auto table = standardLayouts();
    ASSERT_EQ(table.size(), std::size(cases));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(table[i].name, c.name);  // table order
        for (const bool visible : {false, true}) {  // visibility is written, whatever it was
            auto layers = screenAndCamera(visible);
            named(table, c.name).apply(layers);
            expectLayer(layers[0], c.screen, std::string(c.name) + " screen");
            expectLayer(layers[1], c.camera, std::string(c.name) + " camera");
        }
    }
}

TEST(StandardLayouts, TwoScreensBothGoWhereTheScreenGoes) {
    auto layers = screenAndCamera();
    layers[1].source.type = CapturedSourceType::window;
    named(standardLayouts(), "50 / 50").apply(layers);
    for (const auto& layer : layers) {
        EXPECT_EQ(layer.position, (Point{0.25, 0.5}));
        EXPECT_EQ(layer.mask.kind, Kind::star);
    }
}

TEST(StandardLayouts, FullScreenThenPipSmallBringsTheCameraBack) {
    auto layers = screenAndCamera();
    const auto table = standardLayouts();
    named(table, "Pip Small").apply(layers);
    named(table, "Full Screen").apply(layers);
    EXPECT_FALSE(layers[1].isVisible);
    EXPECT_EQ(layers[1].mask.kind, Kind::circle);  // hidden, not reshaped
    named(table, "Pip Small").apply(layers);
    EXPECT_TRUE(layers[1].isVisible);
}

TEST(StandardLayouts, OfferedByLayerCountAndTheCameraCursor) {
    struct Case {
        std::size_t layers;
        bool cursorVisible, cameraCursor;
        std::vector<std::string> offered;
    };
    const std::vector<std::string> all = {"Full Screen", "Camera Only", "50 / 50", "70 / 30", "30 / 70", "Pip Small"};
    const std::vector<std::string> small = {"Full Screen", "Pip Small"};
    const Case cases[] = {
        {0, true, false, all},  {1, true, false, all},   {2, true, false, all},  {3, true, false, {}},
        {2, true, true, small}, {2, false, true, all},   {0, true, true, small}, {3, true, true, {}},
    };
    for (const Case& c : cases) {
        CursorSettings cursor;
        cursor.isVisible = c.cursorVisible;
        cursor.cameraCursorEnabled = c.cameraCursor;
        std::vector<std::string> offered;
        for (const auto& layout : standardLayouts())
            if (layout.isOffered(c.layers, cursor)) offered.push_back(layout.name);
        EXPECT_EQ(offered, c.offered) << c.layers << " layers, cursor " << c.cursorVisible << ", camera cursor "
                                      << c.cameraCursor;
    }
}

TEST(StandardLayouts, EachReadBuildsTheSameRowsWithNewIds) {
    const auto first = standardLayouts(), second = standardLayouts();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_NE(first[i].id, second[i].id);
        EXPECT_EQ(first[i].name, second[i].name);
        EXPECT_EQ(first[i].icon, second[i].icon);
        EXPECT_EQ(first[i].maxLayers, second[i].maxLayers);
        EXPECT_EQ(first[i].hasLargeCamera, second[i].hasLargeCamera);
    }
}

}  // namespace
}  // namespace zelvo
