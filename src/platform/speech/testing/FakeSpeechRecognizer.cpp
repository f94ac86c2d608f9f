#include "platform/speech/testing/FakeSpeechRecognizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelvo::testing {
namespace {

double seconds(std::int64_t samples) { return static_cast<double>(samples) / kSpeechSampleRate; }

class FakeRecognizer final : public SpeechRecognizer {
public:
    explicit FakeRecognizer(std::shared_ptr<const FakeSpeechModel> model) : model_(std::move(model)) {}

    std::vector<SpeechWord> recognize(std::span<const std::int16_t> samples) override {
        model_->check(samples);
        startStream({});
        std::vector<SpeechWord> words = hearRuns(samples);
        for (auto& word : finishStream()) words.push_back(std::move(word));
        return words;
    }

    void startStream(SpeechStreamOptions) override {
        position_ = 0;
        runValue_ = 0;
    }

    SpeechStreamUpdate acceptStream(std::span<const std::int16_t> samples) override {
        model_->check(samples);
        SpeechStreamUpdate update;
        update.finalWords = hearRuns(samples);
        return update;
    }

    std::vector<SpeechWord> finishStream() override {
        std::vector<SpeechWord> words;
        endRun(words);
        runValue_ = 0;
        return words;
    }

private:
    std::vector<SpeechWord> hearRuns(std::span<const std::int16_t> samples) {
        model_->samplesHeard += static_cast<std::int64_t>(samples.size());
        std::vector<SpeechWord> words;
        for (const std::int16_t s : samples) {
            if (s != runValue_) {
                endRun(words);
                runValue_ = s;
                runStart_ = position_;
            }
            ++position_;
        }
        return words;
    }

    void endRun(std::vector<SpeechWord>& out) {
        if (runValue_ == 0) return;
        if (auto text = model_->wordFor(runValue_))
            out.push_back({*text, seconds(runStart_), seconds(position_ - runStart_)});
    }

    std::shared_ptr<const FakeSpeechModel> model_;
    std::int64_t position_ = 0;
    std::int16_t runValue_ = 0;
    std::int64_t runStart_ = 0;
};

}  // namespace

std::unique_ptr<SpeechRecognizer> FakeSpeechModel::makeRecognizer() const {
    ++recognizersMade;
    return std::make_unique<FakeRecognizer>(shared_from_this());
}

std::vector<std::int16_t> FakeSpeechModel::speak(const std::vector<SpeechWord>& words, double duration) {
    std::vector<std::int16_t> sound(static_cast<std::size_t>(std::llround(duration * kSpeechSampleRate)), 0);
    const std::lock_guard lock(mutex_);
    for (const auto& word : words) {
        // Loud enough to be speech, each word a value of its own.
        const auto value = static_cast<std::int16_t>(4000 + 7 * vocabulary_.size());
        vocabulary_[value] = word.text;
        const auto from = static_cast<std::size_t>(std::llround(word.start * kSpeechSampleRate));
        const auto to =
            std::min(sound.size(), static_cast<std::size_t>(std::llround(word.end() * kSpeechSampleRate)));
        for (std::size_t i = from; i < to; ++i) sound[i] = value;
    }
    return sound;
}

void FakeSpeechModel::failWith(std::optional<Error> error, std::optional<std::string> word) {
    const std::lock_guard lock(mutex_);
    failure_ = std::move(error);
    failureWord_ = std::move(word);
}

void FakeSpeechModel::hold(std::optional<std::string> word) {
    const std::lock_guard lock(mutex_);
    held_ = true;
    heldWord_ = std::move(word);
}

void FakeSpeechModel::release() {
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

bool FakeSpeechModel::holds(std::span<const std::int16_t> samples, const std::optional<std::string>& word) const {
    if (!word) return true;
    for (const auto& [value, text] : vocabulary_)
        if (text == *word && std::find(samples.begin(), samples.end(), value) != samples.end()) return true;
    return false;
}

void FakeSpeechModel::check(std::span<const std::int16_t> samples) const {
    std::unique_lock lock(mutex_);
    if (held_ && holds(samples, heldWord_)) {
        ++waitingAtHold;
        released_.wait(lock, [this] { return !held_; });
        --waitingAtHold;
    }
    if (failure_ && holds(samples, failureWord_)) throw *failure_;
}

std::shared_ptr<const SpeechModel> FakeSpeechModel::adaptedTo(std::span<const HeardUtterance> heard) const {
    const std::lock_guard lock(mutex_);
    for (const auto& utterance : heard) {
        std::vector<std::string> words;
        for (const auto& word : utterance.words) {
            char start[32];
            std::snprintf(start, sizeof start, "%.2f", word.start);
            words.push_back(word.text + "@" + start);
        }
        adaptedOn.push_back(std::move(words));
    }
    if (adaptationFails || !adaptedSuffix) return nullptr;
    auto adapted = std::make_shared<FakeSpeechModel>();
    for (const auto& [value, text] : vocabulary_) adapted->vocabulary_[value] = text + *adaptedSuffix;
    return adapted;
}

std::optional<std::string> FakeSpeechModel::wordFor(std::int16_t value) const {
    const std::lock_guard lock(mutex_);
    const auto it = vocabulary_.find(value);
    if (it == vocabulary_.end()) return std::nullopt;
    return it->second;
}

}  // namespace zelvo::testing

namespace zelvo::testing {

std::optional<SpeechChoice> FakeSpeechModels::choose(std::string_view locale) const {
    const SpeechLanguage* language = speechLanguage(locale);
    if (!language) return std::nullopt;
    for (const auto& code : languages_)
        if (code == language->code) return SpeechChoice{SpeechChoice::Engine::pocketsphinx, code, "/fake"};
    return std::nullopt;
}

std::shared_ptr<const SpeechModel> FakeSpeechModels::load(const SpeechChoice&) const {
    ++loads;
    if (loadFailure) throw *loadFailure;
    return model_;
}

}  // namespace zelvo::testing
