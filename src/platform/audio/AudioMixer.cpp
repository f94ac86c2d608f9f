#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cstring>

namespace zelvo {

AudioMixer::AudioMixer() {
    submitted_.reserve(256);
    taken_.reserve(256);
    voices_.reserve(64);
}

void AudioMixer::submit(const MixerCommand& command) {
    std::lock_guard lock(mutex_);
    submitted_.push_back(command);
}

AudioMixer::Voice* AudioMixer::find(const AudioVoice* voice) {
    for (Voice& v : voices_)
        if (v.voice == voice) return &v;
    return nullptr;
}

void AudioMixer::finish(Voice& voice) {
    voice.playing = false;
    voice.skip = 0;
    voice.voice->finishedPlay.store(voice.serial, std::memory_order_release);
}

void AudioMixer::apply(const MixerCommand& command, std::int64_t renderHead) {
    if (command.kind == MixerCommand::Kind::Add) {
        Voice voice;
        voice.voice = command.voice;
        voices_.push_back(voice);
        return;
    }
    Voice* voice = find(command.voice);
    if (voice == nullptr) return;
    switch (command.kind) {
        case MixerCommand::Kind::Remove:
            command.voice->retired.store(true, std::memory_order_release);
            voices_.erase(voices_.begin() + (voice - voices_.data()));
            return;
        case MixerCommand::Kind::Play:
            voice->playing = true;
            voice->serial = command.serial;
            // A start already past plays on from where it would be had it started on time.
            voice->startFrame = std::max(command.frame, renderHead);
            voice->skip = command.frame == MixerCommand::kNow ? 0 : voice->startFrame - command.frame;
            if (voice->drained) finish(*voice);
            return;
        case MixerCommand::Kind::Pause:
            voice->playing = false;
            voice->skip = 0;
            return;
        case MixerCommand::Kind::Seek:
            voice->generation = command.serial;
            voice->offset = 0;
            voice->skip = 0;
            voice->drained = false;
            voice->voice->position.store(command.position, std::memory_order_relaxed);
            voice->voice->acknowledged.store(command.serial, std::memory_order_release);
            return;
        case MixerCommand::Kind::Volume:
            voice->target = command.volume;
            if (command.fadeFrames <= 0) {
                voice->gain = command.volume;
                voice->rampLeft = 0;
            } else {
                voice->step = (command.volume - voice->gain) / static_cast<float>(command.fadeFrames);
                voice->rampLeft = command.fadeFrames;
            }
            return;
        case MixerCommand::Kind::Add:
            return;
    }
}

void AudioMixer::discardStale(Voice& voice) {
    while (const AudioBlock* block = voice.voice->front()) {
        if (block->generation >= voice.generation) return;
        voice.voice->release();
        voice.offset = 0;
    }
}

void AudioMixer::mix(Voice& voice, float* out, std::int64_t frames) {
    AudioVoice& source = *voice.voice;
    std::int64_t done = 0;
    while (done < frames) {
        const AudioBlock* block = source.front();
        if (block == nullptr || block->generation != voice.generation) {
            voice.skip += frames - done;
            break;
        }
        const int available = block->frames - voice.offset;
        if (available > 0 && voice.skip > 0) {
            const auto skipped = static_cast<int>(std::min<std::int64_t>(voice.skip, available));
            voice.offset += skipped;
            voice.skip -= skipped;
        } else if (available > 0) {
            const auto count = static_cast<int>(std::min<std::int64_t>(available, frames - done));
            const float* in =
                block->samples.data() + static_cast<std::ptrdiff_t>(voice.offset) * kOutputChannels;
            float* to = out + done * kOutputChannels;
            for (int i = 0; i < count; ++i) {
                if (voice.rampLeft > 0) {
                    voice.gain = --voice.rampLeft == 0 ? voice.target : voice.gain + voice.step;
                }
                to[2 * i] += voice.gain * in[2 * i];
                to[2 * i + 1] += voice.gain * in[2 * i + 1];
            }
            voice.offset += count;
            done += count;
        }
        source.position.store(block->positionAfter(voice.offset), std::memory_order_relaxed);
        if (voice.offset >= block->frames) {
            const bool last = block->last;
            source.release();
            voice.offset = 0;
            if (last) {
                voice.drained = true;
                finish(voice);
                break;
            }
        }
    }
}

void AudioMixer::render(float* interleaved, std::int64_t frames) {
    const std::int64_t head = rendered_.load(std::memory_order_relaxed);
    {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (lock.owns_lock()) taken_.swap(submitted_);
    }
    for (const MixerCommand& command : taken_) apply(command, head);
    taken_.clear();

    std::memset(interleaved, 0, static_cast<std::size_t>(frames) * kOutputChannels * sizeof(float));
    for (Voice& voice : voices_) {
        discardStale(voice);
        if (!voice.playing) continue;
        const std::int64_t lead = std::max<std::int64_t>(0, voice.startFrame - head);
        if (lead >= frames) continue;
        mix(voice, interleaved + lead * kOutputChannels, frames - lead);
    }
    for (std::int64_t i = 0; i < frames * kOutputChannels; ++i)
        interleaved[i] = std::clamp(interleaved[i], -1.0f, 1.0f);
    rendered_.store(head + frames, std::memory_order_release);
}

}  // namespace zelvo
