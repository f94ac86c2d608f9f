// The language table, the utterance splitter, the sound conversion and the engine choice.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/core/Error.h"
#include "platform/speech/SpeechDigests.h"
#include "platform/speech/SpeechEngines.h"
#include "platform/speech/SpeechLanguages.h"
#include "platform/speech/SpeechSound.h"
#include "platform/speech/UtteranceSplitter.h"
#include "platform/speech/testing/FakeSpeechRecognizer.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

TEST(SpeechLanguages, LocalesFindTheirLanguageOrNone) {
    const struct {
        const char* locale;
        const char* code;  // nullptr: none
    } cases[] = {
        {"en-US", "en-US"},     {"en_US", "en-US"},   {"en_US.UTF-8", "en-US"}, {"C", "en-US"},
        {"en_GB", "en-GB"},     {"en_AU", "en-US"},   {"de_AT", "de-DE"},       {"fr", "fr-FR"},
        {"zh-Hans", "zh-Hans"}, {"zh_CN", "zh-Hans"}, {"zh_TW", nullptr},       {"pt_PT", "pt-BR"},
        {"nl_NL", nullptr},     {"", nullptr},
    };
    for (const auto& c : cases) {
        const SpeechLanguage* language = speechLanguage(c.locale);
        if (!c.code) {
            EXPECT_EQ(language, nullptr) << c.locale;
        } else {
            ASSERT_NE(language, nullptr) << c.locale;
            EXPECT_EQ(language->code, c.code) << c.locale;
        }
    }
    // Only English is heard by pocketsphinx; every language has a Vosk model to offer.
    for (const auto& language : speechLanguages()) {
        EXPECT_EQ(language.pocketsphinx, language.code.starts_with("en-")) << language.code;
        ASSERT_TRUE(language.vosk) << language.code;
        EXPECT_TRUE(language.vosk->url.ends_with("/" + language.vosk->name + ".zip"));
    }
}

std::vector<std::int16_t> tone(double seconds, double amplitude) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * kSpeechSampleRate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(
            amplitude * 32767 *
            std::sin(2 * std::numbers::pi * 220 * static_cast<double>(i) / kSpeechSampleRate));
    return out;
}

