#pragma once
// The audio input seam: the sound server's inputs (microphones and the monitors of outputs, which
// carry the system's sound) and record streams stamped on the host clock.
// Thread: an AudioCapture is used from one thread at a time (the main thread); a stream delivers
// its buffers on the queue it was given.

#include "platform/capture/CapturePermission.h"
#include "platform/core/Error.h"
#include "platform/core/MediaTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvo {

class SerialQueue;

struct AudioFormat {
    enum class Sample { Float32, Int16 };

    int sampleRate = 48000;
    int channels = 2;
    Sample sample = Sample::Float32;

    int bytesPerSample() const { return sample == Sample::Float32 ? 4 : 2; }
    int bytesPerFrame() const { return bytesPerSample() * channels; }
    bool operator==(const AudioFormat&) const = default;
};

// Interleaved samples, channel 0 first, with their timing. The samples are shared and never change,
// so a copy with other timing costs a pointer.
struct AudioBuffer {
    AudioFormat format;
    int frameCount = 0;
    MediaTime presentationTime;  // host clock, of the first frame
    MediaTime duration;
    std::shared_ptr<const std::vector<std::uint8_t>> data;

    const float* floats() const { return reinterpret_cast<const float*>(data->data()); }
    const std::int16_t* int16s() const { return reinterpret_cast<const std::int16_t*>(data->data()); }
};

struct AudioSource {
    std::string name;         // the unique id
    std::string description;  // the name shown to the user
    bool isMonitor = false;   // the sound played on an output, not an input
    std::string monitoredSink;
    AudioFormat nativeFormat;  // the input's rate and channels, in the nearest sample type we deliver
};

struct AudioStreamCallbacks {
    std::function<void(const AudioBuffer&)> onBuffer;
    // The stream stopped by itself (the input vanished, the sound server went away).
    std::function<void(const Error&)> onStop;
};

class AudioCaptureStream {
public:
    virtual ~AudioCaptureStream() = default;
    // When it returns, no callback of this stream runs any more.
    virtual void stop() = 0;
};

class AudioCapture {
public:
    virtual ~AudioCapture() = default;

    // Authorized when the sound server answers and has an input.
    virtual CapturePermission accessStatus() = 0;
    // Every input, monitors included, in the server's order. Throws a CaptureError when the sound
    // server cannot be reached.
    virtual std::vector<AudioSource> sources() = 0;
    virtual std::optional<std::string> defaultSourceName() = 0;
    // The monitor of the default output: the system's sound.
    virtual std::optional<std::string> systemAudioSourceName() = 0;
    // Records `sourceName` in `format`, converted by the server, or in the input's native format
    // when none is given. Throws a CaptureError when the input cannot be recorded.
    virtual std::unique_ptr<AudioCaptureStream> startStream(const std::string& sourceName,
                                                            std::optional<AudioFormat> format,
                                                            std::shared_ptr<SerialQueue> queue,
                                                            AudioStreamCallbacks callbacks) = 0;
};

}  // namespace zelvo
