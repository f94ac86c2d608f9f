#include "platform/media/MediaError.h"
#include "platform/media/VideoCompositionReader.h"
#include "platform/media/VideoTrackDecoder.h"

#include "FixtureMedia.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

namespace zelvo {
namespace {

MediaTime s(double seconds) { return MediaTime::fromSeconds(seconds, 600); }

class TestInstruction : public VideoCompositionInstruction {
public:
    TestInstruction(MediaTimeRange range, std::optional<std::vector<std::int32_t>> ids)
        : range_(range), ids_(std::move(ids)) {}
    MediaTimeRange timeRange() const override { return range_; }
    std::optional<std::vector<std::int32_t>> requiredSourceTrackIDs() const override { return ids_; }

private:
    MediaTimeRange range_;
    std::optional<std::vector<std::int32_t>> ids_;
};

// Paints the output with the colour of the first delivered source track and records what it saw.
class RecordingCompositor : public VideoCompositor {
public:
    struct Seen {
        double time;
        std::map<std::int32_t, int> indices;  // track id -> frame index read from the picture
        bool hadInstruction;
    };

    PixelBufferRef render(const VideoCompositionRequest& request) override {
        calls_.fetch_add(1);
        niceness.store(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
        if (request.compositionTime() == failAt)
            throw Error("Test.Compositor", -2, "Cannot allocate output buffer");
        if (waitForCompanion) awaitCompanion();
        Seen seen{request.compositionTime().seconds(), {}, request.videoCompositionInstruction() != nullptr};
        std::uint32_t colour = 0xff000000u;
        std::map<std::int32_t, std::pair<int, int>> frameSizes;
        for (const auto& [id, frame] : request.sourceFrames()) {
            const std::uint32_t c = frame->pixel(frame->width() / 2, frame->height() / 2);
            if (seen.indices.empty()) colour = c;
            seen.indices[id] = fixture::frameIndexOfColour(c);
            frameSizes[id] = {frame->width(), frame->height()};
        }
        auto out = request.renderContext().newPixelBuffer();
        out->fill(colour);
        std::lock_guard lock(mutex_);
        seen_.push_back(seen);
        for (const auto& [id, size] : frameSizes) sizes[id] = size;
        sizesByTime[seen.time] = frameSizes;
        return out;
    }
    void cancelAllPendingVideoCompositionRequests() override { cancelled = true; }
    std::optional<DrawnPictureSize> drawnSize(const DrawnPictureQuery& query) const override {
        return drawn ? drawn(query) : std::nullopt;
    }

    std::vector<Seen> seenInTimeOrder() {
        std::lock_guard lock(mutex_);
        auto copy = seen_;
        std::sort(copy.begin(), copy.end(), [](const Seen& a, const Seen& b) { return a.time < b.time; });
        return copy;
    }
    int calls() const { return calls_.load(); }

    MediaTime failAt = MediaTime::invalid();  // the output time whose frame fails
    std::atomic<int> niceness{0};             // of the thread that drew the last frame
    bool waitForCompanion = false;
    std::atomic<bool> overlapped{false};
    std::atomic<bool> cancelled{false};
    std::map<std::int32_t, std::pair<int, int>> sizes;  // written under mutex_, read after the read
    // Each frame's source sizes by time, when kept.
    std::map<double, std::map<std::int32_t, std::pair<int, int>>> sizesByTime;
    std::function<std::optional<DrawnPictureSize>(const DrawnPictureQuery&)> drawn;

private:
    // Holds the first call until a second one runs beside it (or a generous deadline passes).
    void awaitCompanion() {
        std::unique_lock lock(companionMutex_);
        ++inside_;
        companion_.notify_all();
        if (companion_.wait_for(lock, std::chrono::seconds(10), [&] { return inside_ >= 2; }))
            overlapped = true;
    }

    std::atomic<int> calls_{0};
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::mutex companionMutex_;
    std::condition_variable companion_;
    int inside_ = 0;
};

class VideoReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new fixture::TestFolder();
        fixture::MovieSpec a;
        a.frameCount = 60;  // 2 s at 30 fps, key frames every 10
        fixture::writeMovie(folder_->file("a.mov"), a);
        fixture::MovieSpec b;
        b.frameCount = 30;
        b.firstIndex = 100;
        b.video = fixture::VideoCodec::Mjpeg;
        b.rotationDegrees = 90;
        fixture::writeMovie(folder_->file("b.mov"), b);
    }
    static void TearDownTestSuite() { delete folder_; }

