#include "model/LogoOverlay.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"

namespace zelvo {
namespace {

using Bytes = Data;
using testing::decodeFailure;

TEST(LogoOverlay, DefaultEncodingAndStrictReading) {
    const LogoOverlay fresh;
    const Json j = toJson(fresh);
    EXPECT_EQ(testing::keysOf(j),
              (std::vector<std::string>{"autoSwitch", "id", "opacity", "preset", "size"}));
    EXPECT_EQ(j["preset"], "topRight");
    EXPECT_EQ(j["size"], 0.08);
    EXPECT_EQ(j["opacity"], 1);
    EXPECT_EQ(j["autoSwitch"], true);
    EXPECT_EQ(j["id"], fresh.id.toString());
    EXPECT_EQ(fromJson<LogoOverlay>(j), fresh);

    Json withoutSwitch = j;
    withoutSwitch.erase("autoSwitch");
    EXPECT_EQ(decodeFailure<LogoOverlay>(withoutSwitch), "autoSwitch: key not found");
    Json lowerCase = j;
    lowerCase["preset"] = "topright";
    EXPECT_EQ(decodeFailure<LogoOverlay>(lowerCase),
              "preset: Cannot initialize LogoPosition from invalid String value topright");
    Json badSet = j;
    badSet["activeSetID"] = "not-an-id";
    EXPECT_NE(decodeFailure<LogoOverlay>(badSet), "no error");
}

TEST(LogoOverlay, SetsReadStrictly) {
    const Json bare = Json::parse(R"({"id": "12345678-90AB-4CDE-8F01-234567890ABC", "name": "Acme",
                                      "isBundled": true})");
    const LogoVariantSet set = fromJson<LogoVariantSet>(bare);
    EXPECT_EQ(set.name, "Acme");
    EXPECT_TRUE(set.isBundled);
    EXPECT_FALSE(set.darkImageData || set.lightImageData || set.colorImageData);
    EXPECT_EQ(toJson(set), bare);

    Json withoutBundled = bare;
    withoutBundled.erase("isBundled");
    EXPECT_EQ(decodeFailure<LogoVariantSet>(withoutBundled), "isBundled: key not found");
    EXPECT_EQ(decodeFailure<std::vector<LogoVariantSet>>(Json::array({bare, withoutBundled})),
              "[1].isBundled: key not found");
}

TEST(LogoOverlay, CornerCentres) {
    EXPECT_EQ(logoCentreFraction(LogoPosition::topLeft), (Point{0.08, 0.08}));
    EXPECT_EQ(logoCentreFraction(LogoPosition::topRight), (Point{0.92, 0.08}));
    EXPECT_EQ(logoCentreFraction(LogoPosition::bottomLeft), (Point{0.08, 0.92}));
    EXPECT_EQ(logoCentreFraction(LogoPosition::bottomRight), (Point{0.92, 0.92}));
}

TEST(LogoOverlay, PictureToDraw) {
    const Bytes ownPicture{1}, darkPicture{2}, lightPicture{3};
    LogoVariantSet both{Uuid::random(), "Both", darkPicture, lightPicture, std::nullopt, false};
    LogoVariantSet lightOnly{Uuid::random(), "Light", std::nullopt, lightPicture, std::nullopt, false};
    LogoVariantSet none{Uuid::random(), "None", std::nullopt, std::nullopt, Bytes{4}, false};
    const std::vector<LogoVariantSet> sets{both, lightOnly, none};

    enum class Drawn { nothing, own, dark, light };
    const struct {
        const char* name;
        std::optional<Uuid> activeSetID;
        bool autoSwitch;
        bool hasOwn;
        double luminance;
        Drawn expected;
        bool measures;
    } cases[] = {
        {"bright background, dark picture", both.id, true, true, 0.8, Drawn::dark, true},
        {"exactly half is dark background", both.id, true, true, 0.5, Drawn::light, true},
        {"dark background", both.id, true, true, 0.1, Drawn::light, true},
        {"wanted version missing", lightOnly.id, true, true, 0.9, Drawn::own, true},
        {"wanted version missing, no own", lightOnly.id, true, false, 0.9, Drawn::nothing, true},
        {"set without dark or light", none.id, true, true, 0.9, Drawn::own, false},
        {"switching off", both.id, false, true, 0.9, Drawn::own, false},
        {"unknown set", Uuid::random(), true, true, 0.9, Drawn::own, false},
        {"no set, no picture", std::nullopt, true, false, 0.9, Drawn::nothing, false},
    };
    for (const auto& c : cases) {
        LogoOverlay overlay;
        overlay.activeSetID = c.activeSetID;
        overlay.autoSwitch = c.autoSwitch;
        if (c.hasOwn) overlay.imageData = ownPicture;
        bool measured = false;
        const Bytes* picture = overlay.pictureToDraw(sets, [&] {
            measured = true;
            return c.luminance;
        });
        Drawn drawn = !picture                  ? Drawn::nothing
                      : *picture == ownPicture  ? Drawn::own
                      : *picture == darkPicture ? Drawn::dark
                                                : Drawn::light;
        EXPECT_EQ(drawn, c.expected) << c.name;
        EXPECT_EQ(measured, c.measures) << c.name;
    }
}

}  // namespace
}  // namespace zelvo
