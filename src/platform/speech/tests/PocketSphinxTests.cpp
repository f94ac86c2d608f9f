// pocketsphinx with Debian's US English model on the LibriVox clips of pocketsphinx-testdata. The
// ceilings sit just above what the tuned engine reaches (bench/transcription prints the figures),
// so a change that makes it hear worse fails here.

#include <gtest/gtest.h>

#include "IntegrationEnvironment.h"
#include "platform/speech/SpeakerAdaptation.h"
#include "platform/speech/SpeechEngines.h"
#include "platform/speech/testing/SpeechCorpus.h"

namespace zelvo {
namespace {

constexpr double kFileCeiling = 0.22;
constexpr double kLiveCeiling = 0.23;
// Adapted to this one reader from the clips heard thrice, a few more words are lost than the tuned
// first hearing loses.
constexpr double kAdaptedCeiling = 0.27;

class PocketSphinx : public ::testing::Test {
protected:
    void SetUp() override {
        SpeechEngineSetup setup;
        setup.voskLibrary = {};
        const SpeechEngines engines(setup);
        const auto choice = engines.choose("en-US");
        if (!choice) {
            if (test::integrationRequired()) FAIL() << "pocketsphinx-en-us is not installed";
            GTEST_SKIP() << "pocketsphinx-en-us is not installed";
        }
        model_ = engines.load(*choice);
        try {
            clips_ = testing::loadLibriVoxClips();
        } catch (const std::exception& e) {
            if (test::integrationRequired()) FAIL() << e.what();
            GTEST_SKIP() << e.what();
        }
    }

    // Each clip heard by `recognizer`: words in order inside the clip; the error rate over all.
    testing::ErrorRate heardInOrder(SpeechRecognizer& recognizer) const {
        testing::ErrorRate rate;
        for (const auto& clip : clips_) {
            const auto words = recognizer.recognize(clip.samples);
            rate.add(clip.reference, testing::normalizedWords(words));
            EXPECT_FALSE(words.empty()) << clip.id;
            double previousEnd = 0;
            for (const auto& word : words) {
                EXPECT_GE(word.start, previousEnd - 1e-9) << clip.id << " " << word.text;
                EXPECT_GT(word.duration, 0) << word.text;
                EXPECT_LE(word.end(), clip.seconds() + 1e-9) << word.text;
                previousEnd = word.end();
            }
        }
        return rate;
    }