    void SetUp() override {
        a = Asset::open(folder_->file("a.mov"));
        b = Asset::open(folder_->file("b.mov"));
        compositor = std::make_shared<RecordingCompositor>();
    }

    VideoComposition videoComposition(int fps,
                                      std::vector<VideoCompositionInstructionRef> instructions = {}) {
        VideoComposition v;
        v.frameDuration = MediaTime(1, fps);
        v.renderWidth = 32;
        v.renderHeight = 18;
        v.instructions = std::move(instructions);
        v.compositor = compositor;
        return v;
    }

    std::vector<VideoFrame> readAll(VideoCompositionReader& reader) {
        std::vector<VideoFrame> frames;
        EXPECT_TRUE(reader.startReading());
        while (auto frame = reader.copyNextFrame()) frames.push_back(std::move(*frame));
        return frames;
    }

    static fixture::TestFolder* folder_;
    AssetRef a;
    AssetRef b;
    std::shared_ptr<RecordingCompositor> compositor;
};

fixture::TestFolder* VideoReaderTest::folder_ = nullptr;

TEST(VideoTrackDecoder, DecodesInOrderAndSeeksOnlyOnJumps) {
    fixture::TestFolder folder;
    fixture::MovieSpec spec;
    spec.frameCount = 150;  // 5 s
    fixture::writeMovie(folder.file("m.mov"), spec);
    const AssetRef asset = Asset::open(folder.file("m.mov"));
    VideoTrackDecoder decoder(*asset, 1);

    for (int k = 0; k < 45; ++k) {
        const auto frame = decoder.frameAt(MediaTime(k, 30));
        ASSERT_EQ(fixture::frameIndexOfColour(frame->pixel(10, 10)), k) << k;
        ASSERT_EQ(frame->pixel(10, 10) >> 24, 0xffu);  // opaque
        // Halfway between two frames shows the earlier one, from the same buffer.
        EXPECT_EQ(decoder.frameAt(MediaTime(2 * k + 1, 60)), frame);
    }
    EXPECT_EQ(decoder.seekCount(), 0);
    EXPECT_LE(decoder.decodedFrameCount(), 46);

    EXPECT_EQ(fixture::frameIndexOfColour(decoder.frameAt(MediaTime(12, 30))->pixel(0, 0)), 12);  // back
    EXPECT_EQ(decoder.seekCount(), 1);
    EXPECT_EQ(fixture::frameIndexOfColour(decoder.frameAt(MediaTime(140, 30))->pixel(0, 0)),
              140);  // far ahead
    EXPECT_EQ(decoder.seekCount(), 2);
    EXPECT_EQ(fixture::frameIndexOfColour(decoder.frameAt(MediaTime(100, 1))->pixel(0, 0)),
              149);  // past the end
    EXPECT_EQ(fixture::frameIndexOfColour(decoder.frameAt(MediaTime(-1, 1))->pixel(0, 0)), 0);
}

TEST(VideoTrackDecoder, LongGroupsOfPicturesDecodeOnInsteadOfSeekingBack) {
    fixture::TestFolder folder;
    fixture::MovieSpec spec;
    spec.frameCount = 150;
    spec.keyInterval = 150;  // one key frame for all five seconds
    fixture::writeMovie(folder.file("m.mov"), spec);
    VideoTrackDecoder decoder(*Asset::open(folder.file("m.mov")), 1);
    EXPECT_EQ(fixture::frameIndexOfColour(decoder.frameAt(MediaTime(1, 30))->pixel(0, 0)), 1);
    EXPECT_EQ(fixture::frameIndexOfColour(decoder.frameAt(MediaTime(120, 30))->pixel(0, 0)), 120);
    EXPECT_EQ(decoder.seekCount(), 0);
    EXPECT_LE(decoder.decodedFrameCount(), 122);
}

// What a player's scrubbing asks of the decoder: the key frames around a time, one of them decoded
// on its own, the next picture converted without moving to it, and seeks across key frames on
// shorter forward moves.
TEST(VideoTrackDecoder, KeyFramesAroundATimeAndOneDecodedOnItsOwn) {
    fixture::TestFolder folder;
    fixture::MovieSpec spec;
    spec.frameCount = 150;
    spec.keyInterval = 30;  // a key frame every second
    fixture::writeMovie(folder.file("m.mov"), spec);
    const AssetRef asset = Asset::open(folder.file("m.mov"));
    VideoTrackDecoder decoder(*asset, 1);
    struct Case {
        double at;
        double before;
        double after;  // -1: none
    };
    const Case cases[] = {{0, 0, 1}, {0.5, 0, 1}, {1.0, 1, 2}, {1.99, 1, 2}, {4.2, 4, -1}, {9, 4, -1}};
    for (const Case& c : cases) {
        const auto keys = decoder.keyFramesAround(MediaTime::fromSeconds(c.at));
        EXPECT_NEAR(keys.before.seconds(), c.before, 1e-6) << c.at;
        EXPECT_EQ(keys.after.isNumeric(), c.after >= 0) << c.at;
        if (c.after >= 0) {
            EXPECT_NEAR(keys.after.seconds(), c.after, 1e-6) << c.at;
        }
    }

    // A key frame alone: one picture decoded, and the decoder goes on from anywhere afterwards.
    EXPECT_NEAR(decoder.moveToKeyFrame(MediaTime(3, 1)).seconds(), 3, 1e-6);
    EXPECT_EQ(decoder.decodedFrameCount(), 1);
    EXPECT_EQ(fixture::frameIndexOfColour(decoder.currentFrame(0, 0)->pixel(0, 0)), 90);
    EXPECT_NEAR(decoder.nextFrameTime().seconds(), 91.0 / 30, 1e-6);
    EXPECT_EQ(fixture::frameIndexOfColour(decoder.frameAt(MediaTime(92, 30))->pixel(0, 0)), 92);
    // The next picture converted while the current one stays.
    EXPECT_EQ(fixture::frameIndexOfColour(decoder.nextFrame(32, 18)->pixel(5, 5)), 93);
    EXPECT_EQ(decoder.currentFrameTime(), MediaTime(92, 30));

    // With pictures reordered, index times run ahead of the stamps; a key frame the index lists is
    // still the one decoded, not the one before it.
    for (const char* container : {"mov", "mp4"}) {
        fixture::MovieSpec reordered = spec;
        reordered.bFrames = 2;
        reordered.container = container;
        const auto path = folder.file(std::string("b.") + container);
        fixture::writeMovie(path, reordered);
        const AssetRef b = Asset::open(path);
        VideoTrackDecoder keys(*b, 1);
        struct Key {
            double at;
            bool after;  // the key frame after `at`, else the one before
            int frame;
        };
        for (const Key k : {Key{0.5, true, 30}, Key{2.5, true, 90}, Key{4.2, false, 120}}) {
            const auto around = keys.keyFramesAround(MediaTime::fromSeconds(k.at));
            keys.moveToKeyFrame(k.after ? around.after : around.before);
            EXPECT_EQ(fixture::frameIndexOfColour(keys.currentFrame(0, 0)->pixel(0, 0)), k.frame)
                << container << " " << k.at;
        }
    }

    // Forward 1.5 s across a key frame: decoded on by default, sought with a shorter limit.
    struct Move {
        double limit;  // 0: the default
        double start;  // where the move starts decoding
        bool seeks;
    };
    for (const Move& m : {Move{0, 10.0 / 30, false}, Move{0.25, 1.0, true}}) {
        VideoTrackDecoder fresh(*asset, 1);
        if (m.limit > 0) fresh.setLongestDecodeOn(MediaTime::fromSeconds(m.limit));
        fresh.frameAt(MediaTime(10, 30));
        const MediaTime target(55, 30);
        EXPECT_NEAR(fresh.decodingStartFor(target).seconds(), m.start, 1e-6) << m.limit;
        const int seeks = fresh.seekCount();
        EXPECT_EQ(fixture::frameIndexOfColour(fresh.frameAt(target)->pixel(0, 0)), 55) << m.limit;
        EXPECT_EQ(fresh.seekCount() - seeks, m.seeks ? 1 : 0) << m.limit;
    }
}

TEST(VideoTrackDecoder, PicturesWithAlphaArePremultiplied) {
    fixture::TestFolder folder;
    fixture::MovieSpec spec;
    spec.frameCount = 2;
    spec.video = fixture::VideoCodec::Png;
    spec.alpha = 128;
    spec.firstIndex = 0xfff;  // every channel at 248
    fixture::writeMovie(folder.file("alpha.mov"), spec);
    VideoTrackDecoder decoder(*Asset::open(folder.file("alpha.mov")), 1);
    const std::uint32_t pixel = decoder.frameAt(MediaTime::zero())->pixel(5, 5);
    EXPECT_EQ(pixel >> 24, 128u);
    for (int shift : {0, 8, 16}) EXPECT_EQ((pixel >> shift) & 0xff, (248u * 128 + 127) / 255) << shift;
}

TEST_F(VideoReaderTest, EveryOutputFrameShowsTheMappedSourceFrame) {
    Composition composition;
    CompositionTrack* track = composition.addMutableTrack(MediaType::Video);
    track->insertTimeRange({s(0.5), s(1)}, a, 1, s(0));  // source frames 15..44
    VideoCompositionReader reader(composition, videoComposition(30), {track->trackID()});
    const auto frames = readAll(reader);
    EXPECT_EQ(reader.status(), ReaderStatus::Completed);
    ASSERT_EQ(frames.size(), 30u);
    for (int k = 0; k < 30; ++k) {
        EXPECT_EQ(frames[k].presentationTime, MediaTime(k, 30));
        EXPECT_EQ(frames[k].duration, MediaTime(1, 30));
        EXPECT_EQ(frames[k].pixels->width(), 32);
        EXPECT_EQ(fixture::frameIndexOfColour(frames[k].pixels->pixel(3, 3)), 15 + k) << k;
    }
    EXPECT_FALSE(reader.copyNextFrame());
}

TEST_F(VideoReaderTest, ReaderThreadsYieldByTheNicenessAsked) {
    Composition composition;
    CompositionTrack* track = composition.addMutableTrack(MediaType::Video);
    track->insertTimeRange({s(0), s(0.2)}, a, 1, s(0));
    VideoCompositionReaderOptions options;
    options.threadNiceness = 3;
    const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    VideoCompositionReader reader(composition, videoComposition(30), {track->trackID()}, options);
    EXPECT_EQ(readAll(reader).size(), 6u);
    EXPECT_EQ(compositor->niceness.load(), std::min(own + 3, 19));
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), own) << "the caller keeps its own";
}

