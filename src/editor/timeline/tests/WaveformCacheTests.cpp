#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include "editor/timeline/WaveformCache.h"
#include "editor/timeline/tests/TimelineFixture.h"
#include "state/WaveformSource.h"

namespace zelvo::editor {
namespace {

using namespace zelvo::testing;

// Holds every extraction until the gate opens; each answers with its request's length as its peaks.
class GatedWaveforms final : public WaveformSource {
public:
    QCoro::Task<WaveformData> extract(std::filesystem::path, int targetSamples, double, std::optional<double> length) override {
        ++requests;
        co_await qCoro(&gate, &QObject::objectNameChanged);
        WaveformData data;
        data.samples.assign(static_cast<std::size_t>(targetSamples), static_cast<float>(length.value_or(0)));
        co_return data;
    }
    // Opens the gate and lets the waiting reads finish.
    void open() {
        gate.setObjectName(gate.objectName() + "x");
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    QObject gate;
    int requests = 0;
};

// Results come back through the event loop.
struct EventLoop {
    int argc = 1;
    char name[16] = "waveform_tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

Track voiceTrack() {
    Track track = trackOf(Track::TrackType::voiceAudio, {clipAt(0, 4)});
    track.sourceURL = "/media/mic.m4a";
    return track;
}

TEST(WaveformCache, OnlyTheLatestRequestOfAClipIsApplied) {
    EventLoop loop;
    GatedWaveforms source;
    WaveformCache cache(&source);
    Track track = voiceTrack();
    Clip clip = track.clips[0];
    auto* entry = cache.lookup(track, clip, 80, false);
    ASSERT_TRUE(entry);
    clip.duration = 3;  // the clip changed before its first waveform came back
    cache.lookup(track, clip, 80, false);
    EXPECT_EQ(source.requests, 2);
    source.open();
    entry = cache.lookup(track, clip, 80, false);
    ASSERT_TRUE(entry->samples);
    EXPECT_EQ(entry->samples->front(), 3.0f);
    EXPECT_EQ(entry->snapshotWidth, 240);
    EXPECT_EQ(source.requests, 2);
}

TEST(WaveformCache, ARangeIsReadOnceAndATrimmedClipAsksForNothing) {
    EventLoop loop;
    GatedWaveforms source;
    WaveformCache cache(&source);
    Track track = voiceTrack();
    Clip clip = track.clips[0];
    cache.lookup(track, clip, 80, false);
    source.open();
    Clip copy = clip;
    copy.id = Uuid::random();  // another clip over the same range shares the read
    ASSERT_TRUE(cache.lookup(track, copy, 80, false)->samples);
    clip.trimIn = 1;
    cache.lookup(track, clip, 80, true);  // frozen while trimming
    EXPECT_EQ(source.requests, 1);
    Track camera = track;
    camera.type = Track::TrackType::cameraVideo;
    EXPECT_FALSE(cache.lookup(camera, clip, 80, false));
    // Denser samples than points are reduced to one bar per point, the loudest of each.
    WaveformCache::Entry entry;
    entry.samples = std::make_shared<const std::vector<float>>(std::vector<float>{0.1f, 0.9f, 0.2f, 0.3f});
    EXPECT_EQ(cache.barsFor(entry, 2), (std::vector<float>{0.9f, 0.3f}));
    EXPECT_EQ(cache.barsFor(entry, 8).size(), 4u);
}

}  // namespace
}  // namespace zelvo::editor
