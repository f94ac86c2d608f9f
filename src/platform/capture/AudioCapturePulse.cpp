#include "platform/capture/AudioCapturePulse.h"

#include "platform/audio/PulseHandles.h"
#include "platform/capture/CaptureError.h"
#include "platform/capture/StreamDelivery.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

namespace zelvo {

namespace {

using pulse::ContextPtr;
using pulse::MainloopLock;
using pulse::MainloopPtr;
using pulse::OperationPtr;
using pulse::StreamPtr;

// Buffers are stamped by counting samples from an anchor, which keeps them gapless. Each arrival
// gives an estimate of the anchor (arrival time minus what was already buffered) that can only be
// late, never early, for a real input: a late thread or a full socket delays it. So the anchor
// follows the earliest estimate, slewed by at most kSlewNanos an arrival so that consecutive
// buffers never overlap by more; it jumps forward only when every estimate of a whole window lies
// more than kJumpNanos later (samples were lost, or the input's clock runs slow).
constexpr std::int64_t kSlewNanos = 500'000;
constexpr std::int64_t kJumpNanos = 70'000'000;
constexpr std::int64_t kWindowNanos = 1'000'000'000;
// Arrivals larger than this are blocks rendered ahead or a backlog: they anchor only until the
// first ordinary arrival.
constexpr std::int64_t kOrdinaryArrivalNanos = 50'000'000;
// About ten seconds of 10 ms buffers.
constexpr int kMaxPendingBuffers = 1000;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

AudioFormat deliveredFormat(const pa_sample_spec& spec) {
    const bool int16 =
        spec.format == PA_SAMPLE_S16LE || spec.format == PA_SAMPLE_S16BE || spec.format == PA_SAMPLE_U8;
    return {static_cast<int>(spec.rate), spec.channels,
            int16 ? AudioFormat::Sample::Int16 : AudioFormat::Sample::Float32};
}

pa_sample_spec sampleSpec(const AudioFormat& format) {
    pa_sample_spec spec{};
    spec.format = format.sample == AudioFormat::Sample::Float32 ? PA_SAMPLE_FLOAT32LE : PA_SAMPLE_S16LE;
    spec.rate = static_cast<std::uint32_t>(format.sampleRate);
    spec.channels = static_cast<std::uint8_t>(format.channels);
    return spec;
}

// One context on one threaded main loop, shared by the queries and the streams made from it.
class PulseConnection {
public:
    explicit PulseConnection(const std::string& server) {
        loop_.reset(pa_threaded_mainloop_new());
        if (!loop_) throw captureError(CaptureErrorCode::SoundServerUnavailable, "no main loop");
        context_.reset(pa_context_new(pa_threaded_mainloop_get_api(loop_.get()), "Zelvo"));
        if (!context_) throw captureError(CaptureErrorCode::SoundServerUnavailable, "no context");
        pa_context_set_state_callback(context_.get(), &PulseConnection::onState, loop_.get());
        if (pa_context_connect(context_.get(), server.empty() ? nullptr : server.c_str(),
                               PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(loop_.get()) < 0) {
            throw captureError(CaptureErrorCode::SoundServerUnavailable,
                               pa_strerror(pa_context_errno(context_.get())));
        }
        MainloopLock lock(loop_.get());
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_.get());
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                const std::string reason = pa_strerror(pa_context_errno(context_.get()));
                pa_context_set_state_callback(context_.get(), nullptr, nullptr);
                context_.reset();  // with the lock held, before the loop stops
                throw captureError(CaptureErrorCode::SoundServerUnavailable, reason);
            }
            pa_threaded_mainloop_wait(loop_.get());
        }
    }

    ~PulseConnection() {
        {
            MainloopLock lock(loop_.get());
            pa_context_set_state_callback(context_.get(), nullptr, nullptr);
            context_.reset();
        }
        loop_.reset();
    }

    pa_threaded_mainloop* loop() const { return loop_.get(); }
    pa_context* context() const { return context_.get(); }
    bool isReady() {
        MainloopLock lock(loop());
        return pa_context_get_state(context()) == PA_CONTEXT_READY;
    }

