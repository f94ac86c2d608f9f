#include "platform/audio/AudioOutputPulse.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/PulseHandles.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>

namespace zelvo {

namespace {

using pulse::ContextPtr;
using pulse::MainloopLock;
using pulse::MainloopPtr;
using pulse::StreamPtr;

constexpr std::size_t kFrameBytes = sizeof(float) * kOutputChannels;
constexpr pa_usec_t kTargetLatency = 40'000;
constexpr pa_usec_t kRequestSize = 10'000;

}  // namespace

struct AudioOutputPulse::Impl {
    std::string server;
    std::string sink;
    AudioRenderer* renderer = nullptr;
    MainloopPtr loop;
    ContextPtr context;
    StreamPtr stream;
    std::int64_t written = 0;  // mainloop thread

    // The last timing stamp, published by the mainloop thread (a sequence lock: odd while writing).
    std::atomic<std::uint64_t> sequence{0};
    std::atomic<std::int64_t> stampWritten{0};
    std::atomic<std::int64_t> stampQueued{0};  // frames written but not yet heard
    std::atomic<double> stampHost{0};

    static void onContextState(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<Impl*>(self)->loop.get(), 0);
    }
    static void onStreamState(pa_stream*, void* self) {
        pa_threaded_mainloop_signal(static_cast<Impl*>(self)->loop.get(), 0);
    }
    static void onWrite(pa_stream*, std::size_t bytes, void* self) { static_cast<Impl*>(self)->write(bytes); }

    void write(std::size_t bytes) {
        while (bytes >= kFrameBytes) {
            void* data = nullptr;
            std::size_t size = bytes;
            if (pa_stream_begin_write(stream.get(), &data, &size) < 0 || data == nullptr) break;
            const std::size_t frames = std::min(size, bytes) / kFrameBytes;
            if (frames == 0) {
                pa_stream_cancel_write(stream.get());
                break;
            }
            renderer->render(static_cast<float*>(data), static_cast<std::int64_t>(frames));
            if (pa_stream_write(stream.get(), data, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                break;
            written += static_cast<std::int64_t>(frames);
            bytes -= frames * kFrameBytes;
        }
        stamp();
    }

    void stamp() {
        pa_usec_t latency = 0;
        int negative = 0;
        std::int64_t queued = written;  // nothing heard yet until the server says otherwise
        if (pa_stream_get_latency(stream.get(), &latency, &negative) == 0)
            queued = negative ? 0 : static_cast<std::int64_t>(latency * kOutputRate / 1'000'000);
        sequence.fetch_add(1, std::memory_order_acq_rel);
        stampWritten.store(written, std::memory_order_release);
        stampQueued.store(std::min(queued, written), std::memory_order_release);
        stampHost.store(hostTimeSeconds(), std::memory_order_release);
        sequence.fetch_add(1, std::memory_order_acq_rel);
    }

    void close() {
        if (!loop) return;
        {
            MainloopLock lock(loop.get());
            if (stream) {
                pa_stream_set_state_callback(stream.get(), nullptr, nullptr);
                pa_stream_set_write_callback(stream.get(), nullptr, nullptr);
                stream.reset();
            }
            if (context) {
                pa_context_set_state_callback(context.get(), nullptr, nullptr);
                context.reset();
            }
        }
        loop.reset();
        renderer = nullptr;
    }
};

AudioOutputPulse::AudioOutputPulse(std::string server, std::string sink) : impl_(std::make_unique<Impl>()) {
    impl_->server = std::move(server);
    impl_->sink = std::move(sink);
}

AudioOutputPulse::~AudioOutputPulse() { stop(); }

void AudioOutputPulse::start(AudioRenderer& renderer) {
    Impl& d = *impl_;
    d.renderer = &renderer;
    d.loop.reset(pa_threaded_mainloop_new());
    if (!d.loop) throw audioError(AudioErrorCode::OutputUnavailable, "no main loop");
    d.context.reset(pa_context_new(pa_threaded_mainloop_get_api(d.loop.get()), "Zelvo"));
    if (!d.context) {
        d.loop.reset();
        throw audioError(AudioErrorCode::OutputUnavailable, "no context");
    }
    pa_context_set_state_callback(d.context.get(), &Impl::onContextState, &d);
    std::string failure;
    if (pa_context_connect(d.context.get(), d.server.empty() ? nullptr : d.server.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(d.loop.get()) < 0) {
        failure = pa_strerror(pa_context_errno(d.context.get()));
    } else {
        MainloopLock lock(d.loop.get());
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(d.context.get());
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                failure = pa_strerror(pa_context_errno(d.context.get()));
                break;
            }
            pa_threaded_mainloop_wait(d.loop.get());
        }
        if (failure.empty()) {
            const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kOutputRate, kOutputChannels};
            pa_channel_map map;
            pa_channel_map_init_stereo(&map);
            d.stream.reset(pa_stream_new(d.context.get(), "Zelvo playback", &spec, &map));
            if (!d.stream) {
                failure = pa_strerror(pa_context_errno(d.context.get()));
            } else {
                pa_stream_set_state_callback(d.stream.get(), &Impl::onStreamState, &d);
                pa_stream_set_write_callback(d.stream.get(), &Impl::onWrite, &d);
                pa_buffer_attr attributes{};
                attributes.maxlength = static_cast<std::uint32_t>(-1);
                attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatency, &spec));
                attributes.prebuf = static_cast<std::uint32_t>(-1);
                attributes.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestSize, &spec));
                attributes.fragsize = static_cast<std::uint32_t>(-1);
                const auto flags = static_cast<pa_stream_flags_t>(
                    PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
                if (pa_stream_connect_playback(d.stream.get(), d.sink.empty() ? nullptr : d.sink.c_str(),
                                               &attributes, flags, nullptr, nullptr) < 0) {
                    failure = pa_strerror(pa_context_errno(d.context.get()));
                } else {
                    for (;;) {
                        const pa_stream_state_t state = pa_stream_get_state(d.stream.get());
                        if (state == PA_STREAM_READY) break;
                        if (!PA_STREAM_IS_GOOD(state)) {
                            failure = pa_strerror(pa_context_errno(d.context.get()));
                            break;
                        }
                        pa_threaded_mainloop_wait(d.loop.get());
                    }
                }
            }
        }
    }
    if (!failure.empty()) {
        d.close();
        throw audioError(AudioErrorCode::OutputUnavailable, failure);
    }
}

void AudioOutputPulse::stop() { impl_->close(); }

double AudioOutputPulse::deviceTime() const {
    const Impl& d = *impl_;
    for (;;) {
        const std::uint64_t before = d.sequence.load(std::memory_order_acquire);
        // Acquire loads keep the second reading of the sequence after them.
        const std::int64_t written = d.stampWritten.load(std::memory_order_acquire);
        const std::int64_t queued = d.stampQueued.load(std::memory_order_acquire);
        const double host = d.stampHost.load(std::memory_order_acquire);
        if (before % 2 != 0 || d.sequence.load(std::memory_order_acquire) != before) continue;
        if (host == 0) return 0;
        const double heard = static_cast<double>(written - queued) / kOutputRate;
        const double since = std::max(0.0, hostTimeSeconds() - host);
        return std::min(heard + since, static_cast<double>(written) / kOutputRate);
    }
}

}  // namespace zelvo
