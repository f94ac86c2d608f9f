#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/Timeline.h"
#include "model/VideoLayer.h"
#include "model/tests/TestSupport.h"

namespace zelvo {
namespace {

using testing::decodeFailure;
using TrackType = Track::TrackType;

Json fixture() {
    const auto path = std::filesystem::path(ZELVO_MODEL_TEST_DATA) / "LayerRecords.json";
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return parseJson(text.str()).at("timeline");
}

Track trackOf(TrackType type) {
    Track t;
    t.type = type;
    return t;
}

DrawingStroke stroke(double start, std::vector<double> pointTimes, double fade = 1.5) {
    DrawingStroke s;
    s.startTime = start;
    s.fadeDuration = fade;
    for (double t : pointTimes) {
        DrawingEvent e;
        e.timestamp = t;
        e.strokeID = s.id;
        s.points.push_back(e);
    }
    return s;
}

TEST(Timeline, NewTimeline) {
    const Timeline t(12);
    EXPECT_EQ(t.duration(), 12);
    EXPECT_EQ(t.outPoint(), 12);
    EXPECT_EQ(t.inPoint(), 0);
    EXPECT_EQ(t.playhead(), 0);
    EXPECT_EQ(t.cursorEventsRevision(), 0);
    EXPECT_TRUE(t.tracks().empty() && t.cursorEvents().empty() && t.keyEvents().empty());
    const Json j = toJson(t);
    EXPECT_EQ(j.size(), 9u);
    EXPECT_EQ(j["touchGestures"], Json::array());
}

TEST(Timeline, CursorEventsRevisionAndObservers) {
    Timeline t(1);
    std::vector<Timeline::Property> seen;
    std::vector<std::int64_t> revisions;
    const auto token = t.addObserver([&](Timeline::Property p) {
        seen.push_back(p);
        revisions.push_back(t.cursorEventsRevision());
    });
    t.setCursorEvents(std::vector<CursorEvent>(3));
    t.setCursorEvents(t.sharedCursorEvents());
    t.setCursorEvent(1, CursorEvent{});
    EXPECT_EQ(t.cursorEventsRevision(), 3);
    EXPECT_EQ(revisions, (std::vector<std::int64_t>{1, 2, 3}));
    t.setPlayhead(0.5);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.back(), Timeline::Property::playhead);
    t.removeObserver(token);
    t.setPlayhead(0.6);
    EXPECT_EQ(seen.size(), 4u);
    // Copies share the list.
    const CursorEventList snapshot = t.sharedCursorEvents();
    EXPECT_EQ(snapshot.get(), t.sharedCursorEvents().get());
}

TEST(Timeline, HandWrittenFixtureAndRoundTrip) {
    const auto t = Timeline::fromJson(fixture());
    EXPECT_EQ(t->playhead(), 0);
    EXPECT_EQ(t->cursorEventsRevision(), 1);
    EXPECT_EQ(t->duration(), 12.5);
    EXPECT_EQ(t->inPoint(), 0.5);
    EXPECT_EQ(t->outPoint(), 12);
    ASSERT_EQ(t->tracks().size(), 2u);
    EXPECT_EQ(t->tracks()[0].clips[0].speed, 1.5);
    EXPECT_EQ(t->tracks()[0].clips[0].endTime(), 12.5);
    EXPECT_FALSE(t->tracks()[0].sourceURL);
    EXPECT_EQ(t->tracks()[1].type, TrackType::voiceAudio);
    EXPECT_EQ(t->tracks()[1].sourceURL, std::filesystem::path("/home/ada/Zelvo/mic.m4a"));
    EXPECT_EQ(t->markers()[0].label, "Intro");
    ASSERT_EQ(t->cursorEvents().size(), 3u);
    EXPECT_EQ(t->cursorEvents()[0].cursorShape, CursorShape::iBeam);
    EXPECT_EQ(t->cursorEvents()[1].type.kind, CursorEvent::EventType::Kind::leftClick);
    EXPECT_EQ(t->cursorEvents()[1].zoomDurationOverride, 2.5);
    EXPECT_EQ(t->cursorEvents()[2].type, CursorEvent::EventType::scroll(0, -3.5));
    EXPECT_EQ(t->keyEvents()[0].characters, "⌘⇧S");
    EXPECT_EQ(t->drawingStrokes()[0].palette, DrawingPalette::warm);
    ASSERT_EQ(t->touchGestures().size(), 1u);
    const TouchGesture& g = t->touchGestures()[0];
    EXPECT_FALSE(g.id.isNil());
    EXPECT_EQ(g.fingerCount, 1);
    EXPECT_EQ(g.direction, TouchDirection::up);

    const std::string text = encodePretty(*t);
    EXPECT_NE(text.find(R"("sourceURL": "file:\/\/\/home\/ada\/Zelvo\/mic.m4a")"), std::string::npos);
    const auto back = Timeline::fromJson(parseJson(text));
    EXPECT_EQ(toJson(*back), toJson(*t));
    EXPECT_EQ(back->tracks(), t->tracks());
    EXPECT_EQ(back->cursorEvents(), t->cursorEvents());
    EXPECT_EQ(back->touchGestures(), t->touchGestures());
}

TEST(Timeline, StreamedReadingAndDirectWritingMatchTheJsonValuePath) {
    const auto t = Timeline::fromJson(fixture());
    for (const auto style : {JsonWriter::Style::pretty, JsonWriter::Style::compact}) {
        const std::string text = writeText(*t, style);
        EXPECT_EQ(text, style == JsonWriter::Style::pretty ? writePrettySorted(toJson(*t)) : text);
        const auto back = Timeline::fromText(text);
        EXPECT_EQ(toJson(*back), toJson(*t));
        EXPECT_EQ(back->cursorEventsRevision(), 1);
    }
    Json broken = fixture();
    broken["cursorEvents"][1]["type"]["move"] = Json::object();
    EXPECT_EQ(decodeFailure([&] { Timeline::fromText(broken.dump()); }),
              "cursorEvents[1].type: Invalid number of keys found, expected one.");
    broken = fixture();
    broken["keyEvents"][0].erase("isShortcut");
    EXPECT_EQ(decodeFailure([&] { Timeline::fromText(broken.dump()); }),
              "keyEvents[0].isShortcut: key not found");
    broken = fixture();
    broken["cursorEvents"] = 5;
    EXPECT_EQ(decodeFailure([&] { Timeline::fromText(broken.dump()); }),
              "cursorEvents: expected an array but found a number");
    broken.erase("cursorEvents");
    EXPECT_EQ(decodeFailure([&] { Timeline::fromText(broken.dump()); }), "cursorEvents: key not found");
    for (const char* text : {"{\"tracks\": [", "{\"cursorEvents\": [1e999]}"})
        EXPECT_EQ(decodeFailure([&] { Timeline::fromText(text); }).substr(0, 34),
                  "The given data was not valid JSON.");

    // A timeline inside a larger document.
    Timeline::StreamedEvents streamed;
    const auto arrays = Timeline::streamedArrays({"project", "timeline"}, streamed);
    const Json project = {{"project", {{"timeline", fixture()}, {"cursorEvents", Json::array({1})}}}};
    const Json document = parseJsonStreaming(project.dump(), arrays);
    EXPECT_EQ(document["project"]["timeline"]["cursorEvents"], Json::array());
    EXPECT_EQ(document["project"]["cursorEvents"], Json::array({1}));
    const auto nested = Timeline::fromJson(document["project"]["timeline"], std::move(streamed));
    EXPECT_EQ(nested->cursorEvents(), t->cursorEvents());
    EXPECT_EQ(nested->keyEvents(), t->keyEvents());
}

TEST(Timeline, NonFiniteNumbersFailTheDirectWriterToo) {
    Timeline t(1);
    std::vector<CursorEvent> events(2);
    events[1].type = CursorEvent::EventType::scroll(0, std::nan(""));
    t.setCursorEvents(std::move(events));
    for (const auto style : {JsonWriter::Style::pretty, JsonWriter::Style::compact}) {
        try {
            writeText(t, style);
            ADD_FAILURE() << "written";
        } catch (const EncodingError& e) {
            EXPECT_EQ(e.codingPathText(), "cursorEvents[1].type.scroll.deltaY");
        }
    }
}

TEST(Timeline, RequiredAndOptionalKeys) {
    const Json full = fixture();
    for (const char* key : {"keyEvents", "drawingStrokes", "touchGestures"}) {
        Json j = full;
        j.erase(key);
        EXPECT_EQ(decodeFailure([&] { Timeline::fromJson(j); }), "no error") << key;
    }
    for (const char* key : {"tracks", "duration", "inPoint", "outPoint", "markers", "cursorEvents"}) {
        Json j = full;
        j.erase(key);
        EXPECT_EQ(decodeFailure([&] { Timeline::fromJson(j); }), std::string(key) + ": key not found");
    }
    Json j = full;
    j["tracks"][1]["type"] = "system audio";
    EXPECT_EQ(decodeFailure([&] { Timeline::fromJson(j); }),
              "tracks[1].type: Cannot initialize TrackType from invalid String value system audio");
    j["tracks"][1]["type"] = "System Audio";
    EXPECT_EQ(Timeline::fromJson(j)->tracks()[1].type, TrackType::systemAudio);
    j["drawingStrokes"][0].erase("fadeDuration");
    EXPECT_EQ(decodeFailure([&] { Timeline::fromJson(j); }), "drawingStrokes[0].fadeDuration: key not found");

    // A failed read assigns nothing.
    Timeline t(3);
    j["tracks"][0]["clips"][0]["speed"] = "fast";
    EXPECT_NE(decodeFailure([&] { t.assignFromJson(j); }), "no error");
    EXPECT_EQ(t.duration(), 3);
    EXPECT_EQ(t.cursorEventsRevision(), 0);
}

TEST(Timeline, AddTrackForALayer) {
    Timeline t(10);
    VideoLayer camera;
    camera.name = "Camera";
    camera.source.type = CapturedSourceType::camera;
    camera.trimStart = 1;
    t.addTrack(camera);
    VideoLayer window;
    window.source.type = CapturedSourceType::window;
    window.trimStart = 2;
    window.trimEnd = 4;
    t.addTrack(window);
    ASSERT_EQ(t.tracks().size(), 2u);
    const Track& c = t.tracks()[0];
    EXPECT_EQ(c.type, TrackType::cameraVideo);
    EXPECT_EQ(c.height, 48);
    EXPECT_EQ(c.name, "Camera");
    ASSERT_EQ(c.clips.size(), 1u);
    EXPECT_EQ(c.clips[0].layerID, camera.id);
    EXPECT_EQ(c.clips[0].startTime, 1);
    EXPECT_EQ(c.clips[0].duration, 9);
    EXPECT_EQ(t.tracks()[1].type, TrackType::screenVideo);
    EXPECT_EQ(t.tracks()[1].clips[0].duration, 2);
    window.trimStart = 12;  // beyond the timeline's end
    window.trimEnd.reset();
    t.addTrack(window);
    EXPECT_EQ(t.tracks()[2].clips[0].startTime, 12);
    EXPECT_EQ(t.tracks()[2].clips[0].duration, 0);
}

TEST(Timeline, AddDrawingTrack) {
    Timeline t(10);
    t.addDrawingTrack({});
    EXPECT_TRUE(t.tracks().empty());
    t.addDrawingTrack({stroke(2.0, {2.5}), stroke(5.0, {5.5, 6.0})});
    ASSERT_EQ(t.tracks().size(), 1u);
    EXPECT_EQ(t.tracks()[0].type, TrackType::drawing);
    EXPECT_EQ(t.tracks()[0].name, "Drawing");
    EXPECT_EQ(t.tracks()[0].clips[0].startTime, 2.0);
    EXPECT_DOUBLE_EQ(t.tracks()[0].clips[0].duration, 5.5);
    EXPECT_EQ(t.drawingStrokes().size(), 2u);
    t.addDrawingTrack({stroke(2.0, {2.5}), stroke(5.0, {})});
    EXPECT_DOUBLE_EQ(t.tracks()[1].clips[0].duration, 4.5);
}

TEST(Timeline, TrackFilters) {
    Timeline t(1);
    t.setTracks({trackOf(TrackType::screenVideo), trackOf(TrackType::voiceAudio), trackOf(TrackType::drawing),
                 trackOf(TrackType::backgroundAudio)});
    const auto audio = t.audioTracks();
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0].type, TrackType::voiceAudio);
    EXPECT_EQ(audio[1].type, TrackType::backgroundAudio);
    ASSERT_EQ(t.videoTracks().size(), 1u);
    EXPECT_EQ(t.videoTracks()[0].type, TrackType::screenVideo);
}

