// Filler detection, smoothed cuts, ripple cuts and silence removal, as tables over model values and
// as user actions on an editor state.

#include <gtest/gtest.h>

#include <random>

#include <QCoreApplication>

#include "state/EditorState.h"
#include "state/TranscriptActions.h"
#include "state/testing/AppFixture.h"
#include "transcription/FillerWordRemover.h"
#include "transcription/RippleCut.h"
#include "transcription/SilenceRemoval.h"
#include "transcription/TranscriptEditing.h"
#include "transcription/testing/Transcripts.h"

namespace zelvo {
namespace {

using Word = TranscriptionSegment::WordTiming;

using testing::segment;
using testing::word;

std::set<std::string> deletedTexts(const std::vector<TranscriptionSegment>& segments, double aggressiveness) {
    const auto ids = FillerWordRemover::wordsToDelete(segments, aggressiveness);
    std::set<std::string> out;
    for (const auto& s : segments)
        for (const auto& w : s.words)
            if (ids.contains(w.id)) out.insert(w.word);
    return out;
}

// ---- filler words ------------------------------------------------------------------------------

TEST(FillerWords, AreFoundByAggressivenessWithPhrasesFirst) {
    struct Case {
        std::vector<std::vector<std::string>> segments;
        double aggressiveness;
        std::set<std::string> deleted;
    };
    const std::vector<Case> cases{
        {{{"Um,", "so,", "like"}}, 0.5, {"Um,", "like"}},
        {{{"Um,", "so,", "like"}}, 0.7, {"Um,", "so,", "like"}},
        {{{"you", "know", "it"}}, 0.5, {"you", "know"}},
        {{{"you", "know", "it"}}, 0.4, {}},
        {{{"I"}, {"mean", "it"}}, 0.5, {"I", "mean"}},  // across two segments
        {{{"kind", "of", "nice"}}, 0.5, {}},
        {{{"kind", "of", "nice"}}, 0.6, {"kind", "of"}},
        {{{"UM", "you're", "(uh)"}}, 0.1, {"UM", "(uh)"}},
        {{{"fine", "really"}}, 0.8, {"really"}},  // a trailing word alone
        {{}, 1.0, {}},
    };
    for (const auto& c : cases) {
        std::vector<TranscriptionSegment> segments;
        double t = 0;
        for (const auto& texts : c.segments) {
            std::vector<Word> words;
            for (const auto& text : texts) {
                words.push_back(word(text, t, 0.2));
                t += 0.3;
            }
            segments.push_back(segment(words));
        }
        EXPECT_EQ(deletedTexts(segments, c.aggressiveness), c.deleted) << c.aggressiveness;
    }
}

TEST(FillerWords, LevelNamesFollowTheSliderBands) {
    const std::vector<std::pair<double, std::string_view>> cases{
        {0, "Low"}, {0.29, "Low"}, {0.3, "Medium"}, {0.5, "Medium"}, {0.6, "High"}, {0.84, "High"}, {0.85, "Maximum"}};
    for (const auto& [value, name] : cases) EXPECT_EQ(FillerWordRemover::levelName(value), name) << value;
}

// ---- smoothed cut ranges -----------------------------------------------------------------------

struct RangeCase {
    const char* name;
    std::vector<Word> words;        // in time order
    std::vector<std::size_t> drop;  // indexes of the deleted words
    std::vector<TimeCut> expected;
};

TEST(SmoothedCuts, KeepAGuardFromKeptWordsAndJoinNearRanges) {
    const std::vector<RangeCase> cases{
        {"lead-in and tail", {word("a", 0, 0.5), word("um", 1, 0.3), word("b", 2, 0.5)}, {1}, {{0.95, 0.43}}},
        {"word at zero", {word("um", 0, 0.3), word("b", 1, 0.5)}, {0}, {{0, 0.38}}},
        {"squeezed", {word("a", 0, 0.98), word("um", 1, 0.3), word("b", 1.32, 0.5)}, {1}, {{1, 0.3}}},
        {"zero length squeezed", {word("a", 0, 0.99), word("um", 1, 0), word("b", 1.01, 0.5)}, {1}, {}},
        {"two close words merge", {word("a", 0, 0.5), word("um", 1, 0.2), word("uh", 1.3, 0.2), word("b", 3, 0.5)},
         {1, 2}, {{0.95, 0.63}}},
        {"a kept word between", {word("um", 1, 0.2), word("b", 1.3, 0.5), word("uh", 1.9, 0.2)}, {0, 2},
         {{0.95, 0.31}, {1.85, 0.33}}},
        {"nothing deleted", {word("a", 0, 0.5)}, {}, {}},
    };
    for (const auto& c : cases) {
        std::set<Uuid> ids;
        for (auto i : c.drop) ids.insert(c.words[i].id);
        ids.insert(Uuid::random());  // unknown ids change nothing
        if (c.drop.empty()) ids.clear();
        const auto cuts = FillerWordRemover::smoothedCutRanges(ids, {segment(c.words)});
        ASSERT_EQ(cuts.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            EXPECT_NEAR(cuts[i].start, c.expected[i].start, 1e-9) << c.name;
            EXPECT_NEAR(cuts[i].duration, c.expected[i].duration, 1e-9) << c.name;
        }
    }
}

TEST(SmoothedCuts, OnRandomTranscriptsAreSortedApartAndClearOfKeptWords) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> gap(0, 0.3), length(0.01, 0.6);
    for (int round = 0; round < 200; ++round) {
        std::vector<Word> words;
        double t = gap(random);
        for (int i = 0; i < 30; ++i) {
            words.push_back(word("w", t, length(random)));
            t += words.back().duration + gap(random);
        }
        std::set<Uuid> ids;
        for (const auto& w : words)
            if (random() % 3 == 0) ids.insert(w.id);
        const auto cuts = FillerWordRemover::smoothedCutRanges(ids, {segment(words)});
        for (std::size_t i = 1; i < cuts.size(); ++i) EXPECT_GT(cuts[i].start, cuts[i - 1].end() + 0.08);
        for (const auto& cut : cuts)
            for (const auto& w : words) {
                if (ids.contains(w.id)) continue;
                // A cut reaches a kept word only where a deleted word itself comes closer.
                const bool overlaps = cut.start < w.startTime + w.duration && cut.end() > w.startTime;
                EXPECT_FALSE(overlaps) << round;
            }
    }
}

// ---- ripple cuts over model values -------------------------------------------------------------

Clip clip(double start, double duration, double trimIn = 0, double speed = 1) {
    Clip c;
    c.startTime = start;
    c.duration = duration;
    c.trimIn = trimIn;
    c.speed = speed;
    c.trimOut = 99;
    return c;
}

TEST(RippleCut, ClipsAreKeptMovedTrimmedSplitOrDropped) {
    struct Case {
        const char* name;
        Clip before;
        TimeCut cut;
        std::vector<std::tuple<double, double, double>> after;  // start, duration, trimIn
        bool firstKeepsID = true;
    };
    const std::vector<Case> cases{
        {"ends at the cut", clip(0, 2), {2, 1}, {{0, 2, 0}}},
        {"starts at the cut's end", clip(3, 2), {2, 1}, {{2, 2, 0}}},
        {"inside at speed 1", clip(0, 10, 1), {2, 3}, {{0, 2, 1}, {2, 5, 6}}},
        {"inside at speed 2", clip(0, 10, 1, 2), {2, 3}, {{0, 2, 1}, {2, 5, 11}}},
        {"tail", clip(0, 4), {3, 2}, {{0, 3, 0}}},
        {"head", clip(2, 4, 1), {1, 2}, {{1, 3, 2}}},
        {"exactly covered", clip(2, 1), {2, 1}, {}},
        {"covered", clip(2, 1), {1, 3}, {}},
    };
    for (const auto& c : cases) {
        const auto out = rippleClips({c.before}, TimeCuts({c.cut}));
        ASSERT_EQ(out.size(), c.after.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto [start, duration, trimIn] = c.after[i];
            EXPECT_NEAR(out[i].startTime, start, 1e-9) << c.name;
            EXPECT_NEAR(out[i].duration, duration, 1e-9) << c.name;
            EXPECT_NEAR(out[i].trimIn, trimIn, 1e-9) << c.name;
            EXPECT_EQ(out[i].trimOut, 99) << c.name;
            EXPECT_EQ(out[i].id == c.before.id, i == 0) << c.name;
        }
    }
}

TEST(RippleCut, EventsAtTheCutsStartGoAndThoseAtItsEndMoveToIt) {
    RippleContent content;
    for (double t : {0.5, 1.0, 1.5, 2.0, 2.5}) {
        CursorEvent e;
        e.timestamp = t;
        content.cursorEvents.push_back(e);
        KeyEvent k;
        k.timestamp = t;
        content.keyEvents.push_back(k);
    }
    rippleCut(content, TimeCuts({{1.0, 1.0}}));
    std::vector<double> cursor, keys;
    for (const auto& e : content.cursorEvents) cursor.push_back(e.timestamp);
    for (const auto& e : content.keyEvents) keys.push_back(e.timestamp);
    EXPECT_EQ(cursor, (std::vector<double>{0.5, 1.0, 1.5}));
    EXPECT_EQ(keys, cursor);
}

TEST(RippleCut, TouchGesturesThatBeganBeforeACutKeepTheirLength) {
    struct Case {
        double start, duration;
        std::optional<double> after;
    };
    const std::vector<Case> cases{
        {0.9, 2, 0.9},        // reaches over the cut, unchanged
        {1.0, 0.5, {}},       // begins at the cut: goes
        {1.0, 0, 1.0},        // no length at the cut's start: stays
        {1.5, 0, {}},         // inside: goes
        {2.0, 0.3, 1.0},      // at the end: moves
    };
    for (const auto& c : cases) {
        RippleContent content;
        TouchGesture g;
        g.startTime = c.start;
        g.duration = c.duration;
        content.touchGestures.push_back(g);
        rippleCut(content, TimeCuts({{1.0, 1.0}}));
        if (!c.after) {
            EXPECT_TRUE(content.touchGestures.empty()) << c.start;
        } else {
            ASSERT_EQ(content.touchGestures.size(), 1u) << c.start;
            EXPECT_DOUBLE_EQ(content.touchGestures[0].startTime, *c.after) << c.start;
            EXPECT_DOUBLE_EQ(content.touchGestures[0].duration, c.duration);
        }
    }
}

TEST(RippleCut, CaptionsShrinkOrMoveAndWhatRemainsStaysUnderItsSpeech) {
    struct Case {
        const char* name;
        double start, duration;
        double afterStart, afterDuration;
    };
    const std::vector<Case> cases{
        {"before", 0, 0.5, 0, 0.5},
        {"after", 3, 1, 2, 1},
        {"over the cut", 0.5, 2, 0.5, 1},
        {"fully inside", 1.2, 0.5, 1, 0},
        // Begins inside: keeps its length after the cut, starting where the cut closed.
        {"begins inside", 1.5, 1.5, 1, 1},
    };
    for (const auto& c : cases) {
        auto s = segment({word("a", c.start, c.duration)});
        const auto out = rippleSegments({s}, TimeCuts({{1, 1}}));
        EXPECT_NEAR(out[0].startTime, c.afterStart, 1e-9) << c.name;
        EXPECT_NEAR(out[0].duration, c.afterDuration, 1e-9) << c.name;
        EXPECT_GE(out[0].words[0].startTime, out[0].startTime - 1e-9) << c.name;
    }
}

TEST(RippleCut, ManyCutsAtOnceEqualCuttingThemOneByOneFromTheLast) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(0, 60), length(0.01, 2);
    for (int round = 0; round < 50; ++round) {
        RippleContent content;
        Track track;
        double t = 0;
        for (int i = 0; i < 6; ++i) {
            track.clips.push_back(clip(t, 10, i, 1 + i % 2));
            t += 10;
        }
        content.tracks.push_back(track);
        for (int i = 0; i < 200; ++i) {
            CursorEvent e;
            e.timestamp = i * 0.3;
            content.cursorEvents.push_back(e);
        }
        std::vector<TimeCut> cuts;
        for (int i = 0; i < 8; ++i) cuts.push_back({at(random), length(random)});
        const TimeCuts joined(cuts);

        RippleContent once = content;
        rippleCut(once, joined);
        RippleContent stepwise = content;
        auto list = joined.cuts();
        std::reverse(list.begin(), list.end());
        for (const auto& cut : list) rippleCut(stepwise, TimeCuts({cut}));

        ASSERT_EQ(once.tracks[0].clips.size(), stepwise.tracks[0].clips.size());
        for (std::size_t i = 0; i < once.tracks[0].clips.size(); ++i) {
            EXPECT_NEAR(once.tracks[0].clips[i].startTime, stepwise.tracks[0].clips[i].startTime, 1e-9);
            EXPECT_NEAR(once.tracks[0].clips[i].duration, stepwise.tracks[0].clips[i].duration, 1e-9);
            EXPECT_NEAR(once.tracks[0].clips[i].trimIn, stepwise.tracks[0].clips[i].trimIn, 1e-9);
        }
        ASSERT_EQ(once.cursorEvents.size(), stepwise.cursorEvents.size());
        for (std::size_t i = 0; i < once.cursorEvents.size(); ++i)
            EXPECT_NEAR(once.cursorEvents[i].timestamp, stepwise.cursorEvents[i].timestamp, 1e-9);
    }
}