TEST_F(VideoReaderTest, SpeedGapsAndSecondTrack) {
    Composition composition;
    CompositionTrack* one = composition.addMutableTrack(MediaType::Video);
    one->insertTimeRange({s(0), s(2)}, a, 1, s(0));
    one->scaleTimeRange({s(0), s(2)}, s(1));  // double speed: 1 s of output
    CompositionTrack* two = composition.addMutableTrack(MediaType::Video);
    two->insertTimeRange({s(0), s(0.5)}, b, 1, s(0.5));  // an empty edit, then b from 0.5 s
    VideoCompositionReader reader(composition, videoComposition(60), {1, 2});
    const auto frames = readAll(reader);
    ASSERT_EQ(frames.size(), 60u);
    const auto seen = compositor->seenInTimeOrder();
    ASSERT_EQ(seen.size(), 60u);
    for (int k = 0; k < 60; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].indices.at(1), k);  // 60 output frames a second over 30 source frames at 2x
        if (k < 30) {
            EXPECT_EQ(seen[k].indices.count(2), 0u);
        } else {
            EXPECT_EQ(seen[k].indices.at(2), 100 + (k - 30) / 2);
        }
    }
    // Pictures arrive in their natural size and orientation; the compositor applies the transform.
    EXPECT_EQ(compositor->sizes.at(2), std::make_pair(64, 36));
}

