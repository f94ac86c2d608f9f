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

}  // namespace
}  // namespace zelvo