// ---- user actions on the editor ----------------------------------------------------------------

// An editor state over the fixture's audio processing alone, on the real clock and timers.
struct EditorFixture : testing::AppFixture {
    std::unique_ptr<EditorState> editor;

    EditorFixture() : testing::AppFixture({.makeApp = false}) {
        EditorServices services;
        services.audioProcessing = &processing;
        editor = std::make_unique<EditorState>(preferences(), services);
        Track screen;
        screen.type = Track::TrackType::screenVideo;
        screen.clips = {clip(0, 10)};
        Track voice;
        voice.type = Track::TrackType::voiceAudio;
        voice.sourceURL = "/recordings/mic.wav";
        voice.clips = {clip(0, 10)};
        editor->timeline().setTracks({screen, voice});
        editor->timeline().setDuration(10);
        editor->timeline().setOutPoint(10);
        std::vector<CursorEvent> events;
        for (int i = 0; i < 100; ++i) {
            CursorEvent e;
            e.timestamp = i * 0.1;
            events.push_back(e);
        }
        editor->timeline().setCursorEvents(std::move(events));
        editor->setTranscriptionSegments({
            segment({word("Hello", 0.5, 0.4), word("um", 1.0, 0.3), word("world", 1.5, 0.4)}),
            segment({word("uh", 5.0, 0.3)}),
            segment({word("bye", 8.0, 0.5)}),
        });
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& s : editor->transcriptionSegments()) out.push_back(s.text);
        return out;
    }
    double screenLength() const {
        double length = 0;
        for (const auto& clip : editor->timeline().tracks()[0].clips) length += clip.duration;
        return length;
    }
};