TEST_F(VideoReaderTest, PicturesComeAtTheSizeTheCompositorDrawsThem) {
    Composition composition;
    composition.addMutableTrack(MediaType::Video)->insertTimeRange({s(0), s(1)}, a, 1, s(0));
    composition.addMutableTrack(MediaType::Video)->insertTimeRange({s(0), s(1)}, a, 1, s(0));
    // Track 1 alternates between two sizes from frame to frame, so that the two output frames that
    // show one source picture (60 over 30 a second) ask for it at different sizes; track 2 keeps its
    // own size.
    std::vector<DrawnPictureQuery> queries;
    std::mutex queried;
    compositor->drawn = [&](const DrawnPictureQuery& q) -> std::optional<DrawnPictureSize> {
        {
            std::lock_guard lock(queried);
            queries.push_back(q);
        }
        if (q.trackID != 1) return std::nullopt;
        const auto frame = static_cast<int>(std::lround(q.time.seconds() * 60));
        return frame % 2 == 0 ? DrawnPictureSize{16, 16} : DrawnPictureSize{20, 10};
    };
    VideoCompositionReader reader(composition, videoComposition(60), {1, 2});
    ASSERT_EQ(readAll(reader).size(), 60u);
    const auto seen = compositor->seenInTimeOrder();
    ASSERT_EQ(seen.size(), 60u);
    for (int k = 0; k < 60; ++k) {
        SCOPED_TRACE(k);
        const auto& sizes = compositor->sizesByTime.at(seen[k].time);
        EXPECT_EQ(sizes.at(1), k % 2 == 0 ? std::make_pair(16, 16) : std::make_pair(20, 10));
        EXPECT_EQ(sizes.at(2), std::make_pair(64, 36));
        // Cut to the middle and scaled, the picture still shows its own frame.
        EXPECT_EQ(seen[k].indices.at(1), k / 2);
        EXPECT_EQ(seen[k].indices.at(2), k / 2);
    }
    ASSERT_FALSE(queries.empty());
    for (const DrawnPictureQuery& q : queries) {
        EXPECT_EQ(std::make_pair(q.sourceWidth, q.sourceHeight), std::make_pair(64, 36));
        EXPECT_EQ(std::make_pair(q.renderWidth, q.renderHeight), std::make_pair(32, 18));
    }
}

