#include "editor/player/PreviewPlayer.h"

#include "platform/core/testing/LogCapture.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/media/tests/FixtureMedia.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace zelvo::editor {
namespace {

using namespace std::chrono_literals;

constexpr int kFps = 30;
constexpr int kWaitMs =
    10000;  // the decoding thread on a loaded machine; the wait ends as soon as it is there

// The index of the frame a picture shows, read from its middle.
int frameIndex(const Image& picture) {
    const PixelRect bounds = picture.pixelBounds();
    return fixture::frameIndexOfColour(picture.pixelAt(bounds.width / 2, bounds.height / 2));
}

int shownIndex(const PreviewPlayer& player) {
    const auto picture = player.latestPicture();
    return picture ? frameIndex(*picture) : -1;
}

// Waits on the event loop until the player shows the frame stamped `seconds`.
::testing::AssertionResult showsTime(PreviewPlayer& player, double seconds) {
    const long index = std::lround(seconds * kFps);
    if (QTest::qWaitFor(
            [&] { return std::abs(player.currentTime() - seconds) < 1e-6 && shownIndex(player) == index; },
            kWaitMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at " << player.currentTime() << " showing frame " << shownIndex(player) << ", not " << seconds;
}

class PreviewPlayerTest : public ::testing::Test {
protected:
    std::filesystem::path movie(const std::string& name, fixture::MovieSpec spec) {
        const auto path = folder_.file(name);
        fixture::writeMovie(path, spec);
        return path;
    }
    std::filesystem::path standardMovie() {
        fixture::MovieSpec spec;
        spec.frameCount = 60;
        spec.fps = kFps;
        spec.keyInterval = 10;
        spec.markCorner = true;
        return movie("movie.mov", spec);
    }

    fixture::TestFolder folder_;
    testing::ManualClock clock_{100};
};

TEST_F(PreviewPlayerTest, SeeksLandOnTheFrameAtTheTargetOrWithinTheTolerance) {
    PreviewPlayer player(standardMovie(), clock_);
    struct Case {
        double target;
        double tolerance;
    };
    // Forward within a group of pictures, back across key frames, a loose scrub, past the end.
    const Case cases[] = {{1.0, 0}, {1.25, 0}, {0.1, 0}, {0.5, 0.1}, {1.7, 0.15}, {1.52, 0}, {5.0, 0}};
    for (const Case& c : cases) {
        player.seek(c.target, c.tolerance);
        const double last = 59.0 / kFps;
        const double exact = std::min(std::floor(c.target * kFps + 1e-9) / kFps, last);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return player.latestPicture() &&
                       std::abs(player.currentTime() - exact) <= c.tolerance + 1e-6 &&
                       std::abs(std::round(player.currentTime() * kFps) - shownIndex(player)) < 0.5;
            },
            kWaitMs))
            << c.target << " ±" << c.tolerance << ": at " << player.currentTime();
        if (c.tolerance == 0) {
            EXPECT_EQ(shownIndex(player), std::lround(exact * kFps)) << c.target;
        }
    }
    // A picture on show within the tolerance of a new target serves as it is.
    player.seek(1.0, 0);
    ASSERT_TRUE(showsTime(player, 1.0));
    player.seek(1.08, 0.1);
    ASSERT_TRUE(showsTime(player, 1.0));
    EXPECT_EQ(shownIndex(player), 30);
    EXPECT_FALSE(player.isDamaged());
    EXPECT_FALSE(player.isMissing());
}

TEST_F(PreviewPlayerTest, ExactSeeksLandOnEveryFrameOfAMovieWithBidirectionalPictures) {
    // Pictures nothing refers to are passed over on the way to a target, never the target itself.
    fixture::MovieSpec spec;
    spec.frameCount = 60;
    spec.fps = kFps;
    spec.keyInterval = 30;
    spec.bFrames = 3;
    PreviewPlayer player(movie("bframes.mov", spec), clock_);
    for (int k = 0; k < 60; ++k) {
        const int index = (k * 37) % 60;  // every frame once, forwards and backwards
        player.seek((index + 0.5) / kFps, 0);
        ASSERT_TRUE(showsTime(player, double(index) / kFps)) << "frame " << index;
    }
}