TEST(TranscriptActions, FillerRemovalIsOneUndoStepWithOneNoticePerList) {
    EditorFixture f;
    int captionNotices = 0, timelineNotices = 0;
    QObject::connect(f.editor.get(), &EditorState::transcriptionSegmentsChanged, [&] { ++captionNotices; });
    const auto observer = f.editor->timeline().addObserver([&](Timeline::Property p) {
        if (p == Timeline::Property::cursorEvents) ++timelineNotices;
    });
    const auto revision = f.editor->timeline().cursorEventsRevision();
    removeFillerWords(*f.editor, 0.5);
    f.editor->timeline().removeObserver(observer);

    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Hello world", "bye"}));
    EXPECT_EQ(captionNotices, 1);
    EXPECT_EQ(timelineNotices, 1);
    EXPECT_EQ(f.editor->timeline().cursorEventsRevision(), revision + 1);
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    // "um" took 0.43 s with its edges, "uh" 0.43 s.
    EXPECT_NEAR(f.editor->timeline().duration(), 10 - 0.43 - 0.43, 1e-9);
    EXPECT_NEAR(f.editor->transcriptionSegments()[1].startTime, 8 - 0.86, 1e-9);

    f.editor->undo();
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Hello um world", "uh", "bye"}));
    EXPECT_DOUBLE_EQ(f.screenLength(), 10);
    EXPECT_EQ(f.editor->timeline().cursorEvents().size(), 100u);
}

