#pragma once
// A speech model for tests whose "speech" is made by speak(): each word a run of samples of its own
// value, silence between. Its recognisers hear exactly those runs, in recognize() and in streams
// (a word is final when its run ends), so times and order can be checked without an engine.
// Thread: any (locked).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/speech/SpeechEngines.h"
#include "platform/speech/SpeechRecognizer.h"

namespace zelvo::testing {

class FakeSpeechModel final : public SpeechModel, public std::enable_shared_from_this<FakeSpeechModel> {
public:
    std::string engineName() const override { return "fake"; }
    std::unique_ptr<SpeechRecognizer> makeRecognizer() const override;

    // `seconds` of 16 kHz sound in which the words are spoken at their times.
    std::vector<std::int16_t> speak(const std::vector<SpeechWord>& words, double seconds);

    // Recognition of sound holding `word` (of any sound, without one) throws this while it is set.
    void failWith(std::optional<Error> error, std::optional<std::string> word = std::nullopt);
    // While held, recognition of sound holding `word` (of any, without one) waits.
    void hold(std::optional<std::string> word = std::nullopt);
    void release();
    // Waits or throws as the sound asks.
    void check(std::span<const std::int16_t> samples) const;
    std::optional<std::string> wordFor(std::int16_t value) const;

    // Speaker adaptation: with a suffix set, the model adapts, and the model adaptedTo() gives hears
    // the same words with the suffix; with `adaptationFails`, it gives none.
    bool adapts() const override { return adaptedSuffix.has_value(); }
    std::shared_ptr<const SpeechModel> adaptedTo(std::span<const HeardUtterance> heard) const override;
    std::optional<std::string> adaptedSuffix;
    bool adaptationFails = false;
    // What adaptedTo() was given, each utterance's words as "text@start" (start from the utterance's own).
    mutable std::vector<std::vector<std::string>> adaptedOn;

    mutable std::atomic<int> recognizersMade{0};
    // Recognitions that have reached a hold and wait for its release.
    mutable std::atomic<int> waitingAtHold{0};
    mutable std::atomic<std::int64_t> samplesHeard{0};

private:
    mutable std::mutex mutex_;
    std::map<std::int16_t, std::string> vocabulary_;
    bool holds(std::span<const std::int16_t> samples, const std::optional<std::string>& word) const;

    std::optional<Error> failure_;
    std::optional<std::string> failureWord_;
    bool held_ = false;
    std::optional<std::string> heldWord_;
    mutable std::condition_variable released_;
};

}  // namespace zelvo::testing

namespace zelvo::testing {

// Models for tests: the fake model answers for the listed languages (table codes), none else.
class FakeSpeechModels final : public SpeechModels {
public:
    explicit FakeSpeechModels(std::shared_ptr<FakeSpeechModel> model, std::vector<std::string> languages = {"en-US"})
        : model_(std::move(model)), languages_(std::move(languages)) {}

    std::optional<SpeechChoice> choose(std::string_view locale) const override;
    std::shared_ptr<const SpeechModel> load(const SpeechChoice& choice) const override;

    std::optional<Error> loadFailure;
    mutable std::atomic<int> loads{0};

private:
    std::shared_ptr<FakeSpeechModel> model_;
    std::vector<std::string> languages_;
};

}  // namespace zelvo::testing