void append(std::vector<std::int16_t>& to, const std::vector<std::int16_t>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

double seconds(std::int64_t samples) { return static_cast<double>(samples) / kSpeechSampleRate; }

TEST(UtteranceSplitter, CutsInPausesOnceLongEnoughAndPartsQuietStretches) {
    // 1 s speech, 0.6 s pause, 1 s speech, 0.2 s pause, 1 s speech, 3 s quiet, 1 s speech.
    std::vector<std::int16_t> sound = tone(1, 0.3);
    append(sound, tone(0.6, 0.0005));
    append(sound, tone(1, 0.3));
    append(sound, tone(0.2, 0.0005));
    append(sound, tone(1, 0.3));
    append(sound, tone(3, 0.0005));
    append(sound, tone(1, 0.3));

    const auto ranges =
        splitUtterances(sound, {.minPause = 0.5, .minLength = 0, .maxLength = 30, .leadIn = 0.25});
    ASSERT_GE(ranges.size(), 4u);
    // They cover the sound without gaps.
    EXPECT_EQ(ranges.front().begin, 0);
    EXPECT_EQ(ranges.back().end, static_cast<std::int64_t>(sound.size()));
    for (std::size_t i = 1; i < ranges.size(); ++i) EXPECT_EQ(ranges[i].begin, ranges[i - 1].end);
    // The first cut falls inside the first pause; the short pause does not cut.
    EXPECT_GT(seconds(ranges[0].end), 1.0);
    EXPECT_LT(seconds(ranges[0].end), 1.6);
    EXPECT_TRUE(ranges[0].speech);
    EXPECT_TRUE(ranges[1].speech);
    EXPECT_GT(seconds(ranges[1].end), 3.8);  // through the 0.2 s pause, into the long quiet
    EXPECT_LT(seconds(ranges[1].end), 4.4);
    // The long quiet (3.8 s to 6.8 s) becomes utterances without speech, the last speech keeping
    // its own.
    bool quiet = false;
    for (const auto& range : ranges)
        if (!range.speech) {
            quiet = true;
            EXPECT_GE(seconds(range.begin), 3.8);
            EXPECT_LE(seconds(range.end), 6.8);
        }
    EXPECT_TRUE(quiet);
    EXPECT_TRUE(ranges.back().speech);

    // With a minimum length, pauses inside it do not cut.
    const auto longer =
        splitUtterances(sound, {.minPause = 0.5, .minLength = 5, .maxLength = 30, .leadIn = 0.25});
    EXPECT_GT(seconds(longer.front().end), 3.8);
}

TEST(UtteranceSplitter, LongPausesAreShortenedAndEverySampleKeptMapsBackToItsPlace) {
    // 1 s speech, 2 s quiet, 0.5 s speech, 0.2 s pause, 0.5 s speech, 1 s quiet and 50 samples more.
    std::vector<std::int16_t> sound = tone(1, 0.3);
    append(sound, tone(2, 0.0005));
    append(sound, tone(0.5, 0.3));
    append(sound, tone(0.2, 0.0005));
    append(sound, tone(0.5, 0.3));
    append(sound, tone(1, 0.0005));
    append(sound, std::vector<std::int16_t>(50, 7));

    const ShortenedPauses shortened = shortenPauses(sound, 0.3);
    // Both long pauses keep 0.3 s; the short one stays whole.
    EXPECT_NEAR(seconds(static_cast<std::int64_t>(shortened.samples.size())), 1 + 0.3 + 0.5 + 0.2 + 0.5 + 0.3,
                0.021);
    for (std::size_t i = 0; i < shortened.samples.size(); ++i) {
        const std::int64_t original = shortened.originalSample(static_cast<std::int64_t>(i));
        ASSERT_LT(original, static_cast<std::int64_t>(sound.size()));
        ASSERT_EQ(shortened.samples[i], sound[static_cast<std::size_t>(original)]) << i;
        if (i > 0) {
            ASSERT_GT(original, shortened.originalSample(static_cast<std::int64_t>(i) - 1));
        }
    }
    // The speech after the first pause is where it was.
    const auto afterPause = static_cast<std::int64_t>(1.3 * kSpeechSampleRate);
    EXPECT_NEAR(seconds(shortened.originalSample(afterPause)), 3.0, 0.021);

    // Sound without a long pause, and less than a frame of it, come back whole.
    for (const auto& whole : {tone(2, 0.3), std::vector<std::int16_t>(100, 3)}) {
        const ShortenedPauses same = shortenPauses(whole, 0.3);
        EXPECT_EQ(same.samples, whole);
        EXPECT_EQ(same.originalSample(static_cast<std::int64_t>(whole.size()) - 1),
                  static_cast<std::int64_t>(whole.size()) - 1);
    }
}

TEST(UtteranceSplitter, UnbrokenSpeechIsCutAtItsQuietestMomentAtTheMaximum) {
    std::vector<std::int16_t> sound = tone(7, 0.3);
    append(sound, tone(0.05, 0.01));  // a dip, too short for a pause
    append(sound, tone(5, 0.3));
    const auto ranges =
        splitUtterances(sound, {.minPause = 0.5, .minLength = 0, .maxLength = 10, .leadIn = 0.25});
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_NEAR(seconds(ranges[0].end), 7.05, 0.02);
    // Fed in 20 ms pieces the splitter finds the same cut.
    UtteranceSplitter splitter({.minPause = 0.5, .minLength = 0, .maxLength = 10, .leadIn = 0.25});
    std::vector<UtteranceCut> cuts;
    for (std::size_t at = 0; at < sound.size(); at += 320) {
        const auto piece = std::span(sound).subspan(at, std::min<std::size_t>(320, sound.size() - at));
        for (const auto& cut : splitter.push(piece)) cuts.push_back(cut);
    }
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].at, ranges[0].end);
}