TEST(TranscriptActions, FillerRemovalTakesItsUndoStepEvenWhenNothingIsFound) {
    EditorFixture f;
    f.editor->setTranscriptionSegments({segment({word("plain", 0, 1)})});
    removeFillerWords(*f.editor, 1.0);
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    EXPECT_DOUBLE_EQ(f.screenLength(), 10);
}

TEST(TranscriptActions, DeletingWordsCutsTheLaterRangeWhereItWasFound) {
    EditorFixture f;
    const auto& segments = f.editor->transcriptionSegments();
    const Uuid hello = segments[0].words[0].id, bye = segments[2].words[0].id;
    deleteWordsByID(*f.editor, {hello, bye});
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"um world", "uh"}));
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    // "Hello" 0.45..0.96, "bye" 7.95..8.5 (no word after it: the tail runs 0.08 past).
    EXPECT_NEAR(f.screenLength(), 10 - 0.51 - 0.63, 1e-9);
    deleteWordsByID(*f.editor, {});
    EXPECT_EQ(f.editor->undoDepth(), 1u);
}

TEST(TranscriptActions, CuttingEverythingLeavesATenthOfASecondAndPullsThePlayheadBack) {
    EditorFixture f;
    f.editor->setPlayhead(9);
    cutTimeRange(*f.editor, 0, 10);
    EXPECT_DOUBLE_EQ(f.editor->timeline().duration(), 0.1);
    EXPECT_DOUBLE_EQ(f.editor->timeline().outPoint(), 0.1);
    EXPECT_DOUBLE_EQ(f.editor->playhead(), 0.1);
    EXPECT_EQ(f.editor->undoDepth(), 0u);
}

