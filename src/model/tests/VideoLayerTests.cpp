#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/LayerLook.h"
#include "model/VideoLayer.h"
#include "model/tests/TestSupport.h"

namespace zelvo {
namespace {

using testing::decodeFailure;

Json fixture(const char* key) {
    const auto path = std::filesystem::path(ZELVO_MODEL_TEST_DATA) / "LayerRecords.json";
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return parseJson(text.str()).at(key);
}

CapturedSource windowSource() {
    CapturedSource s;
    s.type = CapturedSourceType::window;
    s.displayName = "Terminal";
    s.fileURL = std::filesystem::path("/tmp/zelvo session/window.mov");
    s.displayID = 4294967295u;
    s.windowID = 77;
    s.captureRegion = Rect{10, 20, 300, 200};
    s.deviceID = "dev";
    s.nativeSize = {2880, 1800};
    s.screenOrigin = Point{-1440, 0};
    s.isDeviceRecording = true;
    return s;
}

VideoLayer fullLayer() {
    VideoLayer l;
    l.name = "Terminal";
    l.source = windowSource();
    l.isVisible = false;
    l.isMuted = true;
    l.position = {0.25, 0.75};
    l.size = {0.5, 0.4};
    l.rotation = 10.5;
    l.skewX = 0.3;
    l.skewY = -0.3;
    l.anchorPoint = {0, 1};
    l.cornerRadius = 0.2;
    l.padding = 0.05;
    l.opacity = 0.5;
    l.mask = MaskShape::squiggle({{0, 0}, {1, 0}, {0.5, 1}});
    l.colorCorrection.hue = 30;
    l.effects = {VideoEffect{Uuid::random(), VideoEffect::EffectType::glitch, 0.5, true}};
    l.setResizeMode(LayerResizeMode::crop);
    l.mirrorHorizontally = true;
    l.beautyFilter = {true, BeautyPreset::studio};
    l.chromaKey.isEnabled = true;
    l.shadow.isEnabled = true;
    l.border.style = BorderSettings::BorderStyle::gradient;
    l.trimStart = 1;
    l.trimEnd = 9;
    l.entranceAnimation.type = LayerAnimation::AnimationType::bounce;
    l.exitAnimation.easing = LayerAnimation::EasingType::spring;
    return l;
}

void expectNear(const Rect& a, const Rect& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
    EXPECT_NEAR(a.width(), b.width(), 1e-9);
    EXPECT_NEAR(a.height(), b.height(), 1e-9);
}

bool sameLayer(const VideoLayer& a, const VideoLayer& b) { return toJson(a) == toJson(b); }

TEST(CapturedSource, JsonForm) {
    const CapturedSource s = windowSource();
    EXPECT_EQ(testing::roundTrip(s), s);
    const Json j = toJson(s);
    EXPECT_EQ(j["captureRegion"].dump(), "[[10.0,20.0],[300.0,200.0]]");
    EXPECT_EQ(j["type"], "window");

    CapturedSource camera;
    camera.type = CapturedSourceType::camera;
    camera.deviceID = "cam";
    const Json c = toJson(camera);
    EXPECT_FALSE(c.contains("fileURL"));
    EXPECT_EQ(fromJson<CapturedSource>(c), camera);
    EXPECT_TRUE(camera.isCamera());

    struct Case {
        const char* key;
        Json value;
        const char* error;
    };
    const Case cases[] = {
        {"type", "importedVideo", ""},
        {"type", "imported", "type: Cannot initialize CapturedSourceType from invalid String value imported"},
        {"type", "Screen", "type: Cannot initialize CapturedSourceType from invalid String value Screen"},
        {"displayID", 4294967295LL, ""},
        {"displayID", 4294967296LL, "displayID: number 4294967296 does not fit"},
        {"windowID", -1, "windowID: number -1 does not fit"},
        {"screenOrigin", nullptr, ""},
        {"fileURL", "", "fileURL: Invalid URL string."},
        {"isDeviceRecording", nullptr, "isDeviceRecording: value is null"},
    };
    for (const Case& k : cases) {
        Json changed = j;
        changed[k.key] = k.value;
        EXPECT_EQ(decodeFailure([&] { fromJson<CapturedSource>(changed); }), *k.error ? k.error : "no error")
            << k.key;
    }
    // A source saved before device recordings were flagged is a plain recording.
    Json older = j;
    older.erase("isDeviceRecording");
    EXPECT_FALSE(fromJson<CapturedSource>(older).isDeviceRecording);
    Json without = j;
    without.erase("id");
    EXPECT_EQ(decodeFailure([&] { fromJson<CapturedSource>(without); }), "id: key not found");
}

TEST(VideoLayer, RoundTripWithEveryFieldSet) {
    const VideoLayer l = fullLayer();
    const VideoLayer back = testing::roundTrip(l);
    EXPECT_TRUE(sameLayer(back, l));
    EXPECT_EQ(back.mask, l.mask);
    EXPECT_EQ(back.source, l.source);
    EXPECT_EQ(toJson(l).size(), 28u);
}

TEST(VideoLayer, OptionalAndRequiredKeys) {
    VideoLayer l = fullLayer();
    l.setResizeMode(LayerResizeMode::resize);
    l.trimEnd.reset();
    Json j = toJson(l);
    EXPECT_FALSE(j.contains("cropReferenceSize"));
    EXPECT_FALSE(j.contains("trimEnd"));
    EXPECT_EQ(j.size(), 26u);
    j["trimEnd"] = nullptr;
    j["cropReferenceSize"] = nullptr;
    const VideoLayer back = fromJson<VideoLayer>(j);
    EXPECT_FALSE(back.trimEnd);
    EXPECT_FALSE(back.cropReferenceSize);

    const Json written = toJson(l);
    for (const auto& [key, value] : written.items()) {
        Json without = written;
        without.erase(key);
        EXPECT_EQ(decodeFailure([&] { fromJson<VideoLayer>(without); }), key + ": key not found");
    }
    j["isMuted"] = nullptr;
    EXPECT_EQ(decodeFailure([&] { fromJson<VideoLayer>(j); }), "isMuted: value is null");
    j["isMuted"] = false;
    j["resizeMode"] = "crop";
    EXPECT_EQ(decodeFailure([&] { fromJson<VideoLayer>(j); }),
              "resizeMode: Cannot initialize LayerResizeMode from invalid String value crop");
    j["resizeMode"] = "Crop";
    j["border"]["color"].erase("alpha");
    EXPECT_EQ(decodeFailure([&] { fromJson<VideoLayer>(j); }), "border.color.alpha: key not found");
}

TEST(VideoLayer, SizesThatAreNoFiniteNumbers) {
    // A project holding one is refused on reading rather than drawn at an infinite size.
    Json j = toJson(fullLayer());
    std::string text = j.dump();
    const std::string size = R"("size":[0.5,0.4])";
    ASSERT_NE(text.find(size), std::string::npos);
    text.replace(text.find(size), size.size(), R"("size":[1e999,0.4])");
    EXPECT_EQ(decodeFailure([&] { decodeText<VideoLayer>(text); }).rfind("The given data was not valid JSON.", 0), 0u);
    j["size"] = parseJson("[0.5, null]");
    EXPECT_EQ(decodeFailure([&] { fromJson<VideoLayer>(j); }), "size[1]: expected a number but found null");
    // And one is never written as a null that the reader would refuse.
    VideoLayer l = fullLayer();
    l.size.height = std::nan("");
    EXPECT_THROW(toJson(l), EncodingError);
}

TEST(VideoLayer, HandWrittenFixture) {
    const VideoLayer l = fromJson<VideoLayer>(fixture("layer"));
    EXPECT_EQ(l.id.toString(), "1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    EXPECT_TRUE(l.isCameraLayer());
    EXPECT_EQ(l.source.nativeSize, (Size{1280, 720}));
    EXPECT_EQ(l.source.deviceID, "usb-0000:00:14.0-5");
    EXPECT_FALSE(l.source.fileURL);
    EXPECT_EQ(l.position, (Point{0.85, 0.8}));
    EXPECT_EQ(l.anchorPoint, (Point{0, 1}));
    EXPECT_EQ(l.mask, MaskShape::roundedRectangle(24));
    EXPECT_EQ(l.colorCorrection.temperature, 5600);
    ASSERT_EQ(l.effects.size(), 2u);
    EXPECT_EQ(l.effects[0].type, VideoEffect::EffectType::filmGrain);
    EXPECT_FALSE(l.effects[1].isEnabled);
    EXPECT_EQ(l.resizeMode, LayerResizeMode::crop);
    EXPECT_EQ(l.cropReferenceSize, (Size{0.3, 0.3}));
    EXPECT_EQ(l.beautyFilter.preset, BeautyPreset::warmGlow);
    EXPECT_EQ(l.shadow.radius, 12);
    EXPECT_EQ(l.shadow.opacity, 0.5);
    EXPECT_EQ(l.border.style, BorderSettings::BorderStyle::animatedGradient);
    EXPECT_EQ(l.border.animationSpeed, 0.3);
    EXPECT_EQ(l.trimStart, 1.5);
    EXPECT_FALSE(l.trimEnd);
    EXPECT_EQ(l.entranceAnimation.easing, LayerAnimation::EasingType::spring);
    EXPECT_EQ(toJson(l)["id"], "1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
}

TEST(VideoLayer, FrameOnACanvas) {
    VideoLayer l;
    l.size = {0.5, 0.5};
    l.position = {0.25, 0.25};
    EXPECT_EQ(l.frame({1920, 1080}), (Rect{0, 0, 960, 540}));
    l.padding = 0.1;
    const Rect padded = l.frame({1000, 1000});
    EXPECT_DOUBLE_EQ(padded.width(), 400);
    EXPECT_DOUBLE_EQ(padded.center().x, 250);
    l = VideoLayer{};
    l.size = {0.4, 0.3};
    l.cornerRadius = 1;
    EXPECT_DOUBLE_EQ(l.frameCornerRadius({1000, 1000}), 150);
}

TEST(VideoLayer, CropKeepsTheReferencePicture) {
    VideoLayer l;
    l.size = {0.4, 0.3};
    l.setResizeMode(LayerResizeMode::crop);
    EXPECT_EQ(l.cropReferenceSize, (Size{0.4, 0.3}));
    const Size canvas{1000, 1000};
    const Size source{400, 300};  // covers the 400 x 300 reference frame exactly
    expectNear(l.sourceRect(source, canvas), Rect{0, 0, 400, 300});
    l.size = {0.2, 0.3};
    EXPECT_EQ(l.cropReferenceSize, (Size{0.4, 0.3}));
    expectNear(l.sourceRect(source, canvas), Rect{100, 0, 200, 300});  // centred window of half the width
    l.anchorPoint = {0, 0.5};
    EXPECT_NEAR(l.sourceRect(source, canvas).x(), 0, 1e-9);
    l.anchorPoint = {1, 0.5};
    EXPECT_NEAR(l.sourceRect(source, canvas).x(), 200, 1e-9);
    l.size = {0.8, 0.3};  // larger than the reference: the window stops at the picture
    expectNear(l.sourceRect(source, canvas), Rect{0, 0, 400, 300});
    l.setResizeMode(LayerResizeMode::resize);
    EXPECT_FALSE(toJson(l).contains("cropReferenceSize"));
    l.size = {0.4, 0.4};  // resize: cover the frame, cut centrally
    expectNear(l.sourceRect(source, canvas), Rect{50, 0, 300, 300});
}

TEST(LayerLook, LenientDefaults) {
    const LayerLook empty = decodeText<LayerLook>("{}");
    EXPECT_EQ(empty.size, (Size{0.8, 0.8}));
    EXPECT_EQ(empty.position, (Point{0.5, 0.5}));
    EXPECT_EQ(empty.opacity, 1);
    EXPECT_EQ(empty.mask, MaskShape());
    EXPECT_TRUE(empty.colorCorrection.isDefault());
    EXPECT_EQ(empty.border.animationSpeed, 1);  // the border's own default, not its decoded one
    EXPECT_EQ(decodeText<LayerLook>(R"({"opacity":0.5,"size":null})").opacity, 0.5);
    EXPECT_EQ(decodeText<LayerLook>(R"({"size":null})").size, (Size{0.8, 0.8}));
    EXPECT_EQ(decodeFailure([] { decodeText<LayerLook>(R"({"size":"x"})"); }),
              "size: expected a two-element array but found a string");
    EXPECT_EQ(decodeFailure([] { decodeText<LayerLook>(R"({"mask":{"circle":{},"star":{"points":5}}})"); }),
              "mask: Invalid number of keys found, expected one.");
    EXPECT_EQ(toJson(LayerLook{}).size(), 19u);
}

TEST(LayerLook, CaptureAndApply) {
    const VideoLayer layer = fullLayer();
    VideoLayer copy = layer;
    layer.captureLook().applyTo(copy);
    EXPECT_TRUE(sameLayer(copy, layer));
    const LayerLook look = testing::roundTrip(layer.captureLook());
    VideoLayer other;
    other.name = "Other";
    other.trimStart = 4;
    look.applyTo(other);
    EXPECT_EQ(other.position, layer.position);
    EXPECT_EQ(other.mask, layer.mask);
    EXPECT_EQ(other.name, "Other");
    EXPECT_EQ(other.trimStart, 4);
    EXPECT_EQ(other.resizeMode, LayerResizeMode::resize);
    EXPECT_FALSE(other.cropReferenceSize);

    std::vector<VideoLayer> layers(3);
    layers[0].position = {0.1, 0.1};
    layers[1].position = {0.2, 0.2};
    layers[2].source.type = CapturedSourceType::camera;
    layers[2].position = {0.9, 0.9};
    EXPECT_EQ(captureScreenLook(layers)->position, (Point{0.1, 0.1}));
    EXPECT_EQ(captureCameraLook(layers)->position, (Point{0.9, 0.9}));
    layers.pop_back();
    EXPECT_FALSE(captureCameraLook(layers));
    std::vector<VideoLayer> target(2);
    target[1].source.type = CapturedSourceType::camera;
    target[1].position = {0.7, 0.7};
    applyLooks(target, std::nullopt, captureScreenLook(layers));
    EXPECT_EQ(target[0].position, (Point{0.1, 0.1}));
    EXPECT_EQ(target[1].position, (Point{0.7, 0.7}));
}

}  // namespace
}  // namespace zelvo
