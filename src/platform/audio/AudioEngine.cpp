#include "platform/audio/AudioEngine.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutputNull.h"
#include "platform/audio/AudioOutputPulse.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/media/AudioFileReader.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zelvo {

namespace {

// Blocks one voice may decode before the next voice gets its turn.
constexpr int kFeedTurn = 8;
constexpr auto kFeedInterval = std::chrono::milliseconds(10);

std::int64_t framesOf(double seconds) { return std::llround(seconds * kOutputRate); }

}  // namespace

struct AudioEngine::Core final : AudioRenderer {
    explicit Core(std::unique_ptr<AudioOutput> out) : output(std::move(out)) {}

    ~Core() override {
        output->stop();
        {
            std::lock_guard lock(feederMutex);
            stopping = true;
        }
        wake.notify_all();
        if (feeder.joinable()) feeder.join();
    }

    void start() {
        output->start(*this);
        if (output->feeding() == AudioOutput::Feeding::Background) {
            feeder = std::thread([this] {
                pthread_setname_np(pthread_self(), "Audio feeder");
                runFeeder();
            });
        }
    }

    void render(float* interleaved, std::int64_t frames) override { mixer.render(interleaved, frames); }

    void feed() override {
        {
            std::lock_guard lock(voicesMutex);
            feeding = voices;
        }
        for (bool progress = true; progress;) {
            progress = false;
            for (const auto& voice : feeding) progress = voice->feed(kFeedTurn) > 0 || progress;
        }
        feeding.clear();
    }

    void runFeeder() {
        std::unique_lock lock(feederMutex);
        while (!stopping) {
            lock.unlock();
            feed();
            lock.lock();
            wake.wait_for(lock, kFeedInterval, [this] { return woken || stopping; });
            woken = false;
        }
    }

    void wakeFeeder() {
        {
            std::lock_guard lock(feederMutex);
            woken = true;
        }
        wake.notify_one();
    }

    void add(const std::shared_ptr<AudioVoice>& voice) {
        collectRetired();
        {
            std::lock_guard lock(voicesMutex);
            voices.push_back(voice);
        }
        mixer.submit({MixerCommand::Kind::Add, voice.get()});
        wakeFeeder();
    }

    void remove(std::shared_ptr<AudioVoice> voice) {
        mixer.submit({MixerCommand::Kind::Remove, voice.get()});
        {
            std::lock_guard lock(voicesMutex);
            std::erase(voices, voice);
        }
        retiring.push_back(std::move(voice));
        collectRetired();
    }

    // Voices the mixer has let go of are freed here, on the main thread, never on the mixing thread.
    void collectRetired() {
        std::erase_if(retiring,
                      [](const auto& voice) { return voice->retired.load(std::memory_order_acquire); });
    }

    std::unique_ptr<AudioOutput> output;
    AudioMixer mixer;

    std::mutex voicesMutex;
    std::vector<std::shared_ptr<AudioVoice>> voices;
    std::vector<std::shared_ptr<AudioVoice>> feeding;   // feeding thread
    std::vector<std::shared_ptr<AudioVoice>> retiring;  // main thread

    std::mutex feederMutex;
    std::condition_variable wake;
    bool woken = false;
    bool stopping = false;
    std::thread feeder;
};

namespace {

class MixedAudioPlayer final : public AudioPlayer {
public:
    MixedAudioPlayer(std::shared_ptr<AudioEngine::Core> core, std::shared_ptr<AudioVoice> voice)
        : core_(std::move(core)), voice_(std::move(voice)) {
        core_->add(voice_);
    }

    ~MixedAudioPlayer() override { core_->remove(std::move(voice_)); }

    const std::filesystem::path& url() const override { return voice_->file(); }
    double duration() const override { return static_cast<double>(voice_->frames()) / kOutputRate; }
    double deviceCurrentTime() const override { return core_->output->deviceTime(); }

    bool prepareToPlay() override { return true; }
    bool play() override { return start(MixerCommand::kNow); }
    bool playAtTime(double deviceTime) override {
        if (!std::isfinite(deviceTime)) return false;
        return start(framesOf(deviceTime));
    }

    void pause() override {
        if (!playing_) return;
        playing_ = false;
        core_->mixer.submit({MixerCommand::Kind::Pause, voice_.get()});
    }
    void stop() override { pause(); }

    bool isPlaying() const override {
        return playing_ && voice_->finishedPlay.load(std::memory_order_acquire) != serial_;
    }

    double currentTime() const override {
        if (voice_->acknowledged.load(std::memory_order_acquire) < generation_) return seekPosition_;
        return voice_->position.load(std::memory_order_relaxed);
    }

    void setCurrentTime(double seconds) override {
        if (!std::isfinite(seconds)) return;
        reposition(std::clamp(seconds, 0.0, duration()));
    }

