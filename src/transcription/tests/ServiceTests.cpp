// The file transcription service and the live transcriber over a scripted speech model: the
// gating of short or silent files, permission, time-outs, partial results, request rotation and
// the delivery of live captions.

#include <gtest/gtest.h>

#include <fstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "platform/core/testing/ManualTimerSource.h"
#include "platform/media/tests/FixtureMedia.h"
#include "platform/speech/testing/FakeSpeechRecognizer.h"
#include "transcription/SpeechLiveTranscriber.h"
#include "transcription/SpeechTranscriptionService.h"
#include "transcription/TranscriptionError.h"
#include "transcription/TranscriptionLanguages.h"
#include "transcription/testing/SpeechBuffers.h"

namespace zelvo {
namespace {

using testing::FakeSpeechModel;
using testing::FakeSpeechModels;

template <class Task>
void drive(Task& task, const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    (void)task;
}

struct ServiceFixture {
    explicit ServiceFixture(int threads = 2, bool adapt = true) : owned(make(threads, adapt)), service(*owned) {}

    QTemporaryDir dir;
    std::shared_ptr<FakeSpeechModel> model = std::make_shared<FakeSpeechModel>();
    std::shared_ptr<FakeSpeechModels> models = std::make_shared<FakeSpeechModels>(model);
    testing::ManualClock clock;
    testing::ManualTimerSource timers{clock};
    std::unique_ptr<SpeechTranscriptionService> owned;
    SpeechTranscriptionService& service;

    std::unique_ptr<SpeechTranscriptionService> make(int threads, bool adapt) {
        return std::make_unique<SpeechTranscriptionService>(SpeechTranscriptionOptions{
            .models = models, .timers = &timers, .threads = threads, .adaptToSpeaker = adapt});
    }

    std::filesystem::path file(const std::string& name, const std::vector<SpeechWord>& words, double seconds) {
        const auto path = std::filesystem::path(dir.path().toStdString()) / name;
        fixture::writeWav(path, kSpeechSampleRate, 1, model->speak(words, seconds));
        return path;
    }