TEST_F(VideoReaderTest, InstructionChoosesTheRequiredTracks) {
    Composition composition;
    composition.addMutableTrack(MediaType::Video)->insertTimeRange({s(0), s(1)}, a, 1, s(0));
    composition.addMutableTrack(MediaType::Video)->insertTimeRange({s(0), s(1)}, b, 1, s(0));
    auto instruction =
        std::make_shared<TestInstruction>(MediaTimeRange{s(0), s(0.5)}, std::vector<std::int32_t>{2});
    VideoCompositionReader reader(composition, videoComposition(10, {instruction}), {1, 2});
    readAll(reader);
    const auto seen = compositor->seenInTimeOrder();
    ASSERT_EQ(seen.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].hadInstruction, k < 5);
        EXPECT_EQ(seen[k].indices.count(1), k < 5 ? 0u : 1u);  // uncovered times read every track
        EXPECT_EQ(seen[k].indices.count(2), 1u);
    }
}

TEST_F(VideoReaderTest, FramesInFlightStayBoundedAndCompositingRunsInParallel) {
    Composition composition;
    CompositionTrack* track = composition.addMutableTrack(MediaType::Video);
    for (int i = 0; i < 5; ++i) track->insertTimeRange({s(0), s(2)}, a, 1, track->timeRange().end());
    compositor->waitForCompanion = true;
    VideoCompositionReaderOptions options;
    options.framesInFlight = 3;
    options.compositorThreads = 3;
    VideoCompositionReader reader(composition, videoComposition(30), {1}, options);
    ASSERT_TRUE(reader.startReading());
    EXPECT_EQ(reader.frameCount(), 300);
    int consumed = 0;
    while (auto frame = reader.copyNextFrame()) {
        ++consumed;
        EXPECT_LE(compositor->calls(), consumed + options.framesInFlight);
        EXPECT_EQ(fixture::frameIndexOfColour(frame->pixels->pixel(0, 0)), (consumed - 1) % 60);
    }
    EXPECT_EQ(consumed, 300);
    EXPECT_TRUE(compositor->overlapped);
}

TEST_F(VideoReaderTest, OutputBuffersAreReusedOnlyOnceTheConsumerLetsGo) {
    Composition composition;
    CompositionTrack* track = composition.addMutableTrack(MediaType::Video);
    for (int i = 0; i < 3; ++i) track->insertTimeRange({s(0), s(2)}, a, 1, track->timeRange().end());
    VideoCompositionReaderOptions options;
    options.framesInFlight = 3;
    VideoCompositionReader reader(composition, videoComposition(30), {1}, options);
    ASSERT_TRUE(reader.startReading());
    std::set<const PixelBuffer*> distinct;
    std::optional<VideoFrame> held;  // the consumer keeps the previous frame while the next comes
    int consumed = 0;
    while (auto frame = reader.copyNextFrame()) {
        SCOPED_TRACE(consumed);
        if (held) {
            EXPECT_NE(frame->pixels.get(), held->pixels.get());
            EXPECT_EQ(fixture::frameIndexOfColour(held->pixels->pixel(5, 5)), (consumed - 1) % 60);
        }
        EXPECT_EQ(fixture::frameIndexOfColour(frame->pixels->pixel(5, 5)), consumed % 60);
        distinct.insert(frame->pixels.get());
        held = std::move(frame);
        ++consumed;
    }
    EXPECT_EQ(consumed, 180);
    EXPECT_LE(distinct.size(), 2u * (options.framesInFlight + 2));  // not one per frame
}

