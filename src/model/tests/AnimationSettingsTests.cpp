#include "model/AnimationSettings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "RecordTestSupport.h"
#include "model/CursorEvent.h"

namespace zelvo {
namespace {

TEST(AnimationSettings, DefaultEncodingAndStrictReading) {
    const Json expected = Json::parse(R"({"screenStyle": "Smooth", "cursorStyle": "Smooth", "motionBlur": 0.2,
        "motionBlurAngle": 0, "motionBlurSamples": 8, "cursorSmoothingLevel": 0.5})");
    EXPECT_EQ(toJson(AnimationSettings{}), expected);
    EXPECT_TRUE(toJson(AnimationSettings{})["motionBlurSamples"].is_number_integer());
    EXPECT_EQ(fromJson<AnimationSettings>(expected), AnimationSettings{});

    Json withoutLevel = expected;
    withoutLevel.erase("cursorSmoothingLevel");
    EXPECT_EQ(testing::decodeFailure<AnimationSettings>(withoutLevel), "cursorSmoothingLevel: key not found");
    Json lowerCase = expected;
    lowerCase["screenStyle"] = "smooth";
    EXPECT_EQ(testing::decodeFailure<AnimationSettings>(lowerCase),
              "screenStyle: Cannot initialize ScreenAnimationStyle from invalid String value smooth");
    Json fractionalSamples = expected;
    fractionalSamples["motionBlurSamples"] = 8.5;
    EXPECT_NE(testing::decodeFailure<AnimationSettings>(fractionalSamples), "no error");
}

TEST(AnimationSettings, SmoothingWindows) {
    using Style = AnimationSettings::CursorAnimationStyle;
    EXPECT_EQ(smoothingWindow(Style::smooth), 0.18);
    EXPECT_EQ(smoothingWindow(Style::medium), 0.10);
    EXPECT_EQ(smoothingWindow(Style::rapid), 0.03);
    EXPECT_EQ(smoothingWindow(Style::none), 0);
    EXPECT_EQ(enumFromRawValue<Style>("None"), Style::none);
}

std::vector<CursorEvent> events(std::initializer_list<std::pair<double, Point>> samples) {
    std::vector<CursorEvent> out;
    for (const auto& [t, p] : samples) {
        CursorEvent e;
        e.timestamp = t;
        e.position = p;
        out.push_back(e);
    }
    return out;
}

TEST(AnimationSettings, CursorSmoothing) {
    const auto list = events({{0.0, {0, 0}}, {0.9, {0.1, 0.1}}, {1.0, {0.2, 0.4}}, {1.1, {0.6, 0.8}}});

    EXPECT_EQ(smoothedCursorPosition({}, 1.0, 0.18), std::nullopt);
    EXPECT_EQ(smoothedCursorPosition(list, -0.5, 0.18), std::nullopt);

    // Window 0 (style none): the last recorded position, never a NaN from 0/0.
    EXPECT_EQ(smoothedCursorPosition(list, 1.0, 0), (Point{0.2, 0.4}));
    EXPECT_EQ(smoothedCursorPosition(list, 1.05, 0), (Point{0.2, 0.4}));
    // No event inside the window but the last one: its own position.
    EXPECT_EQ(smoothedCursorPosition(list, 0.5, 0.18), (Point{0, 0}));

    // At t = 1.05 with w = 0.18 the events at 0.9 and 1.0 weigh in, with time constant 0.072.
    const double w09 = std::exp(-0.15 / 0.072), w10 = std::exp(-0.05 / 0.072);
    const auto p = smoothedCursorPosition(list, 1.05, 0.18);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, (0.1 * w09 + 0.2 * w10) / (w09 + w10), 1e-12);
    EXPECT_NEAR(p->y, (0.1 * w09 + 0.4 * w10) / (w09 + w10), 1e-12);

    // An event exactly at t - w still counts.
    const auto edge = events({{0.0, {1, 1}}, {0.5, {0, 0}}});
    const auto q = smoothedCursorPosition(edge, 0.5, 0.5);
    ASSERT_TRUE(q);
    EXPECT_NEAR(q->x, std::exp(-2.5) / (1 + std::exp(-2.5)), 1e-12);
}

}  // namespace
}  // namespace zelvo