TEST(SpeechSound, ConvertsToSixteenKilohertzMono) {
    // One second of a 48 kHz stereo tone becomes one second at 16 kHz, of similar loudness.
    std::vector<float> stereo(48000 * 2);
    for (std::size_t i = 0; i < 48000; ++i)
        stereo[2 * i] = stereo[2 * i + 1] =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 300 * i / 48000.0));
    SpeechResampler resampler;
    std::vector<std::int16_t> out;
    for (int piece = 0; piece < 50; ++piece)
        resampler.convert(stereo.data() + piece * 960 * 2, 960, 48000, 2, out);
    EXPECT_NEAR(static_cast<double>(out.size()), 16000, 64);
    double peak = 0;
    for (std::size_t i = 1000; i < out.size(); ++i) peak = std::max(peak, std::abs(out[i] / 32768.0));
    EXPECT_NEAR(peak, 0.5, 0.05);

    // Sound already in the form passes unchanged.
    const std::vector<std::int16_t> same{0, 100, -100, 4000, 4000, 0};
    std::vector<std::int16_t> copied;
    SpeechResampler passthrough;
    passthrough.convert(same.data(), static_cast<int>(same.size()), kSpeechSampleRate, 1, copied);
    EXPECT_EQ(copied, same);

    std::vector<std::int16_t> clipped;
    appendSpeechSamples(std::vector<float>{0.0f, 1.5f, -2.0f}, clipped);
    EXPECT_EQ(clipped, (std::vector<std::int16_t>{0, 32767, -32767}));
}

TEST(SpeechEngines, ChoosesVoskWithItsModelElsePocketSphinxElseNone) {
    const fs::path root = fs::path(::testing::TempDir()) / "zelvo-speech-engines";
    fs::remove_all(root);
    // A pocketsphinx model's files (the choice only looks for them).
    const fs::path sphinx = root / "sphinx";
    fs::create_directories(sphinx / "en-us");
    for (const fs::path& file :
         {sphinx / "en-us" / "mdef", sphinx / "en-us.lm.bin", sphinx / "cmudict-en-us.dict"})
        std::ofstream(file) << "x";
    const fs::path installed = root / "models";
    fs::create_directories(installed / "vosk-model-small-de-0.15" / "am");
    std::ofstream(installed / "vosk-model-small-de-0.15" / "am" / "final.mdl") << "x";
    const fs::path picked = root / "picked-es";
    fs::create_directories(picked / "am");
    std::ofstream(picked / "am" / "final.mdl") << "x";

    SpeechEngineSetup setup;
    setup.pocketsphinxModels = sphinx;
    setup.installedModels = installed;
    setup.chosenModelFolder = [&](std::string_view code) -> std::optional<fs::path> {
        if (code == "es-ES") return picked;
        return std::nullopt;
    };
    setup.voskLibrary = {};  // no Vosk
    const SpeechEngines withoutVosk(setup);
    EXPECT_EQ(withoutVosk.choose("en_US"),
              (SpeechChoice{SpeechChoice::Engine::pocketsphinx, "en-US", sphinx}));
    EXPECT_EQ(withoutVosk.choose("de_DE"), std::nullopt);  // never an English guess
    EXPECT_EQ(withoutVosk.downloadable("de_DE"), std::nullopt);

    // The real library, when scripts/setup has installed it.
    setup.voskLibrary = voskLibraryCandidates();
    const SpeechEngines engines(setup);
    if (!engines.hasVoskLibrary()) GTEST_SKIP() << "libvosk.so is not installed; run scripts/setup";
    EXPECT_EQ(engines.choose("de_DE"),
              (SpeechChoice{SpeechChoice::Engine::vosk, "de-DE", installed / "vosk-model-small-de-0.15"}));
    EXPECT_EQ(engines.choose("es_ES"), (SpeechChoice{SpeechChoice::Engine::vosk, "es-ES", picked}));
    EXPECT_EQ(engines.choose("en_US")->engine, SpeechChoice::Engine::pocketsphinx);
    EXPECT_EQ(engines.choose("ja_JP"), std::nullopt);
    ASSERT_TRUE(engines.downloadable("ja_JP"));
    EXPECT_EQ(engines.installFolder(*engines.downloadable("ja_JP")), installed / "vosk-model-small-ja-0.22");
    // An installed model without the record its installation writes is not loaded.
    try {
        engines.load(*engines.choose("de_DE"));
        ADD_FAILURE() << "an unchecked model was loaded";
    } catch (const Error& e) {
        EXPECT_EQ(e.description(), "The speech model in " + (installed / "vosk-model-small-de-0.15").string() +
                                       " has no record of its checksums. Download the model again.");
    }
    // A digest from the settings for a model the build knows none of.
    EXPECT_EQ(engines.downloadable("ja_JP")->sha256, "");
    setup.voskModelDigests = {{"vosk-model-small-ja-0.22", std::string(64, 'a')}};
    EXPECT_EQ(SpeechEngines(setup).downloadable("ja_JP")->sha256, std::string(64, 'a'));
    fs::remove_all(root);
}

