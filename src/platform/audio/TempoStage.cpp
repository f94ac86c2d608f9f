#include "platform/audio/TempoStage.h"

#include "platform/audio/AudioOutput.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <string>

namespace zelvo {

namespace {

struct GraphDeleter {
    void operator()(AVFilterGraph* p) const { avfilter_graph_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

[[noreturn]] void fail(const char* what, int rc) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, text, sizeof text);
    throw mediaError(MediaErrorCode::DecodeFailed,
                     std::string("The sound could not be retimed (") + what + ": " + text + ").");
}

void check(int rc, const char* what) {
    if (rc < 0) fail(what, rc);
}

// Stages of at most a factor of two each, whose product is `rate`.
std::vector<double> stagesFor(double rate) {
    std::vector<double> stages;
    while (rate > 2.0) {
        stages.push_back(2.0);
        rate /= 2.0;
    }
    while (rate < 0.5) {
        stages.push_back(0.5);
        rate /= 0.5;
    }
    stages.push_back(rate);
    return stages;
}

AVFilterContext* makeFilter(AVFilterGraph* graph, const char* filter, const char* name) {
    AVFilterContext* context = avfilter_graph_alloc_filter(graph, avfilter_get_by_name(filter), name);
    if (context == nullptr) fail(filter, AVERROR(ENOMEM));
    return context;
}

}  // namespace

struct TempoStage::Impl {
    GraphPtr graph;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    FramePtr frame{av_frame_alloc()};
    std::int64_t pts = 0;
};

TempoStage::TempoStage(double rate) : impl_(std::make_unique<Impl>()) {
    impl_->graph.reset(avfilter_graph_alloc());
    if (!impl_->graph || !impl_->frame) fail("graph", AVERROR(ENOMEM));
    AVFilterGraph* graph = impl_->graph.get();
    impl_->graph->nb_threads = 1;

    // Options are set as numbers; no text reaches the filter parser.
    AVFilterContext* source = makeFilter(graph, "abuffer", "in");
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    char layout[64] = {};
    av_channel_layout_describe(&stereo, layout, sizeof layout);
    check(av_opt_set_int(source, "sample_rate", kOutputRate, AV_OPT_SEARCH_CHILDREN), "sample rate");
    check(av_opt_set_sample_fmt(source, "sample_fmt", AV_SAMPLE_FMT_FLT, AV_OPT_SEARCH_CHILDREN), "format");
    check(av_opt_set_q(source, "time_base", AVRational{1, kOutputRate}, AV_OPT_SEARCH_CHILDREN), "time base");
    check(av_opt_set(source, "channel_layout", layout, AV_OPT_SEARCH_CHILDREN), "layout");
    check(avfilter_init_str(source, nullptr), "abuffer");

    AVFilterContext* previous = source;
    int index = 0;
    for (double factor : stagesFor(std::clamp(rate, 1.0 / 16, 16.0))) {
        const std::string name = "tempo" + std::to_string(index++);
        AVFilterContext* stage = makeFilter(graph, "atempo", name.c_str());
        check(av_opt_set_double(stage, "tempo", factor, AV_OPT_SEARCH_CHILDREN), "tempo");
        check(avfilter_init_str(stage, nullptr), "atempo");
        check(avfilter_link(previous, 0, stage, 0), "link");
        previous = stage;
    }

    AVFilterContext* sink = makeFilter(graph, "abuffersink", "out");
    const AVSampleFormat formats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
    check(av_opt_set_int_list(sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN),
          "sink format");
    check(avfilter_init_str(sink, nullptr), "abuffersink");
    check(avfilter_link(previous, 0, sink, 0), "link");
    check(avfilter_graph_config(graph, nullptr), "configure");
    impl_->source = source;
    impl_->sink = sink;
}

TempoStage::~TempoStage() = default;

void TempoStage::push(const float* interleaved, std::int64_t frames) {
    if (frames <= 0) return;
    FramePtr frame(av_frame_alloc());
    if (!frame) fail("frame", AVERROR(ENOMEM));
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = kOutputRate;
    frame->nb_samples = static_cast<int>(frames);
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    check(av_channel_layout_copy(&frame->ch_layout, &stereo), "layout");
    check(av_frame_get_buffer(frame.get(), 0), "buffer");
    std::memcpy(frame->data[0], interleaved,
                static_cast<std::size_t>(frames) * kOutputChannels * sizeof(float));
    frame->pts = impl_->pts;
    impl_->pts += frames;
    check(av_buffersrc_add_frame(impl_->source, frame.get()), "push");
}

void TempoStage::finish() { check(av_buffersrc_add_frame(impl_->source, nullptr), "finish"); }

void TempoStage::pull(std::vector<float>& interleaved) {
    AVFrame* frame = impl_->frame.get();
    for (;;) {
        const int rc = av_buffersink_get_frame(impl_->sink, frame);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
        check(rc, "pull");
        const auto* samples = reinterpret_cast<const float*>(frame->data[0]);
        interleaved.insert(interleaved.end(), samples,
                           samples + static_cast<std::ptrdiff_t>(frame->nb_samples) * kOutputChannels);
        av_frame_unref(frame);
    }
}

}  // namespace zelvo
