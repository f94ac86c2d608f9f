#pragma once
// What the compositor's benchmarks share: the standard 1920 x 1080 scene (a padded, rounded,
// shadowed screen layer on a wallpaper; a circular camera with a border; the cursor moving; a
// two-line caption with karaoke; the key-press row), source frames full of detail, and the peer
// every figure is held against: libx264 (veryfast, 25 Mbit/s) encoding such frames. Bench-only.

#include "compositor/TarnwickCompositor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <vector>

namespace zelvo::bench {

inline constexpr int kW = 1920, kH = 1080;

// Detail everywhere so nothing can skip flat areas; `shift` moves it from frame to frame.
inline Image pattern(int w, int h, int shift) {
    auto buffer = PixelBuffer::create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t r = ((x + shift) * 255 / w) & 0xff, g = (y * 255 / h) & 0xff,
                                b = ((x ^ (y + shift)) & 0xff);
            buffer->setPixel(x, y, 0xff000000u | r << 16 | g << 8 | b);
        }
    return Image::fromPixels(std::move(buffer));
}

enum class Scene { standard, beauty, animatedGradient };

inline TarnwickInstruction makeScene(Scene scene) {
    TarnwickInstructionInputs in;
    in.timeRange = {MediaTime::zero(), MediaTime::fromSeconds(60)};
    in.background.type = scene == Scene::animatedGradient ? BackgroundSettings::BackgroundType::gradient
                                                          : BackgroundSettings::BackgroundType::wallpaper;
    if (scene == Scene::animatedGradient)
        in.background.animatedGradient = BackgroundSettings::AnimatedGradientStyle::aurora;
    in.backgroundImage = pattern(2560, 1440, 7).rendered();
    in.cursorSettings.isVisible = true;
    // The cursor crosses the screen in small steps, 60 samples a second.
    std::vector<CursorEvent> cursor;
    for (int i = 0; i < 60 * 60; ++i) {
        CursorEvent e;
        e.timestamp = i / 60.0;
        e.position = {0.2 + 0.6 * (i % 240) / 240.0, 0.3 + 0.002 * (i % 50)};
        cursor.push_back(e);
    }
    in.cursorEvents = std::make_shared<const std::vector<CursorEvent>>(std::move(cursor));
    // A two-line caption whose karaoke colour moves word by word.
    TranscriptionSegment caption;
    caption.duration = 60;
    const char* words[] = {"Here", "we",  "open",  "the", "settings", "panel", "and",    "choose",
                           "a",    "new", "theme", "for", "the",      "whole", "editor", "window"};
    for (int i = 0; i < 16; ++i) {
        caption.words.push_back({Uuid::random(), words[i], i * 0.25, 0.25});
        caption.text += std::string(i ? " " : "") + words[i];
    }
    caption.style.maxWordsPerLine = 16;
    caption.style.maxWidth = 0.35;
    in.captionSegments = {caption};
    in.keyboardOverlaySettings = KeyboardOverlaySettings{};
    in.keyboardOverlaySettings->isEnabled = true;
    for (int i = 0; i < 120; ++i)
        in.keyEvents.push_back({Uuid::random(), i * 0.3,
                                i % 6 == 5 ? "Space" : std::string(1, char('a' + i % 26)), false, false});

    ExportLayerInfo screen;
    screen.trackID = 1;
    screen.isScreen = true;
    screen.contentPadding = 0.055;
    screen.contentCornerRadius = 12;
    screen.layer.shadow.isEnabled = true;
    screen.layer.shadow.radius = 30;
    screen.renderSize = {kW, kH};
    screen.maskImage = ExportLayerInfo::makeMask(screen);

    ExportLayerInfo camera;
    camera.trackID = 2;
    camera.isScreen = false;
    camera.layer.source.type = CapturedSourceType::camera;
    camera.layer.position = {0.88, 0.8};
    camera.layer.size = {0.18, 0.32};
    camera.layer.mask = MaskShape(MaskShape::Kind::circle);
    camera.layer.border.isEnabled = true;
    camera.layer.border.width = 6;
    camera.layer.beautyFilter.isEnabled = scene == Scene::beauty;
    camera.layer.beautyFilter.preset = BeautyPreset::warmGlow;
    camera.renderSize = {kW, kH};
    in.layerInfos = {screen, camera};
    return TarnwickInstruction(std::move(in));
}

// Milliseconds libx264 needs per frame of `frames` (BGRA to 4:2:0 included).
inline double x264MsPerFrame(const std::vector<PixelBufferRef>& frames) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) return -1;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = kW;
    ctx->height = kH;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = {1, 30};
    ctx->framerate = {30, 1};
    ctx->bit_rate = 25'000'000;
    av_opt_set(ctx->priv_data, "preset", "veryfast", 0);
    av_log_set_level(AV_LOG_ERROR);
    if (avcodec_open2(ctx, codec, nullptr) < 0) return -1;
    SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_BGRA, kW, kH, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                     nullptr, nullptr, nullptr);
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kW;
    frame->height = kH;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    const auto start = std::chrono::steady_clock::now();
    const int count = int(frames.size()) * 3;
    for (int i = 0; i < count; ++i) {
        av_frame_make_writable(frame);
        const auto& src = frames[i % frames.size()];
        const std::uint8_t* planes[] = {src->data()};
        const int strides[] = {int(src->bytesPerRow())};
        sws_scale(sws, planes, strides, 0, kH, frame->data, frame->linesize);
        frame->pts = i;
        avcodec_send_frame(ctx, frame);
        while (avcodec_receive_packet(ctx, packet) == 0) av_packet_unref(packet);
    }
    avcodec_send_frame(ctx, nullptr);
    while (avcodec_receive_packet(ctx, packet) == 0) av_packet_unref(packet);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / count;
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(sws);
    avcodec_free_context(&ctx);
    return ms;
}

}  // namespace zelvo::bench
