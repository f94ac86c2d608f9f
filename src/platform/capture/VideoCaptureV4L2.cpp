#include "platform/capture/VideoCaptureV4L2.h"

#include "platform/capture/CaptureError.h"
#include "platform/capture/StreamDelivery.h"
#include "platform/capture/VideoModeChoice.h"
#include "platform/core/Clock.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/Log.h"
#include "platform/media/FramePool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace zelvo {

namespace {

struct InputDeleter {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct DictionaryDeleter {
    void operator()(AVDictionary* p) const { av_dict_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

// The kernel's pixel formats we let FFmpeg read, by its input_format name.
struct PixelFormatName {
    std::uint32_t fourcc;
    const char* name;
};
// Frames reused once the queue and the writer let go of them.
constexpr std::size_t kPooledFrames = 6;

constexpr PixelFormatName kPixelFormats[] = {
    {V4L2_PIX_FMT_MJPEG, "mjpeg"}, {V4L2_PIX_FMT_YUYV, "yuyv422"},   {V4L2_PIX_FMT_UYVY, "uyvy422"},
    {V4L2_PIX_FMT_NV12, "nv12"},   {V4L2_PIX_FMT_YUV420, "yuv420p"}, {V4L2_PIX_FMT_RGB24, "rgb24"},
    {V4L2_PIX_FMT_BGR24, "bgr24"}, {V4L2_PIX_FMT_H264, "h264"},
};

const char* formatName(std::uint32_t fourcc) {
    for (const auto& entry : kPixelFormats) {
        if (entry.fourcc == fourcc) return entry.name;
    }
    return nullptr;
}

int ioctlRetry(int fd, unsigned long request, void* argument) {
    int result = 0;
    do {
        result = ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

struct SizeChoice {
    double frameRate = 0;
    std::uint32_t fourcc = 0;  // the format that reaches that rate
};

struct Node {
    VideoDevice device;
    std::map<std::pair<int, int>, SizeChoice> sizes;
};

double bestRate(int fd, std::uint32_t fourcc, std::uint32_t width, std::uint32_t height) {
    double best = 0;
    v4l2_frmivalenum interval{};
    interval.pixel_format = fourcc;
    interval.width = width;
    interval.height = height;
    for (interval.index = 0; ioctlRetry(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
        const v4l2_fract fraction =
            interval.type == V4L2_FRMIVAL_TYPE_DISCRETE ? interval.discrete : interval.stepwise.min;
        if (fraction.numerator > 0)
            best = std::max(best, static_cast<double>(fraction.denominator) / fraction.numerator);
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
    }
    return best;
}

void addSize(Node& node, int fd, std::uint32_t fourcc, std::uint32_t width, std::uint32_t height) {
    const double rate = bestRate(fd, fourcc, width, height);
    SizeChoice& choice = node.sizes[{static_cast<int>(width), static_cast<int>(height)}];
    if (choice.fourcc == 0 || rate > choice.frameRate) choice = {rate, fourcc};
}

// A node's identity and modes; none when it is not a video capture node.
std::optional<Node> readNode(const std::string& path, int fd) {
    v4l2_capability capability{};
    if (ioctlRetry(fd, VIDIOC_QUERYCAP, &capability) < 0) return std::nullopt;
    const std::uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) return std::nullopt;

    Node node;
    node.device.name = reinterpret_cast<const char*>(capability.card);
    const std::string bus = reinterpret_cast<const char*>(capability.bus_info);
    // The bus position stays the same across restarts and re-plugging into the same port.
    node.device.uniqueID = "v4l2:" + (bus.empty() ? node.device.name + "@" + path : bus);
    node.device.path = path;

    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; ioctlRetry(fd, VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
        if (formatName(format.pixelformat) == nullptr) continue;
        v4l2_frmsizeenum size{};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; ioctlRetry(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                addSize(node, fd, format.pixelformat, size.discrete.width, size.discrete.height);
            } else {
                addSize(node, fd, format.pixelformat, size.stepwise.max_width, size.stepwise.max_height);
                addSize(node, fd, format.pixelformat, size.stepwise.min_width, size.stepwise.min_height);
                break;
            }
        }
    }
    for (const auto& [size, choice] : node.sizes)
        node.device.modes.push_back({size.first, size.second, choice.frameRate});
    std::sort(node.device.modes.begin(), node.device.modes.end(), [](const VideoMode& a, const VideoMode& b) {
        return static_cast<long long>(a.width) * a.height > static_cast<long long>(b.width) * b.height;
    });
    return node;
}

struct Scan {
    std::vector<Node> nodes;
    int refused = 0;  // nodes we may not open
    int present = 0;
};

Scan scan(const std::string& folder) {
    std::vector<std::pair<int, std::string>> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) != 0 || name.size() == 5 ||
            !std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        paths.emplace_back(std::stoi(name.substr(5)), entry.path().string());
    }
    std::sort(paths.begin(), paths.end());

    Scan result;
    std::set<std::string> seen;
    for (const auto& [number, path] : paths) {
        ++result.present;
        FileDescriptor fd(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (!fd.isValid()) {
            if (errno == EACCES || errno == EPERM) ++result.refused;
            continue;
        }
        auto node = readNode(path, fd.get());
        // A camera often has a second node for metadata; the first capture node per device wins.
        if (node && seen.insert(node->device.uniqueID).second) result.nodes.push_back(std::move(*node));
    }
    return result;
}

class V4L2Stream final : public VideoCaptureStream {
public:
    V4L2Stream(const Node& node, const VideoMode& mode, std::shared_ptr<SerialQueue> queue,
               VideoStreamCallbacks callbacks)
        : mode_(mode),
          delivery_(std::move(queue), std::move(callbacks.onFrame), std::move(callbacks.onStop)) {
        static std::once_flag registered;
        std::call_once(registered, [] { avdevice_register_all(); });
        const AVInputFormat* input = av_find_input_format("video4linux2");
        if (input == nullptr)
            throw captureError(CaptureErrorCode::VideoDeviceUnavailable, "no V4L2 input in FFmpeg");

        AVDictionary* rawOptions = nullptr;
        av_dict_set(&rawOptions, "video_size",
                    (std::to_string(mode.width) + "x" + std::to_string(mode.height)).c_str(), 0);
        if (mode.frameRate > 0)
            av_dict_set(&rawOptions, "framerate", std::to_string(mode.frameRate).c_str(), 0);
        const auto choice = node.sizes.find({mode.width, mode.height});
        if (choice != node.sizes.end()) {
            if (const char* name = formatName(choice->second.fourcc))
                av_dict_set(&rawOptions, "input_format", name, 0);
        }
        std::unique_ptr<AVDictionary, DictionaryDeleter> options(rawOptions);

        AVFormatContext* raw = avformat_alloc_context();
        if (raw == nullptr) throw std::bad_alloc();
        raw->flags |= AVFMT_FLAG_NONBLOCK;
        raw->interrupt_callback = {&V4L2Stream::interrupted, this};
        AVDictionary* pass = options.release();
        const int opened = avformat_open_input(&raw, node.device.path.c_str(), input, &pass);
        av_dict_free(&pass);
        if (opened < 0) throw captureError(CaptureErrorCode::VideoDeviceUnavailable, averrorText(opened));
        input_.reset(raw);
        if (input_->nb_streams < 1)
            throw captureError(CaptureErrorCode::VideoDeviceUnavailable, "no video stream");
        AVStream* stream = input_->streams[0];
        timeBase_ = stream->time_base;
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (codec == nullptr) throw captureError(CaptureErrorCode::VideoDeviceUnavailable, "no decoder");
        decoder_.reset(avcodec_alloc_context3(codec));
        if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), stream->codecpar) < 0 ||
            avcodec_open2(decoder_.get(), codec, nullptr) < 0) {
            throw captureError(CaptureErrorCode::VideoDeviceUnavailable, "decoder");
        }
        mode_.width = stream->codecpar->width;
        mode_.height = stream->codecpar->height;
        if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
            mode_.frameRate = av_q2d(stream->avg_frame_rate);
        const auto fps = static_cast<std::int32_t>(std::lround(mode_.frameRate));
        duration_ = MediaTime(1, fps > 0 ? fps : 30);
        thread_ = std::thread([this] { run(); });
    }

