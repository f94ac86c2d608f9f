#include "model/Layout.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"

namespace zelvo {
namespace {

using testing::decodeFailure;

const Uuid kLayer = *Uuid::fromString("0A0B0C0D-0000-4000-8000-000000000001");

Layout sampleLayout() {
    Layout l;
    l.name = "Side by side";
    l.layerProperties = {{kLayer, {{0.25, 0.5}, {0.5, 1}, 12}}, {Uuid::random(), {{0.75, 0.5}, {0.5, 1}, 0}}};
    l.layerCount = 2;
    return l;
}

TEST(Layout, Thumbnail) {
    Layout l = sampleLayout();
    EXPECT_FALSE(toJson(l).contains("thumbnail"));
    testing::expectRoundTrip(l);

    l.thumbnail = Data{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0xFF};
    EXPECT_EQ(toJson(l)["thumbnail"], "iVBORw0KGgoA/w==");
    testing::expectRoundTrip(l);
}

TEST(Layout, StrictReading) {
    const Json layout = toJson(sampleLayout());
    EXPECT_EQ(layout["layerProperties"].size(), 4u);

    Json withoutCount = layout;
    withoutCount.erase("layerCount");
    EXPECT_EQ(decodeFailure<Layout>(withoutCount), "layerCount: key not found");
    // The stored layouts are read as one list: one bad layout spoils them all.
    EXPECT_EQ(decodeFailure<std::vector<Layout>>(Json::array({layout, withoutCount})),
              "[1].layerCount: key not found");

    Json withoutRadius = layout;
    withoutRadius["layerProperties"][1].erase("cornerRadius");
    EXPECT_EQ(decodeFailure<Layout>(withoutRadius), "layerProperties[1].cornerRadius: key not found");

    Json dangling = layout;
    dangling["layerProperties"].erase(3);
    EXPECT_NE(decodeFailure<Layout>(dangling), "no error");
}

VideoLayer layerOf(CapturedSourceType type, Point position = {0.5, 0.5}) {
    VideoLayer layer;
    layer.source.type = type;
    layer.position = position;
    return layer;
}

TEST(Layout, SavedLayoutsFindTheirLayersAgainByIdThenByKindAndOrder) {
    using T = CapturedSourceType;
    // Saved from [screen at (0.1, 0.1), camera at (0.9, 0.9)].
    const std::vector<VideoLayer> savedFrom = {layerOf(T::screen, {0.1, 0.1}), layerOf(T::camera, {0.9, 0.9})};
    const Layout saved = captureLayout("Mine", savedFrom);
    Layout withoutKinds = saved;
    for (auto& entry : withoutKinds.layerProperties) entry.second.sourceType.reset(), entry.second.order.reset();

    struct Case {
        const char* what;
        std::vector<VideoLayer> layers;
        const Layout* layout;
        std::size_t placed;
        std::vector<Point> positions;
    };
    const Point unchanged{0.5, 0.5};
    const Case cases[] = {
        {"the same layers", savedFrom, &saved, 2, {{0.1, 0.1}, {0.9, 0.9}}},
        {"a later recording: new ids", {layerOf(T::screen), layerOf(T::camera)}, &saved, 2, {{0.1, 0.1}, {0.9, 0.9}}},
        {"a later recording in another order", {layerOf(T::camera), layerOf(T::window)}, &saved, 2, {{0.9, 0.9}, {0.1, 0.1}}},
        {"more layers than saved", {layerOf(T::screen), layerOf(T::region), layerOf(T::camera)}, &saved, 2,
         {{0.1, 0.1}, unchanged, {0.9, 0.9}}},
        {"one layer kept, one new", {layerOf(T::camera), savedFrom[0]}, &saved, 2, {{0.9, 0.9}, {0.1, 0.1}}},
        {"no layer of a saved kind", {layerOf(T::camera), layerOf(T::camera)}, &saved, 1, {{0.9, 0.9}, unchanged}},
        {"an older layout knows only ids", {layerOf(T::screen), layerOf(T::camera)}, &withoutKinds, 0,
         {unchanged, unchanged}},
        {"no layers", {}, &saved, 0, {}},
    };
    for (const Case& c : cases) {
        auto layers = c.layers;
        EXPECT_EQ(arrangeLayers(*c.layout, layers), c.placed) << c.what;
        ASSERT_EQ(layers.size(), c.positions.size());
        for (std::size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(layers[i].position, c.positions[i]) << c.what << " #" << i;
    }
}

TEST(Layout, AnIdTakenEntryIsNotGivenTwice) {
    using T = CapturedSourceType;
    const std::vector<VideoLayer> savedFrom = {layerOf(T::screen, {0.1, 0.1}), layerOf(T::screen, {0.2, 0.2})};
    const Layout saved = captureLayout("Two screens", savedFrom);
    // The first saved screen is still here, second in the list; the new screen takes the other entry.
    std::vector<VideoLayer> layers = {layerOf(T::screen), savedFrom[0]};
    EXPECT_EQ(arrangeLayers(saved, layers), 2u);
    EXPECT_EQ(layers[0].position, (Point{0.2, 0.2}));
    EXPECT_EQ(layers[1].position, (Point{0.1, 0.1}));
}

TEST(Layout, KindAndOrderAreStoredAndOlderLayoutsStillRead) {
    VideoLayer camera = layerOf(CapturedSourceType::camera);
    camera.cornerRadius = 0.3;
    const Layout layout = captureLayout("Cam", {layerOf(CapturedSourceType::screen), camera});
    const Layout::LayerProps& props = layout.layerProperties.at(camera.id);
    EXPECT_EQ(props.sourceType, CapturedSourceType::camera);
    EXPECT_EQ(props.order, 1);
    EXPECT_EQ(props.cornerRadius, 0.3);
    EXPECT_EQ(layout.layerCount, 2);
    testing::expectRoundTrip(layout);

    Json older = toJson(sampleLayout());
    for (std::size_t i = 1; i < older["layerProperties"].size(); i += 2)
        EXPECT_FALSE(older["layerProperties"][i].contains("sourceType"));
    testing::expectRoundTrip(sampleLayout());
}

}  // namespace
}  // namespace zelvo