TEST(TranscriptActions, EditingAWordRewritesItsSegmentWithoutAnUndoStep) {
    EditorFixture f;
    const Uuid um = f.editor->transcriptionSegments()[0].words[1].id;
    EXPECT_TRUE(editWordText(*f.editor, um, "new"));
    EXPECT_EQ(f.texts()[0], "Hello new world");
    EXPECT_EQ(f.editor->transcriptionSegments()[0].words[1].startTime, 1.0);
    EXPECT_FALSE(editWordText(*f.editor, Uuid::random(), "x"));
    EXPECT_EQ(f.editor->undoDepth(), 0u);
}

// ---- silence -----------------------------------------------------------------------------------

std::vector<VoiceActivityWindow> windows(const std::string& pattern) {
    // One character per 20 ms window: 'v' voice, '.' quiet.
    std::vector<VoiceActivityWindow> out;
    for (std::size_t i = 0; i < pattern.size(); ++i) out.push_back({static_cast<double>(i) * 0.02, pattern[i] == 'v'});
    return out;
}

TEST(Silence, PausesOfAtLeastFourTenthsBecomeCutsWithMargins) {
    struct Case {
        const char* name;
        std::string pattern;
        std::vector<TimeCut> gaps;
    };
    const std::string pause25(25, '.'), pause19(19, '.'), voice(10, 'v');
    const std::vector<Case> cases{
        {"half a second", voice + pause25 + voice, {{0.25, 0.4}}},
        {"0.38 s", voice + pause19 + voice, {}},
        {"starts quiet", pause25 + voice, {{0.05, 0.4}}},
        // Ends quiet: the run ends at its last window's start.
        {"ends quiet", voice + pause25, {{0.25, 0.38}}},
        {"all voice", voice, {}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        const auto gaps = silenceGaps(windows(c.pattern));
        ASSERT_EQ(gaps.size(), c.gaps.size()) << c.name;
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            EXPECT_NEAR(gaps[i].start, c.gaps[i].start, 1e-9) << c.name;
            EXPECT_NEAR(gaps[i].duration, c.gaps[i].duration, 1e-9) << c.name;
        }
    }
}