TEST(DrawingStroke, ColourAlongTheStrokeAndFade) {
    DrawingStroke s;
    s.palette = DrawingPalette::brand;
    const auto brand = s.gradientColor(0.25);
    EXPECT_DOUBLE_EQ(brand.r, 0.75);
    EXPECT_DOUBLE_EQ(brand.g, 0.25);
    EXPECT_DOUBLE_EQ(brand.b, 0.8);
    s.palette = DrawingPalette::warm;
    EXPECT_EQ(s.gradientColor(0.5), (DrawingStroke::Rgb{1.0, 0.5, 0.1}));
    EXPECT_EQ(s.gradientColor(1), (DrawingStroke::Rgb{1.0, 0.95, 0.2}));
    s.palette = DrawingPalette::fun;
    const auto fun = s.gradientColor(0.1);
    EXPECT_DOUBLE_EQ(fun.r, (0.92 + 0.18) / 2);
    EXPECT_EQ(paletteColors(DrawingPalette::fun).size(), 6u);

    const DrawingStroke one = stroke(1, {2}, 2);
    EXPECT_EQ(one.opacity(0.5), 0);
    EXPECT_FALSE(one.isShown(0.5));
    EXPECT_EQ(one.opacity(2), 1);
    EXPECT_DOUBLE_EQ(one.opacity(3), 0.5);
    const DrawingStroke exact = stroke(0, {0}, 1);
    EXPECT_FALSE(exact.isShown(0.991));  // opacity 0.009
    EXPECT_TRUE(exact.isShown(0.989));   // opacity 0.011
    EXPECT_EQ(testing::roundTrip(one), one);
    const Json j = toJson(one);
    EXPECT_EQ(j["palette"], "Brand");
    EXPECT_EQ(j["points"][0]["type"], "move");
}

