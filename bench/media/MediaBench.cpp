// Media benchmarks against the ffmpeg command, each side run in turn in one invocation:
//   transcode  decode a 1920x1080 60 fps H.264 movie, BGRA and back, H.264 veryfast at 25 Mbit/s,
//              against `ffmpeg -i in.mp4 -c:v libx264 -preset veryfast -b:v 25M out.mp4`
//   gif        a 10 s 640x360 15 fps clip to GIF, against ffmpeg's palettegen/paletteuse: SSIM to
//              the source frames, file sizes and times
//   finish     the stop of a screen recording (1920x1080 60 fps, the screen writer's settings, S s
//              long, 60 unless --seconds): from finishWriting to the finished file, written crash-safe
//              (fragments, rewritten into the ordinary layout at the finish) against written in one
//              piece; and `ffmpeg -i fragments.mov -c copy` beside it, of the same movie cut into
//              fragments the same way by ffmpeg
// Usage: zelvo_bench_media [transcode|gif|finish|all] [--runs N] [--seconds S] [--keep DIR]

#include "platform/core/MediaTime.h"
#include "platform/media/FFmpegHandles.h"
#include "platform/media/GifWriter.h"
#include "platform/media/MediaInput.h"
#include "platform/media/MovieWriter.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace zelvo;

