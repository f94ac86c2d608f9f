#include "capture/RecordingSession.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo {
namespace {

RecordingSession fullSession() {
    RecordingSession s;
    CapturedSource screen;
    screen.type = CapturedSourceType::region;
    screen.displayName = "Region";
    screen.fileURL = "/run/user/1000/zelvo/Zelvo_1/region_A.mov";
    screen.displayID = 4294967295u;
    screen.captureRegion = Rect{10, 20, 300, 200};
    screen.nativeSize = Size{600, 400};
    screen.screenOrigin = Point{10, 20};
    CapturedSource camera;
    camera.type = CapturedSourceType::camera;
    camera.displayName = "Webcam";
    camera.deviceID = "usb-0000:00:14.0-1";
    camera.nativeSize = Size{1920, 1080};
    s.capturedSources = {screen, camera};
    s.duration = 12.5;
    s.recordedAt = RecordingSession::referenceSeconds(std::chrono::system_clock::time_point{});
    CursorEvent move;
    move.timestamp = 0.25;
    move.position = Point{0.5, 0.25};
    s.cursorEvents = {move};
    KeyEvent key;
    key.timestamp = 1.5;
    key.characters = "A";
    s.keyEvents = {key};
    s.temporaryDirectory = "/run/user/1000/zelvo/Zelvo_1/";
    s.systemAudioURL = "/run/user/1000/zelvo/Zelvo_1/sysaudio_A.m4a";
    s.micAudioLatency = 0.021;
    s.instantCompositeWarning = "The Instant movie could not be finished.";
    s.sourceStartOffsets = std::unordered_map<Uuid, double>{{screen.id, 0.0125}, {camera.id, 0.29}};
    s.microphoneStartOffset = 0.004;
    s.systemAudioStartOffset = 0.01;
    return s;
}

TEST(RecordingSessionTest, RoundTripsEveryFieldAndLeavesAbsentOnesOut) {
    const RecordingSession session = fullSession();
    const Json json = toJson(session);
    EXPECT_FALSE(json.contains("microphoneAudioURL"));
    EXPECT_FALSE(json.contains("instantCompositeURL"));
    EXPECT_EQ(json["capturedSources"][0]["captureRegion"], Json::parse("[[10, 20], [300, 200]]"));
    EXPECT_FALSE(json["capturedSources"][1].contains("fileURL"));
    EXPECT_EQ(json["id"].get<std::string>(), session.id.toString());
    // 1970 is 978307200 s before the reference date.
    EXPECT_DOUBLE_EQ(json["recordedAt"].get<double>(), -978307200.0);
    EXPECT_EQ(fromJson<RecordingSession>(json), session);
}

TEST(RecordingSessionTest, RequiredKeysAndUrlsAreStrict) {
    const Json good = toJson(fullSession());
    struct Case {
        const char* key;
        Json value;  // null with erase=true removes the key
        bool erase;
        bool fails;
    };
    const Case cases[] = {
        {"duration", nullptr, true, true},
        {"keyEvents", nullptr, true, true},
        {"temporaryDirectory", "not a url", false, true},
        {"systemAudioURL", nullptr, false, false},  // null reads as absent
        {"instantCompositeWarning", nullptr, true, false},
        {"micAudioLatency", "0.1", false, true},
        // Takes recorded before the files' offsets were kept.
        {"sourceStartOffsets", nullptr, true, false},
        {"microphoneStartOffset", nullptr, true, false},
        {"systemAudioStartOffset", nullptr, true, false},
        {"microphoneStartOffset", "late", false, true},
        {"unknownKey", 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Json changed = good;
        if (c.erase) {
            changed.erase(c.key);
        } else {
            changed[c.key] = c.value;
        }
        if (c.fails) {
            EXPECT_THROW(fromJson<RecordingSession>(changed), DecodingError);
        } else {
            EXPECT_NO_THROW(fromJson<RecordingSession>(changed));
        }
    }
}

TEST(RecordingSessionTest, FilesStartWhereTheirOffsetsSayAndOlderTakesAtTheStart) {
    const RecordingSession session = fullSession();
    EXPECT_DOUBLE_EQ(session.startOffset(session.capturedSources[1].id), 0.29);
    EXPECT_DOUBLE_EQ(session.startOffset(Uuid::random()), 0);
    EXPECT_DOUBLE_EQ(session.microphoneOffset(), 0.004);
    EXPECT_DOUBLE_EQ(session.systemAudioOffset(), 0.01);

    Json older = toJson(session);
    older.erase("sourceStartOffsets");
    older.erase("microphoneStartOffset");
    older.erase("systemAudioStartOffset");
    const RecordingSession read = fromJson<RecordingSession>(older);
    EXPECT_DOUBLE_EQ(read.startOffset(session.capturedSources[1].id), 0);
    EXPECT_DOUBLE_EQ(read.systemAudioOffset(), 0);
    // Its microphone starts by the latency measured at the stop; not a number counts as none.
    EXPECT_DOUBLE_EQ(read.microphoneOffset(), 0.021);
    RecordingSession unknown = read;
    unknown.micAudioLatency = std::nan("");
    EXPECT_DOUBLE_EQ(unknown.microphoneOffset(), 0);
}

TEST(RecordingSessionTest, DatesConvertAroundTheReferenceDate) {
    using namespace std::chrono;
    const auto date = system_clock::time_point(seconds(978307200 + 86400));
    EXPECT_DOUBLE_EQ(RecordingSession::referenceSeconds(date), 86400);
    EXPECT_EQ(RecordingSession::dateFromReferenceSeconds(86400), date);
}

}  // namespace
}  // namespace zelvo