    // Runs transcribe to its end; the error's description, or none.
    std::optional<std::string> transcribe(const std::filesystem::path& path, std::string locale = "en-US",
                                          const std::function<void()>& whileRunning = {}) {
        std::optional<std::string> error;
        bool finished = false;
        auto run = [&]() -> QCoro::Task<void> {
            try {
                co_await service.transcribe(path, locale);
            } catch (const Error& e) {
                error = e.description();
            }
            finished = true;
        };
        auto task = run();
        bool poked = false;
        drive(task, [&] {
            if (!poked && whileRunning && service.isTranscribing()) {
                poked = true;
                whileRunning();
            }
            return finished;
        });
        return error;
    }
    void allow() {
        auto task = service.requestPermission();
        drive(task, [&] { return service.authorizationStatus() == TranscriptionService::AuthorizationStatus::authorized; });
    }
};

std::vector<std::string> texts(const std::vector<TranscriptionSegment>& segments) {
    std::vector<std::string> out;
    for (const auto& s : segments) out.push_back(s.text);
    return out;
}

TEST(TranscriptionService, ANewServiceIsNotAuthorizedUntilItAsks) {
    ServiceFixture f;
    const auto path = f.file("a.wav", {{"hello", 0.2, 0.3}}, 1);
    EXPECT_EQ(f.transcribe(path), "Speech recognition not authorized.");
    EXPECT_FALSE(f.service.isTranscribing());
    f.allow();
    EXPECT_EQ(f.transcribe(path), std::nullopt);
}

TEST(TranscriptionService, HearsTheFileIntoSegmentsWithProgressToTheEnd) {
    // Pauses of more than 0.5 s part the segments. The sound is cut into pieces: its last minute into
    // shorter ones than the rest, on two threads; on one thread all alike.
    const struct {
        double seconds;
        int threads;
    } cases[] = {{45, 2}, {150, 2}, {150, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s on " + std::to_string(c.threads));
        ServiceFixture f(c.threads);
        f.allow();
        std::vector<SpeechWord> words{{"one", 1, 0.3}, {"two", 1.5, 0.3}, {"three", 3, 0.3}, {"four", 40, 0.3}};
        std::vector<std::string> expected{"one two", "three", "four"};
        for (double at = 60; at < c.seconds; at += 7) {
            words.push_back({"w" + std::to_string(static_cast<int>(at)), at, 0.3});
            expected.push_back(words.back().text);
        }
        EXPECT_EQ(f.transcribe(f.file("talk.wav", words, c.seconds)), std::nullopt);
        ASSERT_EQ(texts(f.service.segments()), expected);
        for (std::size_t i = 2; i < expected.size(); ++i)
            EXPECT_NEAR(f.service.segments()[i].startTime, words[i + 1].start, 1e-3) << expected[i];
        EXPECT_DOUBLE_EQ(f.service.progress(), 1.0);
        EXPECT_FALSE(f.service.isTranscribing());
    }
}

TEST(TranscriptionService, RefusesSoundShorterThanHalfASecondAndFilesWithoutSound) {
    ServiceFixture f;
    f.allow();
    const std::string noAudio = "No audio found in the recording. Make sure a microphone was active during recording.";
    EXPECT_EQ(f.transcribe(f.file("short.wav", {}, 0.4)), noAudio);
    EXPECT_EQ(f.transcribe(f.file("half.wav", {}, 0.5)), std::nullopt);
    EXPECT_TRUE(f.service.segments().empty());
    const auto text = std::filesystem::path(f.dir.path().toStdString()) / "notes.wav";
    std::ofstream(text) << "not sound";
    EXPECT_TRUE(f.transcribe(text).has_value());
    EXPECT_FALSE(f.service.isTranscribing());
}

TEST(TranscriptionService, ALanguageWithoutAModelIsUnavailableNotHeardInEnglish) {
    ServiceFixture f;
    f.allow();
    const auto path = f.file("a.wav", {{"hola", 0.2, 0.3}}, 1);
    EXPECT_EQ(f.transcribe(path, "es-ES"), "Speech recognizer is unavailable.");
    EXPECT_EQ(f.models->loads, 0);
}

// Turns the event loop until a recognition waits at the model's hold: by then the sound has been
// read and the time-out set. Bounded, in case it never comes.
void waitForTheHold(const FakeSpeechModel& model) {
    QElapsedTimer waited;
    waited.start();
    while (model.waitingAtHold.load() == 0 && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

TEST(TranscriptionService, TimesOutAfterTwiceTheLengthOrThirtySeconds) {
    EXPECT_DOUBLE_EQ(SpeechTranscriptionService::timeoutFor(10), 30);
    EXPECT_DOUBLE_EQ(SpeechTranscriptionService::timeoutFor(100), 200);

    ServiceFixture f;
    f.allow();
    f.model->hold();
    const auto path = f.file("a.wav", {{"hello", 0.2, 0.3}}, 1);
    bool runningJustBefore = false;
    const auto error = f.transcribe(path, "en-US", [&] {
        waitForTheHold(*f.model);
        f.timers.advance(std::chrono::milliseconds(29900));
        runningJustBefore = f.service.isTranscribing();
        f.timers.advance(std::chrono::milliseconds(100));
    });
    f.model->release();
    EXPECT_TRUE(runningJustBefore);
    EXPECT_EQ(error, "Transcription timed out. Try a shorter recording or check your internet connection.");
    EXPECT_FALSE(f.service.isTranscribing());
}

TEST(TranscriptionService, AtTheTimeOutEndsWithTheWordsHeardSoFar) {
    // One thread, so the piece with "early" is heard before the one that never ends.
    struct Single : ServiceFixture {
        Single() : ServiceFixture(1) {}
    } f;
    f.allow();
    f.model->hold("late");
    const auto path = f.file("a.wav", {{"early", 1, 0.3}, {"late", 40, 0.3}}, 45);
    const auto error = f.transcribe(path, "en-US", [&] {
        waitForTheHold(*f.model);
        f.timers.advance(std::chrono::seconds(90));
    });
    f.model->release();
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(texts(f.service.segments()), (std::vector<std::string>{"early"}));
    EXPECT_DOUBLE_EQ(f.service.progress(), 1.0);
}

TEST(TranscriptionService, AFailureAfterWordsWereHeardEndsWithThoseWords) {
    // One thread, so the piece with "early" is heard first.
    struct Single : ServiceFixture {
        Single() : ServiceFixture(1) {}
    } f;
    f.allow();
    f.model->failWith(Error("Zelvo.SpeechError", 3, "Speech recognition failed (decode)."), "late");
    const auto path = f.file("a.wav", {{"early", 1, 0.3}, {"late", 40, 0.3}}, 45);
    EXPECT_EQ(f.transcribe(path), std::nullopt);
    EXPECT_EQ(texts(f.service.segments()), (std::vector<std::string>{"early"}));
    EXPECT_DOUBLE_EQ(f.service.progress(), 1.0);

    f.model->failWith(Error("Zelvo.SpeechError", 3, "Speech recognition failed (decode)."), "early");
    EXPECT_EQ(f.transcribe(path), "Speech recognition failed (decode).");
    EXPECT_TRUE(f.service.segments().empty());
}

TEST(TranscriptionService, HearsTheFileAgainAdaptedToTheSpeakerWhereTheModelAdapts) {
    // The second hearing's words at their times; the first's where adaptation fails, is off or the
    // model cannot adapt. The adaptation gets the first hearing's words timed from their own piece.
    const struct {
        const char* name;
        bool adapts, fails, wanted;
        std::vector<std::string> expected;
    } cases[] = {
        {"adapted", true, false, true, {"one+ two+", "three+"}},
        {"adaptation fails", true, true, true, {"one two", "three"}},
        {"adaptation off", true, false, false, {"one two", "three"}},
        {"the model does not adapt", false, false, true, {"one two", "three"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceFixture f(2, c.wanted);
        if (c.adapts) f.model->adaptedSuffix = "+";
        f.model->adaptationFails = c.fails;
        f.allow();
        const auto path = f.file("talk.wav", {{"one", 1, 0.3}, {"two", 1.5, 0.3}, {"three", 40, 0.3}}, 45);
        EXPECT_EQ(f.transcribe(path), std::nullopt);
        ASSERT_EQ(texts(f.service.segments()), c.expected);
        EXPECT_NEAR(f.service.segments()[0].words[1].startTime, 1.5, 1e-3);
        EXPECT_NEAR(f.service.segments()[1].startTime, 40, 1e-3);
        EXPECT_DOUBLE_EQ(f.service.progress(), 1.0);

        std::vector<std::string> given;
        for (const auto& utterance : f.model->adaptedOn) given.insert(given.end(), utterance.begin(), utterance.end());
        if (!c.adapts || !c.wanted) {
            EXPECT_TRUE(given.empty());
            continue;
        }
        ASSERT_EQ(given.size(), 3u);
        EXPECT_TRUE(given[2].starts_with("three@")) << given[2];
        // The last minute is heard in pieces of at most 10 s, so "three" is early in its own.
        EXPECT_LT(std::stod(given[2].substr(6)), 10) << given[2];
    }
}

// A long recording's speaker is learnt from its first three minutes: the rest is heard once, by
// the adapted model, or by the first when adaptation is not to be had.
TEST(TranscriptionService, ALongRecordingAdaptsToItsFirstMinutesAndHearsTheRestOnce) {
    std::vector<SpeechWord> spoken;
    for (int i = 0; i < 40; ++i) spoken.push_back({"w" + std::to_string(i), 5 + 10.0 * i, 0.3});
    const auto words = [](const std::vector<TranscriptionSegment>& segments) {
        std::vector<std::string> out;
        for (const auto& segment : segments)
            for (const auto& word : segment.words) out.push_back(word.word);
        return out;
    };
    std::int64_t heardByTheFirst[2] = {};
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "adaptation fails" : "adapted");
        ServiceFixture f;
        f.model->adaptedSuffix = "+";
        f.model->adaptationFails = fails;
        f.allow();
        EXPECT_EQ(f.transcribe(f.file("lecture.wav", spoken, 400)), std::nullopt);
        std::vector<std::string> expected;
        for (const auto& word : spoken) expected.push_back(word.text + (fails ? "" : "+"));
        EXPECT_EQ(words(f.service.segments()), expected);
        EXPECT_DOUBLE_EQ(f.service.progress(), 1.0);

        std::vector<std::string> given;
        for (const auto& utterance : f.model->adaptedOn)
            for (const auto& word : utterance) given.push_back(word.substr(0, word.find('@')));
        // Three minutes of speech or a little more, to end on a whole piece: the first words, in order.
        ASSERT_GE(given.size(), 18u);
        EXPECT_LT(given.size(), 32u);
        for (std::size_t i = 0; i < given.size(); ++i) EXPECT_EQ(given[i], spoken[i].text);
        heardByTheFirst[fails] = f.model->samplesHeard;
    }
    // The first model hears the sample alone when it adapts, and all of the sound once when not.
    EXPECT_LT(heardByTheFirst[0], heardByTheFirst[1] * 8 / 10);
}

TEST(TranscriptionService, OffersTheTenLanguagesInOrder) {
    const auto languages = supportedLanguages();
    ASSERT_EQ(languages.size(), 10u);
    EXPECT_EQ(languages[0].code, "en-US");
    EXPECT_EQ(languages[7].name, "Japanese");
    EXPECT_EQ(languages[7].code, "ja-JP");
    EXPECT_EQ(languages[8].name, "Chinese (Simplified)");
}

// ---- live ---------------------------------------------------------------------------------------

using testing::speechBuffer;

struct LiveFixture {
    std::shared_ptr<FakeSpeechModel> model = std::make_shared<FakeSpeechModel>();
    std::shared_ptr<FakeSpeechModels> models = std::make_shared<FakeSpeechModels>(model);
    testing::ManualClock clock;
    testing::ManualTimerSource timers{clock};

    std::shared_ptr<SpeechLiveTranscriber> make() {
        return SpeechLiveTranscriber::create({.models = models, .timers = &timers}, "en_US");
    }
    void feed(SpeechLiveTranscriber& live, const std::vector<std::int16_t>& sound) {
        for (const AudioBuffer& b : testing::speechBuffers(sound)) live.append(b);
    }
    std::vector<TranscriptionSegment> finish(SpeechLiveTranscriber& live, double timeout,
                                             const std::function<void()>& waiting = {}) {
        std::optional<std::vector<TranscriptionSegment>> result;
        auto run = [&]() -> QCoro::Task<void> { result = co_await live.finish(timeout); };
        auto task = run();
        if (waiting) waiting();
        while (!result) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return *result;
    }
};

TEST(LiveTranscriber, TwoMinutesOfSpeechAreHeardInThreeRequestsWithTheirOffsets) {
    LiveFixture f;
    auto live = f.make();
    ASSERT_TRUE(live);
    live->start();
    std::vector<SpeechWord> words;
    for (int i = 0; i < 40; ++i) words.push_back({"w" + std::to_string(i), i * 3.0 + 0.2, 0.4});
    words.push_back({"late", 53.2, 0.4});  // 3.2 s into the second request
    f.feed(*live, f.model->speak(words, 120));
    const auto segments = f.finish(*live, 8);
    EXPECT_EQ(live->rotations(), 2);
    ASSERT_EQ(segments.size(), 41u);
    for (std::size_t i = 1; i < segments.size(); ++i) EXPECT_GE(segments[i].startTime, segments[i - 1].startTime);
    const auto late = std::find_if(segments.begin(), segments.end(), [](const auto& s) { return s.text == "late"; });
    ASSERT_NE(late, segments.end());
    EXPECT_NEAR(late->startTime, 53.2, 1e-3);
    EXPECT_NEAR(segments.back().startTime, 117.2, 1e-3);
}

TEST(LiveTranscriber, DropsBuffersBeforeStartAndAfterFinish) {
    LiveFixture f;
    auto live = f.make();
    const auto early = f.model->speak({{"early", 0.1, 0.3}}, 1);
    f.feed(*live, early);
    live->start();
    f.feed(*live, f.model->speak({{"kept", 0.1, 0.3}}, 1));
    const auto segments = f.finish(*live, 8);
    EXPECT_EQ(texts(segments), (std::vector<std::string>{"kept"}));
    EXPECT_NEAR(segments[0].startTime, 0.1, 1e-3);
    f.feed(*live, early);
    EXPECT_TRUE(f.finish(*live, 8).empty());
}

TEST(LiveTranscriber, FinishWithoutSoundReturnsNothingAtOnce) {
    LiveFixture f;
    auto live = f.make();
    live->start();
    EXPECT_TRUE(f.finish(*live, 8).empty());
    EXPECT_EQ(live->rotations(), 0);
}

TEST(LiveTranscriber, AtTheTimeOutReturnsWhatWasHeardSoFar) {
    LiveFixture f;
    auto live = f.make();
    live->start();
    const auto first = f.model->speak({{"first", 0.1, 0.3}}, 1);
    const auto stuck = f.model->speak({{"stuck", 0.1, 0.3}}, 1);
    f.model->hold("stuck");
    f.feed(*live, first);
    f.feed(*live, stuck);
    const auto segments = f.finish(*live, 8, [&] {
        // Wait until "first" is heard and the queue is held at "stuck" (a worker's progress, not a clock).
        QElapsedTimer waited;
        waited.start();
        while (f.model->waitingAtHold.load() == 0 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        f.timers.advance(std::chrono::seconds(8));
    });
    f.model->release();
    EXPECT_EQ(texts(segments), (std::vector<std::string>{"first"}));
}

TEST(LiveTranscriber, CountsABufferByItsDurationElseItsFrames) {
    const std::vector<std::int16_t> samples(480);
    auto b = speechBuffer(samples);
    b.format.sampleRate = 48000;
    EXPECT_DOUBLE_EQ(SpeechLiveTranscriber::bufferSeconds(b), 0.01);
    EXPECT_DOUBLE_EQ(SpeechLiveTranscriber::bufferSeconds(speechBuffer(samples, 0.02)), 0.02);
    b.format.sampleRate = 0;
    EXPECT_DOUBLE_EQ(SpeechLiveTranscriber::bufferSeconds(b), 0);
}

TEST(LiveTranscriber, IsNotMadeForALanguageWithoutAModel) {
    LiveFixture f;
    EXPECT_FALSE(SpeechLiveTranscriber::create({.models = f.models, .timers = &f.timers}, "ko_KR"));
}

}  // namespace
}  // namespace zelvo