    ~V4L2Stream() override { stop(); }

    void stop() override {
        stopFlag_ = true;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        delivery_.close();
    }

    VideoMode mode() const override { return mode_; }

private:
    static std::string averrorText(int code) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, text, sizeof text);
        return text;
    }

    static int interrupted(void* self) { return static_cast<V4L2Stream*>(self)->stopFlag_.load() ? 1 : 0; }

    // Kernel stamps are monotonic; FFmpeg may have moved them to the wall clock. Either way they
    // come back to the host clock; without a plausible stamp the arrival time stands.
    MediaTime hostStamp(const AVPacket& packet) const {
        const std::int64_t hostMicros = hostTime().value() / 1000;
        if (packet.pts == AV_NOPTS_VALUE) return MediaTime(hostMicros, 1'000'000);
        const std::int64_t micros = av_rescale_q(packet.pts, timeBase_, AVRational{1, 1'000'000});
        const std::int64_t wallMicros = av_gettime();
        if (std::llabs(micros - wallMicros) < 1'000'000)
            return MediaTime(hostMicros - (wallMicros - micros), 1'000'000);
        if (std::llabs(micros - hostMicros) < 1'000'000) return MediaTime(micros, 1'000'000);
        return MediaTime(hostMicros, 1'000'000);
    }

    void run() {
        PacketPtr packet(av_packet_alloc());
        FramePtr frame(av_frame_alloc());
        if (!packet || !frame) return;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
            }
            const int read = av_read_frame(input_.get(), packet.get());
            if (read == AVERROR(EAGAIN)) {
                // Nothing yet: wait a little, or less when stopped.
                std::unique_lock lock(mutex_);
                wake_.wait_for(lock, std::chrono::milliseconds(4), [this] { return stopping_; });
                continue;
            }
            if (read < 0) {
                if (!stopFlag_.load()) {
                    log("[VideoCapture] device stopped: ", averrorText(read));
                    delivery_.fail(captureError(CaptureErrorCode::VideoDeviceLost, averrorText(read)));
                }
                break;
            }
            const MediaTime stamp = hostStamp(*packet);
            if (avcodec_send_packet(decoder_.get(), packet.get()) == 0) {
                while (avcodec_receive_frame(decoder_.get(), frame.get()) == 0) {
                    if (delivery_.pending() < 2) {
                        if (PixelBufferRef image = convert(*frame)) delivery_.post({image, stamp, duration_});
                    }
                    av_frame_unref(frame.get());
                }
            }
            av_packet_unref(packet.get());
        }
    }

    PixelBufferRef convert(const AVFrame& frame) {
        if (frame.width < 1 || frame.height < 1) return nullptr;
        sws_.reset(sws_getCachedContext(sws_.release(), frame.width, frame.height,
                                        static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                                        AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!sws_) return nullptr;
        if (!pool_ || pool_->width() != frame.width || pool_->height() != frame.height)
            pool_.emplace(frame.width, frame.height, kPooledFrames);
        std::shared_ptr<PixelBuffer> out = pool_->acquire(FramePool::Fill::Any);
        std::uint8_t* planes[1] = {out->data()};
        const int strides[1] = {static_cast<int>(out->bytesPerRow())};
        sws_scale(sws_.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
        return out;
    }

    VideoMode mode_;
    MediaTime duration_;
    AVRational timeBase_{1, 1'000'000};
    InputPtr input_;
    CodecPtr decoder_;
    SwsPtr sws_;
    std::optional<FramePool> pool_;  // of the size the device delivers
    StreamDelivery<CameraFrame> delivery_;
    std::atomic<bool> stopFlag_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

class VideoCaptureV4L2 final : public VideoCapture {
public:
    explicit VideoCaptureV4L2(std::string folder) : folder_(std::move(folder)) {}

    CapturePermission accessStatus() override {
        const Scan found = scan(folder_);
        if (found.present > 0 && found.refused == found.present) return CapturePermission::Denied;
        return CapturePermission::Authorized;
    }

    std::vector<VideoDevice> devices() override {
        std::vector<VideoDevice> list;
        for (Node& node : scan(folder_).nodes) list.push_back(std::move(node.device));
        return list;
    }

    std::unique_ptr<VideoCaptureStream> startStream(const std::string& uniqueID,
                                                    std::optional<VideoMode> mode,
                                                    std::shared_ptr<SerialQueue> queue,
                                                    VideoStreamCallbacks callbacks) override {
        if (!queue) throw captureError(CaptureErrorCode::InvalidConfiguration, "no queue");
        for (const Node& node : scan(folder_).nodes) {
            if (node.device.uniqueID != uniqueID) continue;
            const auto chosen = chooseVideoMode(node.device.modes, mode);
            if (!chosen) throw captureError(CaptureErrorCode::VideoDeviceUnavailable, "no usable format");
            return std::make_unique<V4L2Stream>(node, *chosen, std::move(queue), std::move(callbacks));
        }
        throw captureError(CaptureErrorCode::VideoDeviceNotFound, uniqueID);
    }

private:
    std::string folder_;
};

}  // namespace

std::unique_ptr<VideoCapture> makeVideoCaptureV4L2(std::string deviceFolder) {
    return std::make_unique<VideoCaptureV4L2>(std::move(deviceFolder));
}

}  // namespace zelvo