// Paused seeks with a key frame every second: the key frame nearest the target answers it within
// its tolerance on either side; otherwise the first picture within it is decoded.
TEST_F(PreviewPlayerTest, APausedSeekFarFromItsKeyFrameTakesTheNearestKeyFrameWithinItsTolerance) {
    fixture::MovieSpec spec;
    spec.frameCount = 120;
    spec.fps = kFps;
    spec.keyInterval = 30;
    PreviewPlayer player(movie("keys.mov", spec), clock_);
    struct Case {
        double target;
        double tolerance;
        int shows;
    };
    const Case cases[] = {
        {1.9, 0.15, 60},   // the key frame at 2 s, 0.1 s after the target
        {1.3, 0.15, 35},   // 0.15 s to decode past the key frame at 1 s: the first picture within
        {2.5, 0, 75},      // exact
        {0.95, 0.1, 30},   // back: the key frame at 1 s
        {3.5, 0.15, 101},  // no key frame within: the first picture within
    };
    for (const Case& c : cases) {
        player.seek(c.target, c.tolerance);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::abs(player.currentTime() - double(c.shows) / kFps) < 1e-6 && shownIndex(player) == c.shows;
            },
            kWaitMs))
            << c.target << " ±" << c.tolerance << ": at " << player.currentTime() << " showing " << shownIndex(player);
    }
}

TEST_F(PreviewPlayerTest, TheNearestKeyFrameStandsInWhileAFarPictureDecodes) {
    fixture::MovieSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.frameCount = 330;
    spec.fps = kFps;
    spec.keyInterval = 300;  // key frames at 0 and 10 s
    PreviewPlayer player(movie("long.mov", spec), clock_);
    player.setDrawnSize({64, 36});
    std::vector<int> shown;
    QObject::connect(&player, &PreviewPlayer::pictureChanged, [&] {
        if (shown.empty() || shown.back() != shownIndex(player)) shown.push_back(shownIndex(player));
    });
    // A scrub: the second seek overtakes the first, which is left.
    player.seek(5.0, 0);
    player.seek(9.0, 0);
    // Until then the player says where it is going.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty() && shown.back() == 270; }, kWaitMs));
    EXPECT_EQ(shown.front(), 300);
    EXPECT_DOUBLE_EQ(player.currentTime(), 9.0);
}

// A scrub in steady steps has the next step's key frame decoded ahead; a new drawn size mid-scrub
// leaves no picture of the old size to come after one of the new, and the scrub ends exact.
TEST_F(PreviewPlayerTest, AScrubInStepsKeepsToTheDrawnSizeAndEndsOnItsExactPicture) {
    fixture::MovieSpec spec;
    spec.frameCount = 300;
    spec.fps = kFps;
    spec.keyInterval = 30;  // a key frame every second
    PreviewPlayer player(movie("steps.mov", spec), clock_);
    player.setDrawnSize({32, 18});
    std::vector<int> widths;
    QObject::connect(&player, &PreviewPlayer::pictureChanged,
                     [&] { widths.push_back(player.latestPicture()->pixelBounds().width); });
    player.seek(0, 0);
    ASSERT_TRUE(showsTime(player, 0));
    for (int i = 1; i <= 4; ++i) player.seek(i + 0.4, 0.15);
    player.setDrawnSize({20, 20});
    for (int i = 5; i <= 8; ++i) player.seek(i + 0.4, 0.15);
    player.seek(8.5, 0);
    clock_.advance(1s);  // the hand rests
    ASSERT_TRUE(showsTime(player, 8.5));
    EXPECT_EQ(player.latestPicture()->pixelBounds().width, 20);
    const auto firstNew = std::find(widths.begin(), widths.end(), 20);
    EXPECT_TRUE(std::all_of(firstNew, widths.end(), [](int w) { return w == 20; }));
}