namespace {

struct Options {
    std::string which = "all";
    int runs = 5;
    int transcodeSeconds = 5;
    int finishSeconds = 60;
    fs::path keep;
    GifWriterSettings gif;
};

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor seconds (user and system) used so far by this process or by its waited-for children.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs a program without a shell; its standard error goes to `errorFile` when given.
int run(const std::vector<std::string>& args, const fs::path& errorFile = {}) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!errorFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void mustRun(const std::vector<std::string>& args) {
    if (run(args) != 0) {
        std::cerr << "failed: " << args[0] << " ... " << args.back() << "\n";
        std::exit(1);
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Reuses buffers the writer has let go of, so the decode side does not allocate per frame.
class BufferPool {
public:
    std::shared_ptr<PixelBuffer> take(int width, int height) {
        for (auto& b : buffers_) {
            if (b.use_count() == 1 && b->width() == width && b->height() == height) {
                std::atomic_thread_fence(std::memory_order_acquire);
                return b;
            }
        }
        buffers_.push_back(PixelBuffer::create(width, height));
        return buffers_.back();
    }

private:
    std::vector<std::shared_ptr<PixelBuffer>> buffers_;
};

// Decodes the first video track of `path` to BGRA, handing each frame and its time to `sink`.
// Returns the stream's frame rate.
FrameRate decodeToBgra(const fs::path& path,
                       const std::function<bool(PixelBufferRef, const MediaTime&)>& sink) {
    auto input = MediaInput::open(path);
    AVFormatContext* format = input->format();
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) throw std::runtime_error("no video");
    const AVStream* stream = format->streams[index];
    ff::CodecContextPtr decoder = input->openDecoder(index, 0);
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    ff::SwsPtr scaler;
    BufferPool pool;
    ff::PacketPtr packet = ff::makePacket();
    ff::FramePtr frame = ff::makeFrame();
    ff::FramePtr bgra = ff::makeFrame();
    bool open = true;
    auto receive = [&] {
        while (open && avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            if (!scaler) {
                scaler.reset(sws_alloc_context());
                av_opt_set_int(scaler.get(), "srcw", frame->width, 0);
                av_opt_set_int(scaler.get(), "srch", frame->height, 0);
                av_opt_set_pixel_fmt(scaler.get(), "src_format", static_cast<AVPixelFormat>(frame->format),
                                     0);
                av_opt_set_int(scaler.get(), "dstw", frame->width, 0);
                av_opt_set_int(scaler.get(), "dsth", frame->height, 0);
                av_opt_set_pixel_fmt(scaler.get(), "dst_format", AV_PIX_FMT_BGRA, 0);
                av_opt_set_int(scaler.get(), "sws_flags", SWS_BICUBIC, 0);
                av_opt_set_int(scaler.get(), "threads", std::min(threads, std::max(1, frame->height / 135)),
                               0);
                if (sws_init_context(scaler.get(), nullptr, nullptr) < 0) throw std::runtime_error("sws");
            }
            auto pixels = pool.take(frame->width, frame->height);
            av_frame_unref(bgra.get());
            bgra->format = AV_PIX_FMT_BGRA;
            bgra->width = frame->width;
            bgra->height = frame->height;
            bgra->data[0] = pixels->data();
            bgra->linesize[0] = static_cast<int>(pixels->bytesPerRow());
            // A borrowed buffer, so swscale writes into the pixel buffer instead of allocating one.
            bgra->buf[0] = av_buffer_create(
                pixels->data(), static_cast<int>(pixels->byteCount()), [](void*, std::uint8_t*) {}, nullptr,
                0);
            sws_scale_frame(scaler.get(), bgra.get(), frame.get());

            open = sink(pixels, MediaTime(frame->best_effort_timestamp * stream->time_base.num,
                                          stream->time_base.den));

            av_frame_unref(frame.get());
        }
    };
    while (open && av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(decoder.get(), packet.get());
            receive();
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    return {rate.num, rate.den};
}

// Writes the pictures of `in` through a movie writer with `settings`; returns the seconds from
// finishWriting to the finished file.
double writeMovieOf(const fs::path& in, const fs::path& out, const MovieWriterSettings& settings) {
    MovieWriter writer(out, settings);
    if (!writer.startWriting()) throw std::runtime_error(writer.error()->description());
    writer.startSession(MediaTime::zero());
    decodeToBgra(in, [&](PixelBufferRef frame, const MediaTime& time) {
        return writer.waitUntilReady(MediaKind::Video) && writer.appendVideo(std::move(frame), time);
    });
    writer.markAsFinished(MediaKind::Video);
    const double t = now();
    writer.finishWriting();
    if (writer.waitUntilDone() != MovieWriter::Status::Completed) {
        throw std::runtime_error(writer.error() ? writer.error()->description() : "writer did not complete");
    }
    return now() - t;
}

void transcodeOurs(const fs::path& in, const fs::path& out, int width, int height, FrameRate rate) {
    MovieWriterSettings settings;
    settings.container = MovieContainer::Mp4;
    VideoSettings video;
    video.codec = VideoCodec::H264;
    video.width = width;
    video.height = height;
    video.frameRate = rate;
    video.averageBitRate = 25'000'000;
    video.preset = H264Preset::Veryfast;
    settings.video = video;
    writeMovieOf(in, out, settings);
}

void gifOurs(const fs::path& in, const fs::path& out, double fps, const GifWriterSettings& settings) {
    GifWriter writer(out, settings);
    decodeToBgra(in, [&](PixelBufferRef frame, const MediaTime&) {
        writer.addFrame(*frame, 1.0 / fps);
        return true;
    });
    writer.finish();
}

// ffmpeg's SSIM ("All" and "Y") of a GIF against the source movie, frame by frame in order.
std::pair<double, double> ssimOf(const fs::path& gif, const fs::path& source, const fs::path& work) {
    const fs::path log = work / "ssim.txt";
    run({"ffmpeg", "-hide_banner", "-nostdin", "-i", gif.string(), "-i", source.string(), "-lavfi",
         "[0:v]format=yuv444p,settb=1/15,setpts=N[a];[1:v]format=yuv444p,settb=1/15,setpts=N[b];[a][b]ssim",
         "-f", "null", "-"},
        log);
    std::ifstream in(log);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(R"(SSIM Y:([0-9.]+).*All:([0-9.]+))"))) return {0, 0};
    return {std::stod(m[2]), std::stod(m[1])};
}

void benchTranscode(const Options& options, const fs::path& work) {
    const fs::path in = work / "in.mp4";
    std::cout << "transcode: generating " << options.transcodeSeconds
              << " s of 1920x1080 60 fps H.264 (testsrc2)\n";
    mustRun({"ffmpeg",    "-hide_banner",
             "-loglevel", "error",
             "-nostdin",  "-y",
             "-f",        "lavfi",
             "-i",        "testsrc2=size=1920x1080:rate=60",
             "-t",        std::to_string(options.transcodeSeconds),
             "-c:v",      "libx264",
             "-preset",   "veryfast",
             "-b:v",      "25M",
             "-pix_fmt",  "yuv420p",
             in.string()});
    std::vector<double> ours, theirs, oursCpu, theirsCpu;
    for (int r = 0; r < options.runs; ++r) {
        double t = now();
        double cpu = cpuSeconds(RUSAGE_SELF);
        transcodeOurs(in, work / "ours.mp4", 1920, 1080, {60, 1});
        ours.push_back(now() - t);
        oursCpu.push_back(cpuSeconds(RUSAGE_SELF) - cpu);
        t = now();
        cpu = cpuSeconds(RUSAGE_CHILDREN);
        mustRun({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", in.string(), "-c:v",
                 "libx264", "-preset", "veryfast", "-b:v", "25M", (work / "ffmpeg.mp4").string()});
        theirs.push_back(now() - t);
        theirsCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpu);
        std::printf("  run %d: ours %.3f s (cpu %.2f s), ffmpeg %.3f s (cpu %.2f s)\n", r + 1, ours.back(),
                    oursCpu.back(), theirs.back(), theirsCpu.back());
    }
    const double a = median(ours), b = median(theirs);
    std::printf("transcode: median ours %.3f s, ffmpeg %.3f s, ratio %.3f (goal <= 1.15)\n", a, b, a / b);
    std::printf("           processor time ours %.2f s, ffmpeg %.2f s, ratio %.3f\n", median(oursCpu),
                median(theirsCpu), median(oursCpu) / median(theirsCpu));
    std::printf("           sizes ours %.1f MB, ffmpeg %.1f MB\n", fs::file_size(work / "ours.mp4") / 1e6,
                fs::file_size(work / "ffmpeg.mp4") / 1e6);
}