    std::shared_ptr<const SpeechModel> model_;
    std::vector<testing::SpeechClip> clips_;
};

TEST_F(PocketSphinx, FilesAreHeardWithinTheCeilingAndTheirWordsAreInOrderInsideTheClip) {
    EXPECT_EQ(model_->engineName(), "pocketsphinx");
    auto recognizer = model_->makeRecognizer();
    const testing::ErrorRate rate = heardInOrder(*recognizer);
    EXPECT_LE(rate.rate(), kFileCeiling) << rate.errors << " errors in " << rate.words << " words";
}

TEST_F(PocketSphinx, WordsAfterALongPauseAreHeardAtTheirTime) {
    // Two clips with 4 s of quiet between them: one utterance, whose pause the decoder hears shortened.
    auto recognizer = model_->makeRecognizer();
    const auto& first = clips_.at(0);
    const auto& second = clips_.at(3);
    const std::vector<SpeechWord> alone = recognizer->recognize(second.samples);
    ASSERT_FALSE(alone.empty());
    std::vector<std::int16_t> sound = first.samples;
    sound.resize(sound.size() + 4 * kSpeechSampleRate, 0);
    const double offset = static_cast<double>(sound.size()) / kSpeechSampleRate;
    sound.insert(sound.end(), second.samples.begin(), second.samples.end());

    std::vector<SpeechWord> later;
    for (const auto& word : recognizer->recognize(sound))
        if (word.start > offset - 1) later.push_back(word);
    ASSERT_FALSE(later.empty());
    // Heard after the first clip the words may differ; the last one is the same, where it was.
    EXPECT_GE(later.front().start, alone.front().start + offset - 0.3);
    EXPECT_EQ(later.back().text, alone.back().text);
    EXPECT_NEAR(later.back().start, alone.back().start + offset, 0.1);
    EXPECT_NEAR(later.back().end(), alone.back().end() + offset, 0.1);
}

TEST_F(PocketSphinx, OneWarmStreamOfTwentyMillisecondPiecesHearsAsWellAsTheFiles) {
    auto recognizer = model_->makeRecognizer();
    testing::ErrorRate rate;
    constexpr std::size_t kPiece = kSpeechSampleRate / 50;
    for (const auto& clip : clips_) {
        recognizer->startStream({});
        std::vector<SpeechWord> words;
        for (std::size_t at = 0; at < clip.samples.size(); at += kPiece) {
            const auto piece =
                std::span(clip.samples).subspan(at, std::min(kPiece, clip.samples.size() - at));
            for (auto& word : recognizer->acceptStream(piece).finalWords) words.push_back(std::move(word));
        }
        for (auto& word : recognizer->finishStream()) words.push_back(std::move(word));
        rate.add(clip.reference, testing::normalizedWords(words));
        for (std::size_t i = 1; i < words.size(); ++i)
            EXPECT_GE(words[i].start, words[i - 1].start) << clip.id;
        if (!words.empty()) {
            EXPECT_LE(words.back().end(), clip.seconds() + 1e-9);
        }
    }
    EXPECT_LE(rate.rate(), kLiveCeiling) << rate.errors << " errors in " << rate.words << " words";
}

TEST_F(PocketSphinx, AStreamWithPartialResultsTellsTheWordsSoFar) {
    auto recognizer = model_->makeRecognizer();
    const auto& clip = clips_.at(1);  // "he was not an ill disposed young man"
    recognizer->startStream({.partialResults = true});
    std::size_t mostPartial = 0;
    std::vector<SpeechWord> finals;
    constexpr std::size_t kPiece = kSpeechSampleRate / 50;
    for (std::size_t at = 0; at < clip.samples.size(); at += kPiece) {
        auto update = recognizer->acceptStream(
            std::span(clip.samples).subspan(at, std::min(kPiece, clip.samples.size() - at)));
        mostPartial = std::max(mostPartial, update.partialWords.size());
        for (auto& word : update.finalWords) finals.push_back(std::move(word));
    }
    for (auto& word : recognizer->finishStream()) finals.push_back(std::move(word));
    EXPECT_GE(mostPartial, 3u);
    EXPECT_LE(testing::wordErrors(clip.reference, testing::normalizedWords(finals)), 4);
}

TEST_F(PocketSphinx, AModelAdaptedToTheReaderHearsTheClipsWithTheirWordsInOrderInsideEachClip) {
    // With sphinxtrain's tools as scripts/setup installs them; the first hearing's words teach the transform.
    SpeechEngineSetup setup;
    setup.voskLibrary = {};
    setup.adaptationToolFolders = defaultAdaptationToolFolders();
    const SpeechEngines engines(setup);
    const auto model = engines.load(*engines.choose("en-US"));
    if (!model->adapts()) {
        if (test::integrationRequired()) FAIL() << "sphinxtrain or sphinxbase-utils is not installed";
        GTEST_SKIP() << "sphinxtrain or sphinxbase-utils is not installed";
    }
    auto recognizer = model->makeRecognizer();
    // The clips thrice: the minute of one voice that adaptation asks for.
    std::vector<HeardUtterance> heard;
    for (const auto& clip : clips_) heard.push_back({clip.samples, recognizer->recognize(clip.samples)});
    for (std::size_t i = 0, count = heard.size(); i < 2 * count; ++i) heard.push_back(heard[i % count]);
    const auto adapted = model->adaptedTo(heard);
    ASSERT_NE(adapted, nullptr);
    EXPECT_FALSE(adapted->adapts());

    auto again = adapted->makeRecognizer();
    const testing::ErrorRate rate = heardInOrder(*again);
    EXPECT_LE(rate.rate(), kAdaptedCeiling) << rate.errors << " errors in " << rate.words << " words";
}

}  // namespace
}  // namespace zelvo