    // With the lock held: waits until the operation is done or the connection broke.
    bool wait(pa_operation* raw) {
        OperationPtr operation(raw);
        if (!operation) return false;
        while (pa_operation_get_state(operation.get()) == PA_OPERATION_RUNNING) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context()))) return false;
            pa_threaded_mainloop_wait(loop());
        }
        return pa_operation_get_state(operation.get()) == PA_OPERATION_DONE;
    }

private:
    static void onState(pa_context*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }

    MainloopPtr loop_;
    ContextPtr context_;
};

struct ServerState {
    pa_threaded_mainloop* loop = nullptr;
    std::vector<AudioSource> sources;
    std::string defaultSource;
    std::string defaultSink;
};

void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* state = static_cast<ServerState*>(userdata);
    if (eol != 0 || info == nullptr) {
        pa_threaded_mainloop_signal(state->loop, 0);
        return;
    }
    AudioSource source;
    source.name = info->name ? info->name : "";
    source.description = info->description ? info->description : source.name;
    source.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    source.monitoredSink = info->monitor_of_sink_name ? info->monitor_of_sink_name : "";
    source.nativeFormat = deliveredFormat(info->sample_spec);
    state->sources.push_back(std::move(source));
}

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* state = static_cast<ServerState*>(userdata);
    if (info != nullptr) {
        state->defaultSource = info->default_source_name ? info->default_source_name : "";
        state->defaultSink = info->default_sink_name ? info->default_sink_name : "";
    }
    pa_threaded_mainloop_signal(state->loop, 0);
}

class PulseStream final : public AudioCaptureStream {
public:
    PulseStream(std::shared_ptr<PulseConnection> connection, const AudioSource& source,
                const AudioFormat& format, std::shared_ptr<SerialQueue> queue, AudioStreamCallbacks callbacks)
        : connection_(std::move(connection)),
          format_(format),
          delivery_(std::move(queue), std::move(callbacks.onBuffer), std::move(callbacks.onStop)) {
        const pa_sample_spec spec = sampleSpec(format_);
        pa_channel_map map;
        pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);

        MainloopLock lock(connection_->loop());
        stream_.reset(pa_stream_new(connection_->context(), "Zelvo capture", &spec, &map));
        if (!stream_)
            throw captureError(CaptureErrorCode::AudioStreamFailed,
                               pa_strerror(pa_context_errno(connection_->context())));
        pa_stream_set_state_callback(stream_.get(), &PulseStream::onState, this);
        pa_stream_set_read_callback(stream_.get(), &PulseStream::onRead, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(10'000, &spec));
        // A recording must not move silently to another input when its own goes away.
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                           PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_DONT_MOVE);
        local_ = pa_context_is_local(connection_->context()) != 0;
        if (pa_stream_connect_record(stream_.get(), source.name.c_str(), &attributes, flags) < 0) {
            detach();
            throw captureError(CaptureErrorCode::AudioSourceNotFound, source.name);
        }
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream_.get());
            if (state == PA_STREAM_READY) break;
            if (!PA_STREAM_IS_GOOD(state)) {
                const std::string reason = pa_strerror(pa_context_errno(connection_->context()));
                detach();
                throw captureError(CaptureErrorCode::AudioSourceNotFound, source.name + ": " + reason);
            }
            pa_threaded_mainloop_wait(connection_->loop());
        }
        running_ = true;
    }

    ~PulseStream() override { stop(); }

    void stop() override {
        {
            MainloopLock lock(connection_->loop());
            if (stream_) {
                running_ = false;
                detach();
            }
        }
        delivery_.close();
    }