TEST(TouchGesture, FingerPositionsAlongAPath) {
    TouchFinger f;
    EXPECT_EQ(f.position(1), (Point{0.5, 0.5}));
    f.path = {{0.2, {0, 0}}};
    EXPECT_EQ(f.position(5), (Point{0, 0}));
    f.path = {{0, {0, 0}}, {1, {1, 2}}, {1, {3, 3}}, {2, {3, 5}}};
    EXPECT_EQ(f.position(-1), (Point{0, 0}));
    EXPECT_EQ(f.position(0.5), (Point{0.5, 1}));
    EXPECT_EQ(f.position(1), (Point{1, 2}));
    EXPECT_EQ(f.position(9), (Point{3, 5}));
    TouchFinger shared;
    shared.path = {{0, {0, 0}}, {0.5, {1, 1}}, {0.5, {2, 2}}, {1, {2, 2}}};
    EXPECT_EQ(shared.position(0.5), (Point{1, 1}));

    TouchFinger line;
    line.path = {{0, {0, 0}}, {1, {1, 0}}};
    const auto trail = line.trail(0.1, 0.35, 24);
    ASSERT_EQ(trail.size(), 24u);
    EXPECT_EQ(trail.front().second, 0.1);
    EXPECT_EQ(trail.front().first, (Point{0, 0}));
    EXPECT_EQ(trail.back().second, 0);
    EXPECT_TRUE(line.trail(0, 0.35, 24).empty());
    EXPECT_TRUE(line.trail(0.5, 0.35, 1).empty());
    EXPECT_TRUE(line.trail(0.5, 0, 24).empty());
    EXPECT_DOUBLE_EQ(line.trail(0.5, 0.25, 2).front().second, 0.25);

    TouchGesture g;
    EXPECT_EQ(g.center(), (Point{0.5, 0.5}));
    g.fingers = {line};
    EXPECT_EQ(g.center(), (Point{0.5, 0}));
}

TEST(TouchGesture, ReadingDefaults) {
    const TouchGesture g =
        decodeText<TouchGesture>(R"({"kind":"pinch","startTime":1,"duration":0.8,"fingers":[]})");
    EXPECT_EQ(g.fingerCount, 1);
    EXPECT_EQ(g.direction, TouchDirection::up);
    EXPECT_FALSE(g.id.isNil());
    EXPECT_EQ(decodeFailure([] {
                  decodeText<TouchGesture>(R"({"kind":"zoom","startTime":1,"duration":1,"fingers":[]})");
              }),
              "kind: Cannot initialize TouchGestureKind from invalid String value zoom");
    EXPECT_EQ(decodeFailure([] { decodeText<TouchGesture>(R"({"kind":"tap","duration":1,"fingers":[]})"); }),
              "startTime: key not found");
    TouchGesture full = g;
    full.fingerCount = 3;
    full.direction = TouchDirection::left;
    full.fingers = {TouchFinger{Uuid::random(), {{0, {0.1, 0.2}}}}};
    EXPECT_EQ(testing::roundTrip(full), full);
    EXPECT_EQ(toJson(full).size(), 7u);
}

}  // namespace
}  // namespace zelvo
