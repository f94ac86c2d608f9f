#pragma once
// The sound of one player on its way from the file to the mixer: a fixed pool of decoded blocks
// passed through two single-producer rings (decoded ones to the mixer, spent ones back), and the
// decoding behind them (range reads of the file, the pitch-keeping tempo stage, loops).
// Thread: request() on the main thread; feed() on the one feeding thread; front() and release() on
// the mixing thread. Nothing here blocks the mixing thread.

#include "platform/audio/AudioOutput.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace zelvo {

class AudioFileReader;
class TempoStage;

inline constexpr int kBlockFrames = 1024;
inline constexpr int kBlocksPerVoice = 96;  // about two seconds decoded ahead
// Blocks kept back for the start of a new generation, so a seek can be decoded before the mixer
// has handed back the blocks of the old place.
inline constexpr int kReserveBlocks = 16;

struct AudioBlock {
    std::uint64_t generation = 0;
    int frames = 0;
    double sourceStart = 0;  // file position of the first frame, in frames at kOutputRate
    double rate = 1;         // file frames per output frame
    bool last = false;       // nothing follows in this generation
    std::array<float, kBlockFrames * kOutputChannels> samples{};

    // Seconds into the file after `offset` frames of this block.
    double positionAfter(int offset) const;
};

// What the player asks for; every change makes a new generation, decoded from `position` afresh.
struct VoiceRequest {
    std::uint64_t generation = 0;
    std::int64_t position = 0;  // frames at kOutputRate
    double rate = 1;
    std::int64_t loopStart = 0;
    std::int64_t loopEnd = 0;  // 0: the file's end
    int loops = 0;             // -1: without end
};

class BlockRing {
public:
    bool push(std::uint32_t index);
    bool peek(std::uint32_t& index) const;
    void pop();
    // Exact on the consumer's side, a lower bound on the producer's.
    std::uint32_t size() const;

private:
    static constexpr std::uint32_t kSlots = kBlocksPerVoice + 1;
    std::array<std::uint32_t, kSlots> slots_{};
    std::atomic<std::uint32_t> head_{0};  // next to read
    std::atomic<std::uint32_t> tail_{0};  // next to write
};

class AudioVoice {
public:
    // `reader` is open at the file's start and has given `primed` (interleaved frames) already.
    AudioVoice(std::filesystem::path file, std::int64_t frames, std::unique_ptr<AudioFileReader> reader,
               std::vector<float> primed);
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    const std::filesystem::path& file() const { return file_; }
    std::int64_t frames() const { return frames_; }

    void request(const VoiceRequest& request);

    // Decodes into at most `maxBlocks` free blocks; returns how many it filled. Never throws: a
    // decoding failure ends the sound with a log line.
    int feed(int maxBlocks);

    // The oldest decoded block, or null.
    const AudioBlock* front() const;
    void release();

    // Written by the mixing thread, read by the main thread.
    std::atomic<std::uint64_t> acknowledged{0};  // the newest generation the mixer follows
    std::atomic<double> position{0};             // seconds into the file of the next frame mixed
    std::atomic<std::uint64_t> finishedPlay{0};  // the play whose sound ran out
    std::atomic<bool> retired{false};            // the mixer has let go of the voice

private:
    void restart(const VoiceRequest& request);
    void produce();
    std::int64_t loopEnd() const;
    bool repeats() const;
    std::int64_t producedFrames() const;
    std::int64_t segmentEnd() const;
    std::int64_t pendingFrames() const;

    const std::filesystem::path file_;
    const std::int64_t frames_;
    std::vector<AudioBlock> pool_;
    BlockRing decoded_;
    BlockRing spent_;

    std::mutex requestMutex_;
    VoiceRequest request_;

    // Feeding thread only.
    VoiceRequest current_;
    std::unique_ptr<AudioFileReader> reader_;
    std::unique_ptr<TempoStage> tempo_;
    std::int64_t readPosition_ = 0;  // file frame the reader gives next
    double outPosition_ = 0;         // file frame of the next pending output frame
    int loopsLeft_ = 0;
    std::vector<float> input_;
    std::vector<float> pending_;
    std::size_t pendingOffset_ = 0;   // floats of pending_ already in blocks
    std::int64_t emittedFrames_ = 0;  // output frames put in blocks since the restart
    struct Wrap {
        std::int64_t at;  // output frame (counted like emittedFrames_) that is the window's start again
        double to;        // its file frame
    };
    std::deque<Wrap> wraps_;
    bool inputDone_ = false;
    bool streamDone_ = false;
    bool failed_ = false;
};

}  // namespace zelvo
