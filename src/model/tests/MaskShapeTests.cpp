#include <gtest/gtest.h>

#include "model/MaskShape.h"
#include "model/tests/TestSupport.h"

namespace zelvo {
namespace {

using testing::decodeFailure;
using Kind = MaskShape::Kind;

TEST(MaskShape, EveryCaseRoundTripsWithItsName) {
    const std::vector<MaskShape> shapes = {
        MaskShape(),
        MaskShape::roundedRectangle(24),
        MaskShape::star(5),
        MaskShape::squiggle({{0.5, 0}, {1, 1}, {0, 1}}),
        MaskShape::squiggle({}),
        MaskShape::image({1, 2, 3}),
        MaskShape(Kind::tarnBlob2),
    };
    for (const MaskShape& s : shapes) EXPECT_EQ(testing::roundTrip(s), s) << s.caseName();
    for (const MaskShape& s : MaskShape::cameraPickerOptions()) EXPECT_EQ(testing::roundTrip(s), s);
    EXPECT_EQ(toJson(MaskShape(Kind::tarnBlob2)).dump(), R"({"tarnBlob2":{}})");
    EXPECT_EQ(toJson(MaskShape::roundedRectangle(24)).dump(), R"({"roundedRectangle":{"radius":24.0}})");
    EXPECT_EQ(toJson(MaskShape::star(5)).dump(), R"({"star":{"points":5}})");
    EXPECT_EQ(toJson(MaskShape::squiggle({})).dump(), R"({"squiggle":{"points":[]}})");
    EXPECT_EQ(toJson(MaskShape::image({1, 2, 3})).dump(), R"({"image":{"data":"AQID"}})");
    EXPECT_EQ(MaskShape(Kind::tarnBlob2).displayName(), "Arch");
    EXPECT_EQ(MaskShape(Kind::squiggle).displayName(), "Custom");
    EXPECT_EQ(MaskShape::roundedRectangle(1).displayName(), "Rounded Rect");
}

TEST(MaskShape, CameraPickerOptions) {
    const auto& options = MaskShape::cameraPickerOptions();
    ASSERT_EQ(options.size(), 15u);
    EXPECT_EQ(options[0], MaskShape(Kind::circle));
    EXPECT_EQ(options[2], MaskShape::roundedRectangle(24));
    EXPECT_EQ(options[4], MaskShape::star(5));
    EXPECT_EQ(options[14], MaskShape(Kind::tarnBlob3));
}

TEST(MaskShape, Equality) {
    EXPECT_NE(MaskShape::roundedRectangle(24), MaskShape::roundedRectangle(24.5));
    EXPECT_NE(MaskShape::star(5), MaskShape::star(6));
    EXPECT_NE(MaskShape(Kind::circle), MaskShape::roundedRectangle(0));
    EXPECT_EQ(MaskShape::image({9, 8}), MaskShape::image({9, 8}));
    const MaskShape nan = MaskShape::roundedRectangle(std::nan(""));
    EXPECT_NE(nan, nan);
}

TEST(MaskShape, Decoding) {
    struct Case {
        const char* json;
        std::optional<MaskShape> shape;
        const char* error;
    };
    const Case cases[] = {
        {R"({"circle":{}})", MaskShape(Kind::circle), ""},
        {R"({"circle":{"radius":3}})", MaskShape(Kind::circle), ""},
        {R"({"circle":{},"other":5})", MaskShape(Kind::circle), ""},
        {R"({"squiggle":{"points":[[0.5,0],[1,1]]}})", MaskShape::squiggle({{0.5, 0}, {1, 1}}), ""},
        {R"({"circle":{},"star":{"points":5}})", std::nullopt, "Invalid number of keys found, expected one."},
        {"{}", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({"hexagon":{}})", std::nullopt, "Invalid number of keys found, expected one."},
        // A star's tips from a file are bounded, so that its outline cannot be made huge.
        {R"({"star":{"points":7}})", MaskShape::star(7), ""},
        {R"({"star":{"points":0}})", MaskShape::star(3), ""},
        {R"({"star":{"points":-40}})", MaskShape::star(3), ""},
        {R"({"star":{"points":64}})", MaskShape::star(64), ""},
        {R"({"star":{"points":2000000000}})", MaskShape::star(64), ""},
        {R"({"star":{"points":1e12}})", std::nullopt, "star.points: number 1000000000000 does not fit"},
        {R"({"star":{}})", std::nullopt, "star.points: key not found"},
        {R"({"star":{"points":5.5}})", std::nullopt, "star.points: number 5.5 is not an integer"},
        {R"({"circle":null})", std::nullopt, "circle: expected an object but found null"},
        {R"({"circle":true})", std::nullopt, "circle: expected an object but found a Boolean"},
        {R"({"image":{"data":"***"}})", std::nullopt, "image.data: text is no Base64"},
    };
    for (const Case& c : cases) {
        if (c.shape) {
            EXPECT_EQ(decodeText<MaskShape>(c.json), *c.shape) << c.json;
        } else {
            EXPECT_EQ(decodeFailure([&] { decodeText<MaskShape>(c.json); }), c.error) << c.json;
        }
    }
}

}  // namespace
}  // namespace zelvo
