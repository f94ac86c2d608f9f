#include "model/CursorSettings.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"

namespace zelvo {
namespace {

CursorSet builtIn(std::string_view id) {
    CursorSettings settings;
    settings.selectedSetID = std::string(id);
    return settings.activeSet();
}

TEST(CursorSettings, ActiveSet) {
    CursorSettings settings;
    EXPECT_EQ(&settings.activeSet(), &CursorSet::macClassic());

    settings.selectedSetID = "focus";
    EXPECT_EQ(settings.activeSet().id, "focus");

    settings.selectedSetID = "custom-1A2B3C4D";
    EXPECT_EQ(&settings.activeSet(), &CursorSet::macClassic());

    CursorSet custom = builtIn("neonPink");
    custom.id = "custom-1A2B3C4D";
    custom.isBuiltIn = false;
    settings.customSets = {custom};
    EXPECT_EQ(settings.activeSet(), custom);

    // A custom set with a built-in id hides the built-in one.
    CursorSet shadow = builtIn("bold");
    shadow.id = "focus";
    shadow.name = "Mine";
    settings.customSets.push_back(shadow);
    settings.selectedSetID = "focus";
    EXPECT_EQ(settings.activeSet().name, "Mine");
}

TEST(CursorSettings, EmptyObjectReadsAsDefaults) {
    const CursorSettings s = fromJson<CursorSettings>(Json::object());
    EXPECT_EQ(s, CursorSettings{});
    EXPECT_TRUE(s.isVisible);
    EXPECT_EQ(s.selectedSetID, "macClassic");
    EXPECT_TRUE(s.customSets.empty());
    EXPECT_EQ(s.scale, 1.2);
    EXPECT_TRUE(s.clickZoomEnabled);
    EXPECT_EQ(s.clickZoomScale, 1.7);
    EXPECT_EQ(s.clickZoomDuration, 3.0);
    EXPECT_EQ(s.clickZoomEasing, LayerAnimation::EasingType::easeInOut);
    EXPECT_TRUE(s.clickZoomShrinkCamera);
    EXPECT_EQ(s.clickZoomCameraShrinkScale, 0.5);
    EXPECT_FALSE(s.clickHighlightEnabled);
    EXPECT_EQ(s.clickHighlightColor, (CodableColor{1, 1, 0, 0.6}));
    EXPECT_EQ(s.clickHighlightRadius, 30);
    EXPECT_EQ(s.clickEffect, "None");
    EXPECT_EQ(s.clickSound, "None");
    EXPECT_EQ(s.cameraCursorSize, 2.5);
    EXPECT_EQ(s.cameraCursorDistance, 1.4);
    EXPECT_EQ(s.hideIfNotMovingTimeout, 3.0);

    const Json encoded = toJson(s);
    EXPECT_EQ(encoded.size(), 24u);  // all fields but the absent cursor image
    EXPECT_EQ(encoded["clickZoomEasing"], "Ease In/Out");
    EXPECT_EQ(encoded["customSets"], Json::array());
}

TEST(CursorSettings, LenientReadingOfPresentValues) {
    EXPECT_EQ(fromJson<CursorSettings>(Json::parse(R"({"scale": null})")).scale, 1.2);
    EXPECT_EQ(testing::decodeFailure<CursorSettings>(Json::parse(R"({"scale": "big"})")),
              "scale: expected a number but found a string");
    EXPECT_EQ(testing::decodeFailure<CursorSettings>(Json::parse(R"({"clickZoomEasing": "ease in/out"})")),
              "clickZoomEasing: Cannot initialize EasingType from invalid String value ease in/out");
    // A custom set is read strictly, and one bad variant spoils the settings.
    Json sets = Json::parse(R"({"customSets": [{}]})");
    sets["customSets"][0] = toJson(builtIn("dot"));
    sets["customSets"][0]["iBeam"].erase("strokeWidth");
    EXPECT_EQ(testing::decodeFailure<CursorSettings>(sets), "customSets[0].iBeam.strokeWidth: key not found");
    sets["customSets"][0] = toJson(builtIn("dot"));
    sets["customSets"][0]["pointer"]["kind"] = "VectorArrow";
    EXPECT_EQ(testing::decodeFailure<CursorSettings>(sets),
              "customSets[0].pointer.kind: Cannot initialize CursorVariantKind from invalid String value "
              "VectorArrow");
}

Json olderForm(const char* style, std::optional<CodableColor> cursor = {},
               std::optional<CodableColor> stroke = {}) {
    Json j = {{"selectedSetID", "ring"}, {"style", style}};
    if (cursor) j["cursorColor"] = toJson(*cursor);
    if (stroke) j["strokeColor"] = toJson(*stroke);
    return j;
}

TEST(CursorSettings, MigrationOfTheOlderStyle) {
    const CodableColor black{0, 0, 0, 1}, white{1, 1, 1, 1}, red{1, 0, 0, 1};
    const struct {
        const char* name;
        Json json;
        const char* selected;
        bool cameraCursor;
    } plain[] = {
        {"Large", olderForm("Large"), "bold", false},
        {"Camera", olderForm("Camera"), "macClassic", true},
        {"Default", olderForm("Default"), "macClassic", false},
        {"Custom", olderForm("Custom"), "macClassic", false},
        {"Outline", olderForm("Outline"), "minimal", false},
        {"black on white", olderForm("Neon", black, white), "neonGreen", false},
        {"near black on near white", olderForm("Dot", {{0.009, 0, 0.005, 0.2}}, {{0.995, 1, 0.991, 0}}),
         "dot", false},
        {"colour without stroke", olderForm("Focus", red), "focus", false},
        {"unreadable stroke",
         [&] {
             Json j = olderForm("Circle", red);
             j["strokeColor"] = "red";
             return j;
         }(),
         "circle", false},
        {"unknown style", olderForm("large", red, black), "ring", false},
        {"null style",
         [&] {
             Json j = olderForm("Large", red, black);
             j["style"] = nullptr;
             return j;
         }(),
         "ring", false},
    };
    for (const auto& c : plain) {
        const CursorSettings s = fromJson<CursorSettings>(c.json);
        EXPECT_EQ(s.selectedSetID, c.selected) << c.name;
        EXPECT_EQ(s.cameraCursorEnabled, c.cameraCursor) << c.name;
        EXPECT_TRUE(s.customSets.empty()) << c.name;
    }

    Json withCustom = olderForm("Outline", red, black);
    withCustom["customSets"] = Json::array({toJson(builtIn("neonPink"))});
    withCustom["customSets"][0]["id"] = "custom-00000000";
    const CursorSettings migrated = fromJson<CursorSettings>(withCustom);
    ASSERT_EQ(migrated.customSets.size(), 2u);
    EXPECT_EQ(migrated.customSets[0].id, "custom-00000000");
    const CursorSet& set = migrated.customSets[1];
    EXPECT_EQ(migrated.selectedSetID, set.id);
    EXPECT_EQ(&migrated.activeSet(), &set);
    EXPECT_EQ(set.name, "Migrated");
    EXPECT_FALSE(set.isBuiltIn);
    ASSERT_EQ(set.id.size(), 17u);
    EXPECT_EQ(set.id.substr(0, 9), "migrated-");
    EXPECT_EQ(set.id.find_first_not_of("0123456789ABCDEF", 9), std::string::npos);
    CursorSet expected = builtIn("minimal");
    expected.id = set.id;
    expected.name = "Migrated";
    expected.isBuiltIn = false;
    for (CursorVariant* v : {&expected.pointer, &expected.iBeam, &expected.handHover, &expected.handClick}) {
        v->fillColor = red;
        v->strokeColor = black;
    }
    EXPECT_EQ(set, expected);
    EXPECT_EQ(set.pointer.strokeWidth, 0.06);

    // Written in the current form: reading it again migrates nothing more.
    const Json written = toJson(migrated);
    EXPECT_FALSE(written.contains("style") || written.contains("cursorColor") ||
                 written.contains("strokeColor"));
    EXPECT_EQ(fromJson<CursorSettings>(written), migrated);
}

}  // namespace
}  // namespace zelvo
