#include <gtest/gtest.h>

#include "model/CursorEvent.h"
#include "model/tests/TestSupport.h"

namespace zelvo {
namespace {

using testing::decodeFailure;
using Kind = CursorEvent::EventType::Kind;

CursorEvent at(double t, Kind kind = Kind::move) {
    CursorEvent e;
    e.id = Uuid::random();
    e.timestamp = t;
    e.type.kind = kind;
    return e;
}

TEST(CursorEvent, LastIndexAtOrBefore) {
    const std::vector<CursorEvent> none;
    EXPECT_EQ(lastIndexAtOrBefore(none, 1), std::nullopt);
    const std::vector<CursorEvent> two{at(1), at(2)};
    EXPECT_EQ(lastIndexAtOrBefore(two, 0.5), std::nullopt);
    EXPECT_EQ(lastIndexAtOrBefore(two, 1), 0u);
    EXPECT_EQ(lastIndexAtOrBefore(two, 1.5), 0u);
    EXPECT_EQ(lastIndexAtOrBefore(two, 9), 1u);
    const std::vector<CursorEvent> same{at(1), at(1), at(1)};
    EXPECT_EQ(lastIndexAtOrBefore(same, 1), 2u);
    std::vector<CursorEvent> many;
    for (int i = 0; i < 1000; ++i) many.push_back(at(i * 0.5));
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(lastIndexAtOrBefore(many, i * 0.5 + 0.25), std::size_t(i));
}

TEST(CursorEvent, LastClickWithinAWindow) {
    const std::vector<CursorEvent> events{at(0.5, Kind::rightClick), at(0.8, Kind::leftClick),
                                          at(1.0, Kind::leftRelease), at(1.1, Kind::move)};
    EXPECT_EQ(lastClick(events, 1.0, 0.5), &events[1]);
    EXPECT_EQ(lastClick(events, 1.0, 0.1), nullptr);
    EXPECT_EQ(lastClick(events, 1.0, 0.2), &events[1]);  // exactly at the threshold counts
    EXPECT_EQ(lastClick(events, 0.7, 0.5), &events[0]);
    EXPECT_EQ(lastClick(events, 0.4, 5), nullptr);
    const std::vector<CursorEvent> noClicks{at(1, Kind::move), at(2, Kind::scroll), at(3, Kind::leftRelease)};
    EXPECT_EQ(lastClick(noClicks, 3, 10), nullptr);
    const std::vector<CursorEvent> doubles{at(1, Kind::doubleClick)};
    EXPECT_EQ(lastClick(doubles, 1, 0), &doubles[0]);
}

TEST(CursorEvent, JsonForm) {
    CursorEvent e = at(1.25, Kind::scroll);
    e.type = CursorEvent::EventType::scroll(-2, 3.5);
    e.position = {-1, -1};
    e.cursorShape = CursorShape::resizeUpDown;
    const Json j = toJson(e);
    EXPECT_EQ(j["type"].dump(), R"({"scroll":{"deltaX":-2.0,"deltaY":3.5}})");
    EXPECT_EQ(j["cursorShape"], "resizeUpDown");
    EXPECT_FALSE(j.contains("zoomDurationOverride"));
    EXPECT_EQ(fromJson<CursorEvent>(j), e);
    e.zoomDurationOverride = 2;
    EXPECT_EQ(testing::roundTrip(e), e);
    EXPECT_NE(CursorEvent::EventType::scroll(1, 2), CursorEvent::EventType::scroll(1, 3));

    struct Case {
        const char* key;
        const char* value;
        const char* error;
    };
    const Case cases[] = {
        {"type", R"({"leftClick":{},"other":1})", ""},
        {"type", R"({"leftClick":{},"move":{}})", "type: Invalid number of keys found, expected one."},
        {"type", R"({"scroll":{"deltaX":1}})", "type.scroll.deltaY: key not found"},
        {"type", R"({"move":[]})", "type.move: expected an object but found an array"},
        {"cursorShape", R"("pointer")",
         "cursorShape: Cannot initialize CursorShape from invalid String value pointer"},
        {"cursorShape", R"("operationNotAllowed")", ""},
        {"timestamp", "null", "timestamp: value is null"},
        {"id", R"("nope")", "id: Attempted to decode UUID from invalid UUID string nope"},
    };
    for (const Case& c : cases) {
        Json changed = j;
        changed[c.key] = Json::parse(c.value);
        EXPECT_EQ(decodeFailure([&] { fromJson<CursorEvent>(changed); }), *c.error ? c.error : "no error")
            << c.value;
    }
}

TEST(KeyEvent, JsonFormIsStrict) {
    const KeyEvent k{Uuid::random(), 3.5, "⌃⌥⇧⌘K", false, true};
    EXPECT_EQ(testing::roundTrip(k), k);
    for (const char* key : {"id", "timestamp", "characters", "isModifier", "isShortcut"}) {
        Json j = toJson(k);
        j.erase(key);
        EXPECT_EQ(decodeFailure([&] { fromJson<KeyEvent>(j); }), std::string(key) + ": key not found");
    }
}

}  // namespace
}  // namespace zelvo
