#include "model/KeyboardOverlaySettings.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"

namespace zelvo {
namespace {

TEST(KeyboardOverlaySettings, DefaultEncoding) {
    const Json expected = Json::parse(R"({
        "isEnabled": false, "showRegularKeys": true, "showModifierKeys": true, "showShortcuts": true,
        "style": "Pill", "position": "Bottom", "fontSize": 18, "opacity": 1,
        "backgroundColor": {"red": 0.08, "green": 0.08, "blue": 0.08, "alpha": 0.82},
        "textColor": {"red": 1, "green": 1, "blue": 1, "alpha": 1}, "displayDuration": 2})");
    EXPECT_EQ(toJson(KeyboardOverlaySettings{}), expected);
    EXPECT_EQ(fromJson<KeyboardOverlaySettings>(expected), KeyboardOverlaySettings{});
}

TEST(KeyboardOverlaySettings, StrictReading) {
    const Json defaults = toJson(KeyboardOverlaySettings{});
    Json withoutDuration = defaults;
    withoutDuration.erase("displayDuration");
    EXPECT_EQ(testing::decodeFailure<KeyboardOverlaySettings>(withoutDuration),
              "displayDuration: key not found");

    const struct {
        const char* raw;
        std::optional<KeyboardOverlaySettings::OverlayPosition> position;
    } cases[] = {
        {"Bottom", KeyboardOverlaySettings::OverlayPosition::bottomCenter},
        {"Bottom Left", KeyboardOverlaySettings::OverlayPosition::bottomLeft},
        {"Top", KeyboardOverlaySettings::OverlayPosition::topCenter},
        {"bottomCenter", std::nullopt},
        {"bottom", std::nullopt},
    };
    for (const auto& c : cases) {
        Json j = defaults;
        j["position"] = c.raw;
        if (c.position) {
            EXPECT_EQ(fromJson<KeyboardOverlaySettings>(j).position, *c.position) << c.raw;
        } else {
            EXPECT_NE(testing::decodeFailure<KeyboardOverlaySettings>(j), "no error") << c.raw;
        }
    }
}

}  // namespace
}  // namespace zelvo