// Writes the movie `in` as the screen writer does and returns the seconds its finish takes.
double recordAndFinish(const fs::path& in, const fs::path& out, bool fragmented) {
    MovieWriterSettings settings;
    settings.container = MovieContainer::Mov;
    settings.fragmented = fragmented;
    VideoSettings video;
    video.width = 1920;
    video.height = 1080;
    video.frameRate = {60, 1};
    video.averageBitRate = 25'000'000;
    video.preset = H264Preset::Ultrafast;
    video.expectsMediaDataInRealTime = true;
    video.maxKeyFrameInterval = 60;
    settings.video = video;
    settings.videoQueueLimit = 16;
    return writeMovieOf(in, out, settings);
}

void benchFinish(const Options& options, const fs::path& work) {
    const fs::path in = work / "screen-source.mp4";
    std::cout << "finish: generating " << options.finishSeconds << " s of 1920x1080 60 fps H.264 (testsrc2)\n";
    mustRun({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
             "testsrc2=size=1920x1080:rate=60", "-t", std::to_string(options.finishSeconds), "-c:v", "libx264",
             "-preset", "ultrafast", "-b:v", "25M", "-pix_fmt", "yuv420p", in.string()});
    std::vector<double> fragmented, whole, remux;
    for (int r = 0; r < options.runs; ++r) {
        const fs::path fragments = work / "fragments.mov";
        fragmented.push_back(recordAndFinish(in, work / "fragmented.mov", true));
        whole.push_back(recordAndFinish(in, work / "whole.mov", false));
        mustRun({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", (work / "whole.mov").string(),
                 "-c", "copy", "-movflags", "+frag_keyframe+empty_moov+default_base_moof", "-frag_duration",
                 "1000000", fragments.string()});
        const double t = now();
        mustRun({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", fragments.string(),
                 "-c", "copy", (work / "remuxed.mov").string()});
        remux.push_back(now() - t);
        std::printf("  run %d: finish crash-safe %.3f s, in one piece %.3f s; ffmpeg -c copy %.3f s\n", r + 1,
                    fragmented.back(), whole.back(), remux.back());
    }
    const double size = static_cast<double>(fs::file_size(work / "fragmented.mov"));
    std::printf("finish: median crash-safe %.3f s, in one piece %.3f s, difference %.3f s for %d s (%.0f MB); "
                "ffmpeg's copy %.3f s, ratio of the difference to it %.3f\n",
                median(fragmented), median(whole), median(fragmented) - median(whole), options.finishSeconds,
                size / 1e6, median(remux), (median(fragmented) - median(whole)) / median(remux));
}

