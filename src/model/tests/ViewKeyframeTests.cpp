#include "model/ViewKeyframe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RecordTestSupport.h"

namespace zelvo {
namespace {

using testing::decodeFailure;

constexpr const char* kLayer = "0A0B0C0D-0000-4000-8000-000000000001";

Json keyframeWithStates(Json states) {
    return {{"id", "6F1C2E4A-9B3D-4C5E-8F70-112233445566"},
            {"time", 2.5},
            {"name", "Start"},
            {"layerStates", std::move(states)},
            {"transitionDuration", 0},
            {"easing", "Ease In/Out"}};
}

Json state(double opacity, Json mask = {{"circle", Json::object()}}) {
    return {{"position", {0.25, 0.5}}, {"size", {0.5, 0.5}}, {"cornerRadius", 8},
            {"isVisible", true},       {"opacity", opacity}, {"mask", std::move(mask)}};
}

TEST(ViewKeyframe, LayerStatesAsAFlatArray) {
    ViewKeyframe empty;
    EXPECT_EQ(toJson(empty)["layerStates"], Json::array());
    EXPECT_TRUE(fromJson<ViewKeyframe>(toJson(empty)).layerStates.empty());

    const ViewKeyframe k = fromJson<ViewKeyframe>(keyframeWithStates({kLayer, state(0.75)}));
    ASSERT_EQ(k.layerStates.size(), 1u);
    const ViewKeyframe::LayerState& s = k.layerStates.at(*Uuid::fromString(kLayer));
    EXPECT_EQ(s.mask, MaskShape(MaskShape::Kind::circle));
    EXPECT_EQ(s.position, (Point{0.25, 0.5}));
    EXPECT_EQ(s.opacity, 0.75);
    testing::expectRoundTrip(k);

    // The same layer twice keeps the later state.
    const ViewKeyframe twice =
        fromJson<ViewKeyframe>(keyframeWithStates({kLayer, state(0.2), kLayer, state(0.9)}));
    ASSERT_EQ(twice.layerStates.size(), 1u);
    EXPECT_EQ(twice.layerStates.begin()->second.opacity, 0.9);
}

TEST(ViewKeyframe, LayerStatesAreWrittenInLayerIdOrder) {
    std::vector<Uuid> layers;
    for (int i = 0; i < 12; ++i) layers.push_back(Uuid::random());
    ViewKeyframe forward;
    for (std::size_t i = 0; i < layers.size(); ++i)
        forward.layerStates[layers[i]].opacity = 0.05 * static_cast<double>(i);
    // The same states inserted backwards into a table with other buckets.
    ViewKeyframe backward = forward;
    backward.layerStates.clear();
    backward.layerStates.reserve(256);
    for (std::size_t i = layers.size(); i-- > 0;)
        backward.layerStates[layers[i]] = forward.layerStates[layers[i]];

    const std::string pretty = encodePretty(forward);
    EXPECT_EQ(encodePretty(forward), pretty);
    EXPECT_EQ(encodePretty(backward), pretty);
    EXPECT_EQ(encodeCompact(backward), encodeCompact(forward));

    std::sort(layers.begin(), layers.end());
    const Json states = toJson(forward)["layerStates"];
    ASSERT_EQ(states.size(), 2 * layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(states[2 * i], layers[i].toString());
        EXPECT_EQ(states[2 * i + 1]["opacity"], forward.layerStates.at(layers[i]).opacity);
    }
}

TEST(ViewKeyframe, StrictReading) {
    EXPECT_EQ(decodeFailure<ViewKeyframe>(keyframeWithStates({kLayer})),
              "layerStates: odd number of elements in a key-value array");
    EXPECT_EQ(decodeFailure<std::vector<ViewKeyframe>>(Json::array({keyframeWithStates({kLayer})})),
              "[0].layerStates: odd number of elements in a key-value array");

    Json withoutMask = state(1);
    withoutMask.erase("mask");
    EXPECT_EQ(decodeFailure<ViewKeyframe>(keyframeWithStates({kLayer, withoutMask})),
              "layerStates[1].mask: key not found");
    EXPECT_NE(decodeFailure<ViewKeyframe>(keyframeWithStates({"layer-1", state(1)})), "no error");

    Json lowerEasing = keyframeWithStates(Json::array());
    lowerEasing["easing"] = "ease in/out";
    EXPECT_EQ(decodeFailure<ViewKeyframe>(lowerEasing),
              "easing: Cannot initialize ViewEasing from invalid String value ease in/out");
    Json withoutDuration = keyframeWithStates(Json::array());
    withoutDuration.erase("transitionDuration");
    EXPECT_EQ(decodeFailure<ViewKeyframe>(withoutDuration), "transitionDuration: key not found");
}

TEST(ViewKeyframe, EasingRawValues) {
    const auto cases = enumTable(ViewKeyframe::ViewEasing{}).cases;
    const char* raws[] = {"Linear", "Ease In", "Ease Out", "Ease In/Out", "Spring"};
    ASSERT_EQ(cases.size(), std::size(raws));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(cases[i].value), i);
        EXPECT_EQ(cases[i].raw, raws[i]);
    }
}

}  // namespace
}  // namespace zelvo