TEST(Silence, GapsFollowTheVoiceClipsOntoTheTimeline) {
    Track voice;
    voice.clips = {clip(0, 2, 0), clip(2, 2, 5, 2)};  // the second plays file 5..9 at double speed
    const auto gaps = gapsOnTimeline({{1, 0.5}, {4, 0.5}, {6, 1}, {9.5, 1}}, voice);
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_DOUBLE_EQ(gaps[0].start, 1);
    EXPECT_DOUBLE_EQ(gaps[0].duration, 0.5);
    EXPECT_DOUBLE_EQ(gaps[1].start, 2.5);
    EXPECT_DOUBLE_EQ(gaps[1].duration, 0.5);
}

template <class T>
T await(QCoro::Task<T> task) {
    std::optional<T> result;
    auto wrapper = [&]() -> QCoro::Task<void> { result = co_await std::move(task); };
    auto running = wrapper();
    while (!result) QCoreApplication::processEvents();
    return *result;
}

TEST(Silence, ThreePausesAreOneUndoStep) {
    EditorFixture f;
    const std::string voice(50, 'v'), pause(25, '.');
    f.processing.activity = windows(voice + pause + voice + pause + voice + pause + voice);
    const auto result = await(removeSilence(*f.editor));
    EXPECT_EQ(result.outcome, SilenceRemoval::Outcome::removed);
    EXPECT_EQ(result.gaps, 3);
    ASSERT_FALSE(f.processing.calls.empty());
    EXPECT_EQ(f.processing.calls.front(), "analyze mic.wav -40");
    EXPECT_NEAR(f.screenLength(), 10 - 3 * 0.4, 1e-9);
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    f.editor->undo();
    EXPECT_DOUBLE_EQ(f.screenLength(), 10);
}

TEST(Silence, NoPauseNoFileOrAFailedAnalysisChangeNothing) {
    {
        EditorFixture f;
        f.processing.activity = windows(std::string(100, 'v'));
        EXPECT_EQ(await(removeSilence(*f.editor)).outcome, SilenceRemoval::Outcome::noSilence);
        EXPECT_EQ(f.editor->undoDepth(), 0u);
    }
    {
        EditorFixture f;
        f.processing.failAnalysis = true;
        EXPECT_EQ(await(removeSilence(*f.editor)).outcome, SilenceRemoval::Outcome::analysisFailed);
        EXPECT_EQ(f.editor->undoDepth(), 0u);
    }
    {
        EditorFixture f;
        auto tracks = f.editor->timeline().tracks();
        tracks[1].sourceURL.reset();
        f.editor->timeline().setTracks(tracks);
        EXPECT_EQ(await(removeSilence(*f.editor)).outcome, SilenceRemoval::Outcome::noVoiceTrack);
        EXPECT_TRUE(f.processing.calls.empty());
    }
}

}  // namespace
}  // namespace zelvo