private:
    // With the lock held.
    void detach() {
        pa_stream_set_state_callback(stream_.get(), nullptr, nullptr);
        pa_stream_set_read_callback(stream_.get(), nullptr, nullptr);
        stream_.reset();  // disconnects it first
    }

    static void onState(pa_stream* stream, void* userdata) {
        auto* self = static_cast<PulseStream*>(userdata);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        pa_threaded_mainloop_signal(self->connection_->loop(), 0);
        if (self->running_ && (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)) {
            self->running_ = false;
            log("[AudioCapture] record stream ended: ",
                pa_strerror(pa_context_errno(self->connection_->context())));
            const bool serverGone = !PA_CONTEXT_IS_GOOD(pa_context_get_state(self->connection_->context()));
            self->delivery_.fail(captureError(serverGone ? CaptureErrorCode::SoundServerUnavailable
                                                         : CaptureErrorCode::AudioSourceNotFound));
        }
    }

    static void onRead(pa_stream* stream, std::size_t, void* userdata) {
        auto* self = static_cast<PulseStream*>(userdata);
        // The oldest unread frame was captured before the unread data piled up, plus the input's
        // own delay and the transport. (The stream's latency report is not used: for a monitor it
        // counts the output's buffer, which lies ahead of the sound, not behind it.)
        const std::int64_t now = hostTime().value();
        const auto bytesPerSecond =
            static_cast<std::int64_t>(self->format_.bytesPerFrame()) * self->format_.sampleRate;
        const std::int64_t unread =
            static_cast<std::int64_t>(pa_stream_readable_size(stream)) * kNanosPerSecond / bytesPerSecond;
        const bool ordinary = unread <= kOrdinaryArrivalNanos;
        std::int64_t delay = unread;
        if (const pa_timing_info* timing = pa_stream_get_timing_info(stream)) {
            // The transport figure is half a request's round trip. On a local server the sound
            // crosses shared memory, and a slow round trip is only a late thread, which the arrival
            // time already holds: counting it again would stamp the sound early. Across a network
            // the quickest trip seen is the wire's own share.
            if (!self->local_)
                self->transportNanos_ = std::min(self->transportNanos_,
                                                 static_cast<std::int64_t>(timing->transport_usec) * 1000);
            if (self->transportNanos_ != INT64_MAX) delay += self->transportNanos_;
            if (ordinary) delay += static_cast<std::int64_t>(timing->source_usec) * 1000;
        }
        self->estimate(now, now - delay - self->frames_ * kNanosPerSecond / self->format_.sampleRate,
                       ordinary);
        const auto bytesPerFrame = static_cast<std::size_t>(self->format_.bytesPerFrame());
        while (pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
            const auto frames = static_cast<std::int64_t>(bytes / bytesPerFrame);
            if (data != nullptr && frames > 0) self->deliver(static_cast<const std::uint8_t*>(data), frames);
            self->frames_ += frames;  // a hole keeps its place on the time line
            pa_stream_drop(stream);
        }
    }

    std::int64_t stampOf(std::int64_t frames) const {
        return anchorNanos_ + frames * kNanosPerSecond / format_.sampleRate;
    }

    void estimate(std::int64_t now, std::int64_t anchor, bool ordinary) {
        if (!anchored_ || (provisional_ && ordinary)) {
            anchorNanos_ = anchor;
            anchored_ = true;
            provisional_ = !ordinary;
            windowStart_ = now;
            windowMinimum_ = INT64_MAX;
            return;
        }
        if (!ordinary) return;
        if (anchor < anchorNanos_) anchorNanos_ -= std::min(kSlewNanos, anchorNanos_ - anchor);
        windowMinimum_ = std::min(windowMinimum_, anchor);
        if (now - windowStart_ >= kWindowNanos) {
            if (windowMinimum_ > anchorNanos_ + kJumpNanos) {
                log("[AudioCapture] the input fell behind by ", (windowMinimum_ - anchorNanos_) / 1'000'000,
                    " ms; moving its time line");
                anchorNanos_ = windowMinimum_;
            }
            windowStart_ = now;
            windowMinimum_ = INT64_MAX;
        }
    }

    void deliver(const std::uint8_t* data, std::int64_t frames) {
        AudioBuffer buffer;
        buffer.format = format_;
        buffer.frameCount = static_cast<int>(frames);
        buffer.presentationTime = MediaTime(stampOf(frames_), HostClock::kTimescale);
        buffer.duration = MediaTime(frames, format_.sampleRate);
        buffer.data = std::make_shared<const std::vector<std::uint8_t>>(
            data,
            data + static_cast<std::size_t>(frames) * static_cast<std::size_t>(format_.bytesPerFrame()));
        // A consumer that stopped taking buffers costs it sound, not unbounded memory; the time
        // line goes on, so what follows keeps its place.
        if (!delivery_.post(std::move(buffer), kMaxPendingBuffers) && (dropped_++ % 100) == 0) {
            log("[AudioCapture] the consumer is not keeping up; dropping sound");
        }
    }

    std::shared_ptr<PulseConnection> connection_;
    AudioFormat format_;
    StreamDelivery<AudioBuffer> delivery_;
    StreamPtr stream_;
    // The rest is touched only with the main loop's lock held or on its thread.
    bool running_ = false;
    bool anchored_ = false;
    bool provisional_ = false;
    std::int64_t anchorNanos_ = 0;
    std::int64_t windowStart_ = 0;
    std::int64_t windowMinimum_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t dropped_ = 0;
    bool local_ = true;
    std::int64_t transportNanos_ = INT64_MAX;
};