TEST_F(VideoReaderTest, CompositorErrorFailsTheRead) {
    Composition composition;
    composition.addMutableTrack(MediaType::Video)->insertTimeRange({s(0), s(1)}, a, 1, s(0));
    compositor->failAt = MediaTime(5, 30);
    VideoCompositionReader reader(composition, videoComposition(30), {1});
    const auto frames = readAll(reader);
    EXPECT_LE(frames.size(), 5u);  // never a frame at or after the failed one
    EXPECT_EQ(reader.status(), ReaderStatus::Failed);
    ASSERT_TRUE(reader.error());
    EXPECT_EQ(reader.error()->description(), "Cannot allocate output buffer");
}

TEST_F(VideoReaderTest, CancellationStopsTheRead) {
    Composition composition;
    composition.addMutableTrack(MediaType::Video)->insertTimeRange({s(0), s(2)}, a, 1, s(0));
    VideoCompositionReader reader(composition, videoComposition(30), {1});
    ASSERT_TRUE(reader.startReading());
    ASSERT_TRUE(reader.copyNextFrame());
    reader.cancelReading();
    EXPECT_EQ(reader.status(), ReaderStatus::Cancelled);
    EXPECT_FALSE(reader.copyNextFrame());
    EXPECT_TRUE(compositor->cancelled);
    EXPECT_FALSE(reader.error());
}

TEST_F(VideoReaderTest, RefusesWhatCannotBeRead) {
    Composition composition;
    composition.addMutableTrack(MediaType::Video)->insertTimeRange({s(0), s(1)}, a, 1, s(0));
    const auto refused = [&](VideoComposition v, std::vector<std::int32_t> ids) {
        VideoCompositionReader reader(composition, std::move(v), std::move(ids));
        return !reader.startReading() && reader.status() == ReaderStatus::Failed && reader.error();
    };
    EXPECT_TRUE(refused(videoComposition(30), {7}));
    VideoComposition noRate = videoComposition(30);
    noRate.frameDuration = MediaTime::invalid();
    EXPECT_TRUE(refused(noRate, {1}));
    VideoComposition noSize = videoComposition(30);
    noSize.renderWidth = 0;
    EXPECT_TRUE(refused(noSize, {1}));
    VideoComposition noCompositor = videoComposition(30);
    noCompositor.compositor = nullptr;
    EXPECT_TRUE(refused(noCompositor, {1}));
}

TEST_F(VideoReaderTest, SourceFileDamagedAfterProbeFailsWithAnError) {
    fixture::TestFolder folder;
    fixture::MovieSpec spec;
    spec.frameCount = 20;
    fixture::writeMovie(folder.file("c.mov"), spec);
    const AssetRef c = Asset::open(folder.file("c.mov"));
    fixture::writeBytes(folder.file("c.mov"), {'n', 'o', 'p', 'e'});
    // Alone, and opened side by side with a good source for the same first frame.
    for (const bool withSecond : {false, true}) {
        Composition composition;
        composition.addMutableTrack(MediaType::Video)->insertTimeRange({s(0), s(0.5)}, c, 1, s(0));
        std::vector<std::int32_t> tracks{1};
        if (withSecond) {
            CompositionTrack* second = composition.addMutableTrack(MediaType::Video);
            second->insertTimeRange({s(0), s(0.5)}, a, 1, s(0));
            tracks.push_back(second->trackID());
        }
        VideoCompositionReader reader(composition, videoComposition(30), tracks);
        EXPECT_TRUE(readAll(reader).empty()) << withSecond;
        EXPECT_EQ(reader.status(), ReaderStatus::Failed);
        ASSERT_TRUE(reader.error());
        EXPECT_EQ(reader.error()->domain(), kMediaErrorDomain);
    }
}

}  // namespace
}  // namespace zelvo