// A scrub in motion at 30 seeks a second: where each step carries it to another key frame, only the
// key frames show while the hand moves, and the exact picture is decoded once no seek has come for
// a little longer than that; where the steps stay by one key frame, each is decoded at once.
TEST_F(PreviewPlayerTest, AFastScrubDecodesItsExactPictureOnlyOnceTheHandRests) {
    fixture::MovieSpec spec;
    spec.frameCount = 300;
    spec.fps = kFps;
    spec.keyInterval = 30;  // a key frame every second
    const auto path = movie("scrub.mov", spec);
    struct Case {
        const char* hand;
        std::vector<double> targets;
        bool exactWhileMoving;
    };
    const Case cases[] = {
        {"a key frame a step", {1.45, 2.45, 3.45, 4.45, 5.45}, false},
        {"a tenth of a second a step, by the key frame at 4 s", {3.6, 3.7, 3.8, 3.9}, true},
    };
    constexpr double kTolerance = 0.15;
    // The picture a seek to `target` answers with: the first one at most the tolerance before it.
    const auto exactIndex = [&](double target) {
        return int(std::ceil((target - kTolerance) * kFps - 1e-9));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hand);
        PreviewPlayer player(path, clock_);
        player.setDrawnSize({32, 18});
        std::vector<int> shown;
        QObject::connect(&player, &PreviewPlayer::pictureChanged,
                         [&] { shown.push_back(shownIndex(player)); });
        // The first two seeks come while the movie opens, so that the second overtakes the first;
        // each later one comes once the one before has a picture on show.
        for (std::size_t i = 0; i < c.targets.size(); ++i) {
            clock_.advance(33ms);
            player.seek(c.targets[i], kTolerance);
            if (i == 0) continue;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return std::abs(player.pictureTime() - c.targets[i]) <= 0.5 + 1e-6; }, kWaitMs))
                << "no picture near " << c.targets[i];
        }
        const int last = exactIndex(c.targets.back());
        if (c.exactWhileMoving) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return shownIndex(player) == last; }, kWaitMs));
            continue;
        }
        // Nothing but key frames while the hand moved.
        for (const int index : shown) EXPECT_EQ(index % 30, 0) << "frame " << index << " shown while moving";
        clock_.advance(50ms);  // no seek for a time and a half of the hand's pace
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownIndex(player) == last; }, kWaitMs))
            << "showing " << shownIndex(player) << ", not " << last;
    }
}

// While playing, the picture after the one on show is ready before its time, for a frame composed
// ahead; with a lead it goes on show that much early.
TEST_F(PreviewPlayerTest, PlayingHasTheNextPictureReadyAheadOfItsTime) {
    using namespace std::chrono_literals;
    PreviewPlayer player(standardMovie(), clock_);
    player.seek(0.5, 0.05);
    player.play();
    ASSERT_TRUE(showsTime(player, 0.5));
    const auto indexFor = [&](double seconds) {
        const auto picture = player.pictureFor(seconds);
        return picture.image ? frameIndex(*picture.image) : -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return indexFor(16.0 / kFps) == 16; }, kWaitMs));
    EXPECT_NEAR(player.pictureFor(16.0 / kFps).time, 16.0 / kFps, 1e-9);
    EXPECT_EQ(indexFor(15.9 / kFps), 15);
    EXPECT_EQ(shownIndex(player), 15);
    player.setLead(0.02);
    clock_.advance(15ms);  // 20 ms before the next picture's time
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIndex(player) == 16; }, kWaitMs));
    // Paused, the picture on show whatever the time.
    player.pause();
    EXPECT_EQ(indexFor(10), 16);
}

TEST_F(PreviewPlayerTest, ANewerSeekWinsOverOnesStillOnTheirWay) {
    PreviewPlayer player(standardMovie(), clock_);
    for (int i = 0; i < 20; ++i) player.seek(0.05 * i, 0);
    player.seek(1.5, 0);
    // While on its way, the player reports where it is going.
    EXPECT_DOUBLE_EQ(player.currentTime(), 1.5);
    clock_.advance(1s);  // the hand rests
    ASSERT_TRUE(showsTime(player, 1.5));
    EXPECT_EQ(shownIndex(player), 45);
}

TEST_F(PreviewPlayerTest, PicturesCoverTheDrawnSize) {
    PreviewPlayer player(standardMovie(), clock_);
    // Same proportions as the 64 x 36 movie: the white corner mark is there, scaled down.
    player.setDrawnSize({32, 18});
    player.seek(0.5, 0);
    ASSERT_TRUE(showsTime(player, 0.5));
    auto picture = player.latestPicture();
    EXPECT_EQ(picture->pixelBounds(), (PixelRect{0, 0, 32, 18}));
    EXPECT_EQ(picture->pixelAt(1, 1), 0xffffffffu);
    EXPECT_EQ(frameIndex(*picture), 15);
    // Square: the movie's sides are cut, mark and all; a paused player converts the same frame again.
    player.setDrawnSize({20, 20});
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.latestPicture()->pixelBounds().width == 20; }, kWaitMs));
    picture = player.latestPicture();
    EXPECT_EQ(picture->pixelBounds(), (PixelRect{0, 0, 20, 20}));
    EXPECT_NE(picture->pixelAt(1, 1), 0xffffffffu);
    EXPECT_EQ(frameIndex(*picture), 15);
    // No size: the movie's own.
    player.setDrawnSize({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.latestPicture()->pixelBounds().width == 64; }, kWaitMs));
    EXPECT_EQ(player.latestPicture()->pixelBounds(), (PixelRect{0, 0, 64, 36}));
}