TEST(SpeechEngines, APocketSphinxModelWhoseFilesDifferIsNotLoaded) {
    const fs::path root = fs::path(::testing::TempDir()) / "zelvo-speech-altered";
    fs::remove_all(root);
    // Every file the decoder reads is there, but none is Debian's.
    for (const PinnedFile& file : pocketSphinxUsEnglishFiles()) {
        fs::create_directories((root / file.path).parent_path());
        std::ofstream(root / file.path) << "altered";
    }
    SpeechEngineSetup setup;
    setup.pocketsphinxModels = root;
    setup.voskLibrary = {};
    const SpeechEngines engines(setup);
    const auto choice = engines.choose("en-US");
    ASSERT_TRUE(choice);
    try {
        engines.load(*choice);
        ADD_FAILURE() << "an altered model was loaded";
    } catch (const Error& e) {
        EXPECT_EQ(e.domain(), "Zelvo.SpeechError");
        EXPECT_EQ(e.code(), 1);
        EXPECT_EQ(e.description(), "The speech model file " + (root / "en-us/feat.params").string() +
                                       " is not the one Zelvo was built with (its SHA-256 checksum differs), so "
                                       "it is not used. Reinstall the pocketsphinx-en-us package.");
    }
    fs::remove_all(root);
}

TEST(SpeechDigests, FilesAreHashedAgainWhenTheyChange) {
    const fs::path file = fs::path(::testing::TempDir()) / "zelvo-digest-file";
    std::ofstream(file, std::ios::trunc) << "abc";
    EXPECT_EQ(fileSha256(file), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(fileSha256(file), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::ofstream(file, std::ios::trunc) << "abcd";
    EXPECT_EQ(fileSha256(file), "88d4266fd4e6338d13b845fcf289579d209c897823b9217da3e161936f031589");
    fs::remove(file);
    EXPECT_EQ(fileSha256(file), std::nullopt);
    EXPECT_TRUE(isSha256Hex(std::string(64, 'F')));
    EXPECT_FALSE(isSha256Hex(std::string(64, 'g')));
    EXPECT_FALSE(isSha256Hex(""));
}

TEST(FakeSpeech, HearsTheSpokenWordsWholeAndStreamed) {
    auto model = std::make_shared<testing::FakeSpeechModel>();
    const std::vector<SpeechWord> words{{"hello", 0.5, 0.25}, {"world", 1.0, 0.5}};
    const auto sound = model->speak(words, 2);
    auto recognizer = model->makeRecognizer();
    EXPECT_EQ(recognizer->recognize(sound), words);
    recognizer->startStream({});
    std::vector<SpeechWord> streamed;
    for (std::size_t at = 0; at < sound.size(); at += 320)
        for (auto& w : recognizer->acceptStream(std::span(sound).subspan(at, 320)).finalWords)
            streamed.push_back(w);
    for (auto& w : recognizer->finishStream()) streamed.push_back(w);
    EXPECT_EQ(streamed, words);
}

}  // namespace
}  // namespace zelvo
