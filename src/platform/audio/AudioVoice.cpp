#include "platform/audio/AudioVoice.h"

#include "platform/audio/TempoStage.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/media/AudioFileReader.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

double AudioBlock::positionAfter(int offset) const { return (sourceStart + offset * rate) / kOutputRate; }

bool BlockRing::push(std::uint32_t index) {
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    const std::uint32_t next = (tail + 1) % kSlots;
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = index;
    tail_.store(next, std::memory_order_release);
    return true;
}

bool BlockRing::peek(std::uint32_t& index) const {
    const std::uint32_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    index = slots_[head];
    return true;
}

std::uint32_t BlockRing::size() const {
    const std::uint32_t head = head_.load(std::memory_order_acquire);
    const std::uint32_t tail = tail_.load(std::memory_order_acquire);
    return (tail + kSlots - head) % kSlots;
}

void BlockRing::pop() {
    const std::uint32_t head = head_.load(std::memory_order_relaxed);
    head_.store((head + 1) % kSlots, std::memory_order_release);
}

AudioVoice::AudioVoice(std::filesystem::path file, std::int64_t frames,
                       std::unique_ptr<AudioFileReader> reader, std::vector<float> primed)
    : file_(std::move(file)),
      frames_(frames),
      pool_(kBlocksPerVoice),
      reader_(std::move(reader)),
      pending_(std::move(primed)) {
    for (std::uint32_t i = 0; i < kBlocksPerVoice; ++i) spent_.push(i);
    readPosition_ = static_cast<std::int64_t>(pending_.size() / kOutputChannels);
}

AudioVoice::~AudioVoice() = default;

void AudioVoice::request(const VoiceRequest& request) {
    std::lock_guard lock(requestMutex_);
    request_ = request;
}

const AudioBlock* AudioVoice::front() const {
    std::uint32_t index = 0;
    return decoded_.peek(index) ? &pool_[index] : nullptr;
}

void AudioVoice::release() {
    std::uint32_t index = 0;
    if (!decoded_.peek(index)) return;
    decoded_.pop();
    spent_.push(index);
}

std::int64_t AudioVoice::pendingFrames() const {
    return static_cast<std::int64_t>((pending_.size() - pendingOffset_) / kOutputChannels);
}

std::int64_t AudioVoice::producedFrames() const { return emittedFrames_ + pendingFrames(); }

std::int64_t AudioVoice::loopEnd() const {
    return current_.loopEnd > 0 ? std::min(current_.loopEnd, frames_) : frames_;
}

bool AudioVoice::repeats() const { return loopsLeft_ != 0 && current_.loopStart < loopEnd(); }

std::int64_t AudioVoice::segmentEnd() const {
    return repeats() && readPosition_ <= loopEnd() ? loopEnd() : frames_;
}

void AudioVoice::restart(const VoiceRequest& request) {
    current_ = request;
    reader_.reset();
    tempo_.reset();
    if (request.rate != 1) tempo_ = std::make_unique<TempoStage>(request.rate);
    readPosition_ = std::clamp<std::int64_t>(request.position, 0, frames_);
    outPosition_ = static_cast<double>(readPosition_);
    loopsLeft_ = request.loops;
    pending_.clear();
    pendingOffset_ = 0;
    emittedFrames_ = 0;
    wraps_.clear();
    failed_ = false;
    inputDone_ = false;
    streamDone_ = false;
}

void AudioVoice::produce() {
    const std::int64_t end = segmentEnd();
    if (readPosition_ >= end) {
        if (repeats() && end == loopEnd()) {
            if (loopsLeft_ > 0) --loopsLeft_;
            readPosition_ = current_.loopStart;
            reader_.reset();
            wraps_.push_back({producedFrames(), static_cast<double>(current_.loopStart)});
            return;
        }
        inputDone_ = true;
        if (tempo_) {
            tempo_->finish();
            tempo_->pull(pending_);
        }
        return;
    }
    if (!reader_) {
        AudioFileReaderOptions options;
        options.sampleRate = kOutputRate;
        options.channels = kOutputChannels;
        options.range = MediaTimeRange{MediaTime(readPosition_, kOutputRate),
                                       MediaTime(end - readPosition_, kOutputRate)};
        reader_ = std::make_unique<AudioFileReader>(file_, options);
    }
    const std::int64_t want = std::min<std::int64_t>(kBlockFrames, end - readPosition_);
    input_.clear();
    const std::int64_t got = reader_->read(input_, want);
    if (got == 0) {
        // The file held less than it said: this segment is over.
        readPosition_ = end;
        reader_.reset();
        return;
    }
    readPosition_ += got;
    if (tempo_) {
        tempo_->push(input_.data(), got);
        tempo_->pull(pending_);
    } else {
        pending_.insert(pending_.end(), input_.begin(), input_.end());
    }
}

int AudioVoice::feed(int maxBlocks) {
    VoiceRequest wanted;
    {
        std::lock_guard lock(requestMutex_);
        wanted = request_;
    }
    if (wanted.generation != current_.generation) restart(wanted);
    int filled = 0;
    while (filled < maxBlocks && !streamDone_) {
        const bool starting = emittedFrames_ < std::int64_t{kReserveBlocks} * kBlockFrames;
        if (!starting && spent_.size() <= kReserveBlocks) break;
        std::uint32_t index = 0;
        if (!spent_.peek(index)) break;
        try {
            while (pendingFrames() < kBlockFrames && !inputDone_) produce();
        } catch (const Error& error) {
            log("[AudioPlayer] Decoding of '", file_.filename().string(), "' stopped: ", error.description());
            failed_ = true;
            inputDone_ = true;
        }
        // A block never spans a wrap, so positions within it run straight.
        while (!wraps_.empty() && wraps_.front().at <= emittedFrames_) {
            outPosition_ = wraps_.front().to;
            wraps_.pop_front();
        }
        std::int64_t frames = std::min<std::int64_t>(kBlockFrames, pendingFrames());
        if (!wraps_.empty()) frames = std::min(frames, wraps_.front().at - emittedFrames_);
        AudioBlock& block = pool_[index];
        block.generation = current_.generation;
        block.frames = static_cast<int>(frames);
        block.sourceStart = outPosition_;
        block.rate = current_.rate;
        block.last = inputDone_ && wraps_.empty() && pendingFrames() == frames;
        const auto floats = static_cast<std::size_t>(frames) * kOutputChannels;
        std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pendingOffset_), floats,
                    block.samples.begin());
        pendingOffset_ += floats;
        emittedFrames_ += frames;
        if (pendingOffset_ * 2 > pending_.size()) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingOffset_));
            pendingOffset_ = 0;
        }
        outPosition_ += static_cast<double>(frames) * current_.rate;
        spent_.pop();
        decoded_.push(index);
        ++filled;
        if (block.last) streamDone_ = true;
    }
    return filled;
}

}  // namespace zelvo