TEST_F(PreviewPlayerTest, PlayingFollowsTheClockFromTheSeekAndStopsAtTheEnd) {
    PreviewPlayer player(standardMovie(), clock_);
    player.seek(0.5, 0.05);
    player.play();
    ASSERT_TRUE(showsTime(player, 0.5));  // the clock has not moved
    clock_.advance(1s);
    ASSERT_TRUE(showsTime(player, 1.5));
    EXPECT_EQ(shownIndex(player), 45);
    // Between two frames' times the earlier one shows: within one frame of the clock.
    clock_.advance(20ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIndex(player) == 45; }, kWaitMs));
    clock_.advance(20ms);
    ASSERT_TRUE(showsTime(player, 46.0 / kFps));
    // A seek while running runs on from its target.
    player.seek(0.2, 0.05);
    clock_.advance(100ms);
    ASSERT_TRUE(showsTime(player, 9.0 / kFps));
    // Paused, the picture stays; playing again goes on from it.
    player.pause();
    clock_.advance(500ms);
    player.play();
    clock_.advance(200ms);
    ASSERT_TRUE(showsTime(player, 15.0 / kFps));
    // At the end the last frame stays, and the movie is whole.
    clock_.advance(10s);
    ASSERT_TRUE(showsTime(player, 59.0 / kFps));
    EXPECT_EQ(shownIndex(player), 59);
    EXPECT_FALSE(player.isDamaged());
}

TEST_F(PreviewPlayerTest, AMovieCutShortKeepsItsLastGoodPictureAndLogsOnce) {
    fixture::MovieSpec spec;
    spec.frameCount = 120;
    spec.fps = kFps;
    spec.keyInterval = 10;
    spec.indexFirst = true;
    const auto path = movie("cut.mov", spec);
    // Cut in the middle of the pictures: the index still lists them all.
    auto bytes = fixture::readBytes(path);
    const std::string tag = "mdat";
    const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    ASSERT_NE(at, bytes.end());
    const auto pictures = static_cast<std::size_t>(at - bytes.begin()) + 4;
    bytes.resize(pictures + (bytes.size() - pictures) / 2);
    fixture::writeBytes(path, bytes);

    testing::LogCapture log;
    PreviewPlayer player(path, clock_);
    QSignalSpy status(&player, &PreviewPlayer::statusChanged);
    player.seek(0, 0);
    player.play();
    ASSERT_TRUE(showsTime(player, 0));
    // Played through a tenth of a second at a time, up to where the pictures stop.
    for (int step = 1; step <= 40 && !player.isDamaged(); ++step) {
        clock_.advance(100ms);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return player.isDamaged() || shownIndex(player) == 3 * step; }, kWaitMs))
            << "step " << step << " shows frame " << shownIndex(player);
    }
    ASSERT_TRUE(player.isDamaged());
    const int last = shownIndex(player);
    EXPECT_GT(last, 20);
    EXPECT_LT(last, 110);
    // A seek into the lost part finds nothing: the last good picture stays, and nothing more is logged.
    player.seek(3.5, 0);
    player.seek(0.1, 0);
    ASSERT_TRUE(showsTime(player, 3.0 / kFps));
    player.seek(3.6, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(player.currentTime() - 3.6) > 0.01; }, kWaitMs));
    EXPECT_TRUE(player.latestPicture() != nullptr);
    EXPECT_TRUE(player.isDamaged());
    EXPECT_FALSE(player.isMissing());
    EXPECT_EQ(status.count(), 1);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("[PreviewPlayer]", 0) == 0; }),
              1);
}

TEST_F(PreviewPlayerTest, AFileThatIsNotThereOrNotAMovieIsReported) {
    fixture::writeBytes(folder_.file("notes.mov"), std::vector<std::uint8_t>(4096, 'x'));
    std::filesystem::create_directory(folder_.file("folder.mov"));
    struct Case {
        std::string name;
        bool missing;
    };
    const Case cases[] = {{"absent.mov", true}, {"folder.mov", true}, {"notes.mov", false}};
    for (const Case& c : cases) {
        PreviewPlayer player(folder_.file(c.name), clock_);
        player.seek(0, 0);
        player.play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return player.isMissing() || player.isDamaged(); }, kWaitMs))
            << c.name;
        EXPECT_EQ(player.isMissing(), c.missing) << c.name;
        EXPECT_EQ(player.isDamaged(), !c.missing) << c.name;
        EXPECT_EQ(player.latestPicture(), nullptr) << c.name;
    }
}

}  // namespace
}  // namespace zelvo::editor