    float volume() const override { return volume_; }
    void setVolume(float volume, double fadeDuration) override {
        volume_ = std::isfinite(volume) ? std::max(0.0f, volume) : 0.0f;
        const std::int64_t fade =
            std::isfinite(fadeDuration) && fadeDuration > 0 ? framesOf(fadeDuration) : 0;
        MixerCommand command{MixerCommand::Kind::Volume, voice_.get()};
        command.volume = volume_;
        command.fadeFrames = fade;
        core_->mixer.submit(command);
    }

    bool enableRate() const override { return enableRate_; }
    void setEnableRate(bool enabled) override {
        const float before = effectiveRate();
        enableRate_ = enabled;
        if (effectiveRate() != before) reposition(currentTime());
    }
    float rate() const override { return rate_; }
    void setRate(float rate) override {
        if (!std::isfinite(rate)) return;
        const float before = effectiveRate();
        rate_ = std::clamp(rate, kMinRate, kMaxRate);
        if (effectiveRate() != before) reposition(currentTime());
    }

    int numberOfLoops() const override { return loops_; }
    void setNumberOfLoops(int loops) override {
        loops_ = std::max(-1, loops);
        reposition(currentTime());
    }
    void setLoopRange(double start, double end) override {
        if (!std::isfinite(start) || !std::isfinite(end)) return;
        loopStart_ = std::clamp(start, 0.0, duration());
        loopEnd_ = end <= 0 ? 0 : std::clamp(end, loopStart_, duration());
        reposition(currentTime());
    }

private:
    float effectiveRate() const { return enableRate_ ? rate_ : 1.0f; }

    bool start(std::int64_t frame) {
        if (isPlaying()) return true;
        playing_ = true;
        serial_ = ++serials_;
        MixerCommand command{MixerCommand::Kind::Play, voice_.get()};
        command.frame = frame;
        command.serial = serial_;
        core_->mixer.submit(command);
        return true;
    }

    // Every change of place, rate or loop decodes afresh from `seconds`; a change while playing
    // therefore continues from the place being mixed.
    void reposition(double seconds) {
        seekPosition_ = seconds;
        VoiceRequest request;
        request.generation = ++generation_;
        request.position = framesOf(seconds);
        request.rate = effectiveRate();
        request.loopStart = framesOf(loopStart_);
        request.loopEnd = framesOf(loopEnd_);
        request.loops = loops_;
        voice_->request(request);
        MixerCommand command{MixerCommand::Kind::Seek, voice_.get()};
        command.serial = generation_;
        command.position = seconds;
        core_->mixer.submit(command);
        core_->wakeFeeder();
    }

    std::shared_ptr<AudioEngine::Core> core_;
    std::shared_ptr<AudioVoice> voice_;
    bool playing_ = false;
    std::uint64_t serial_ = 0;
    std::uint64_t serials_ = 0;
    std::uint64_t generation_ = 0;
    double seekPosition_ = 0;
    float volume_ = 1;
    bool enableRate_ = false;
    float rate_ = 1;
    int loops_ = 0;
    double loopStart_ = 0;
    double loopEnd_ = 0;
};

}  // namespace

AudioEngine::AudioEngine(std::unique_ptr<AudioOutput> output)
    : core_(std::make_shared<Core>(std::move(output))) {
    core_->start();
}

AudioEngine::~AudioEngine() = default;

std::unique_ptr<AudioPlayer> AudioEngine::makeAudioPlayer(const std::filesystem::path& file) {
    AudioFileReaderOptions options;
    options.sampleRate = kOutputRate;
    options.channels = kOutputChannels;
    auto reader = std::make_unique<AudioFileReader>(file, options);
    std::vector<float> primed;
    const std::int64_t got = reader->read(primed, kBlockFrames);
    const std::int64_t frames = std::max(reader->expectedFrames(), got);
    auto voice = std::make_shared<AudioVoice>(file, frames, std::move(reader), std::move(primed));
    return std::make_unique<MixedAudioPlayer>(core_, std::move(voice));
}

double AudioEngine::deviceCurrentTime() const { return core_->output->deviceTime(); }

std::unique_ptr<AudioEngine> makeAudioEngine(AudioOutputChoice choice, const std::string& server) {
    if (choice != AudioOutputChoice::Null) {
        try {
            return std::make_unique<AudioEngine>(std::make_unique<AudioOutputPulse>(server));
        } catch (const Error& error) {
            if (choice == AudioOutputChoice::Pulse) throw;
            log("[AudioEngine] No sound output, playing silently: ", error.description());
        }
    }
    return std::make_unique<AudioEngine>(std::make_unique<AudioOutputNull>());
}

}  // namespace zelvo