void benchGif(const Options& options, const fs::path& work) {
    const fs::path source = work / "clip.mp4";
    std::cout << "gif: generating 10 s of 640x360 15 fps (testsrc2, near-lossless H.264)\n";
    mustRun({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
             "testsrc2=size=640x360:rate=15", "-t", "10", "-c:v", "libx264", "-qp", "0", "-pix_fmt",
             "yuv444p", source.string()});
    const GifWriterSettings settings = options.gif;
    std::vector<double> ours, theirs;
    for (int r = 0; r < options.runs; ++r) {
        double t = now();
        gifOurs(source, work / "ours.gif", 15, settings);
        ours.push_back(now() - t);
        t = now();
        mustRun({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", source.string(),
                 "-filter_complex", "split[a][b];[a]palettegen[p];[b][p]paletteuse",
                 (work / "ffmpeg.gif").string()});
        theirs.push_back(now() - t);
        std::printf("  run %d: ours %.3f s, ffmpeg %.3f s\n", r + 1, ours.back(), theirs.back());
    }
    const auto [oursAll, oursY] = ssimOf(work / "ours.gif", source, work);
    const auto [theirsAll, theirsY] = ssimOf(work / "ffmpeg.gif", source, work);
    const double oursSize = static_cast<double>(fs::file_size(work / "ours.gif"));
    const double theirsSize = static_cast<double>(fs::file_size(work / "ffmpeg.gif"));
    std::printf("gif: SSIM ours %.4f (Y %.4f), ffmpeg %.4f (Y %.4f) (goal: ours higher)\n", oursAll, oursY,
                theirsAll, theirsY);
    std::printf("     size ours %.2f MB, ffmpeg %.2f MB, ratio %.3f (goal <= 1.10)\n", oursSize / 1e6,
                theirsSize / 1e6, oursSize / theirsSize);
    std::printf("     median time ours %.3f s, ffmpeg %.3f s, ratio %.3f\n", median(ours), median(theirs),
                median(ours) / median(theirs));
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "transcode" || a == "gif" || a == "finish" || a == "all") {
            options.which = a;
        } else if (a == "--runs" && hasValue) {
            options.runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--seconds" && hasValue) {
            options.transcodeSeconds = options.finishSeconds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--keep" && hasValue) {
            options.keep = argv[++i];
        } else if (a == "--gif-dithering" && hasValue) {
            options.gif.dithering = std::stof(argv[++i]);
        } else if (a == "--gif-speed" && hasValue) {
            options.gif.speed = std::atoi(argv[++i]);
        } else if (a == "--gif-colours" && hasValue) {
            options.gif.maximumColours = std::atoi(argv[++i]);
        } else if (a == "--gif-threads" && hasValue) {
            options.gif.quantizingThreads = std::atoi(argv[++i]);
        } else {
            std::cerr
                << "usage: zelvo_bench_media [transcode|gif|finish|all] [--runs N] [--seconds S] [--keep DIR]\n"
                   "       [--gif-dithering D] [--gif-speed S] [--gif-colours N] [--gif-threads N]\n";
            return 2;
        }
    }
    av_log_set_level(AV_LOG_ERROR);
    if (run({"ffmpeg", "-hide_banner", "-version"}) != 0) {
        std::cerr << "the ffmpeg command is needed (apt-get install ffmpeg)\n";
        return 1;
    }
    fs::path work = options.keep;
    if (work.empty()) {
        const char* base = std::getenv("XDG_RUNTIME_DIR");
        std::string pattern =
            (fs::path(base ? base : fs::temp_directory_path().c_str()) / "zelvo-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return 1;  // private (0700)
        work = pattern;
    } else {
        fs::create_directories(work);
    }
    try {
        if (options.which == "transcode" || options.which == "all") benchTranscode(options, work);
        if (options.which == "gif" || options.which == "all") benchGif(options, work);
        if (options.which == "finish" || options.which == "all") benchFinish(options, work);
    } catch (const std::exception& e) {
        std::cerr << "bench failed: " << e.what() << "\n";
        if (options.keep.empty()) fs::remove_all(work);
        return 1;
    }
    if (options.keep.empty()) fs::remove_all(work);
    return 0;
}