class AudioCapturePulse final : public AudioCapture {
public:
    explicit AudioCapturePulse(std::string server) : server_(std::move(server)) {}

    CapturePermission accessStatus() override {
        try {
            return sources().empty() ? CapturePermission::Denied : CapturePermission::Authorized;
        } catch (const Error&) {
            return CapturePermission::Denied;
        }
    }

    std::vector<AudioSource> sources() override { return serverState().sources; }

    std::optional<std::string> defaultSourceName() override {
        ServerState state = serverState();
        if (state.defaultSource.empty()) return std::nullopt;
        return state.defaultSource;
    }

    std::optional<std::string> systemAudioSourceName() override {
        ServerState state = serverState();
        for (const AudioSource& source : state.sources) {
            if (source.isMonitor && !state.defaultSink.empty() && source.monitoredSink == state.defaultSink) {
                return source.name;
            }
        }
        return std::nullopt;
    }

    std::unique_ptr<AudioCaptureStream> startStream(const std::string& sourceName,
                                                    std::optional<AudioFormat> format,
                                                    std::shared_ptr<SerialQueue> queue,
                                                    AudioStreamCallbacks callbacks) override {
        if (!queue) throw captureError(CaptureErrorCode::InvalidConfiguration, "no queue");
        if (format && (format->sampleRate < 1 || format->channels < 1 ||
                       format->channels > static_cast<int>(PA_CHANNELS_MAX))) {
            throw captureError(CaptureErrorCode::InvalidConfiguration, "audio format");
        }
        std::optional<AudioSource> source;
        for (AudioSource& candidate : sources()) {
            if (candidate.name == sourceName) source = std::move(candidate);
        }
        if (!source) throw captureError(CaptureErrorCode::AudioSourceNotFound, sourceName);
        return std::make_unique<PulseStream>(connection(), *source, format.value_or(source->nativeFormat),
                                             std::move(queue), std::move(callbacks));
    }

private:
    std::shared_ptr<PulseConnection> connection() {
        if (connection_ && !connection_->isReady()) connection_.reset();
        if (!connection_) connection_ = std::make_shared<PulseConnection>(server_);
        return connection_;
    }

    ServerState serverState() {
        auto c = connection();
        ServerState state;
        state.loop = c->loop();
        MainloopLock lock(c->loop());
        if (!c->wait(pa_context_get_server_info(c->context(), &onServerInfo, &state)) ||
            !c->wait(pa_context_get_source_info_list(c->context(), &onSourceInfo, &state))) {
            throw captureError(CaptureErrorCode::SoundServerUnavailable,
                               pa_strerror(pa_context_errno(c->context())));
        }
        return state;
    }

    std::string server_;
    std::shared_ptr<PulseConnection> connection_;
};

}  // namespace

std::unique_ptr<AudioCapture> makeAudioCapturePulse(std::string server) {
    return std::make_unique<AudioCapturePulse>(std::move(server));
}

}  // namespace zelvo
