#include "platform/media/MappedMemory.h"

#include "platform/media/FFmpegHandles.h"
#include "platform/media/MediaInput.h"

#include "FixtureMedia.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace zelvo {
namespace {

TEST(MappedMemory, IsZeroedAndCoversWholeHugePages) {
    for (const std::size_t bytes : {std::size_t{1} << 20, std::size_t{8294400}, std::size_t{2} << 20}) {
        const MappedMemory memory = MappedMemory::map(bytes);
        ASSERT_NE(memory.data, nullptr);
        EXPECT_EQ(memory.mappedBytes % (2u << 20), 0u);
        EXPECT_GE(memory.mappedBytes, bytes);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory.data) % (2u << 20), 0u);
        EXPECT_EQ(memory.data[0], 0);
        EXPECT_EQ(memory.data[bytes - 1], 0);
        std::memset(memory.data, 0xab, memory.mappedBytes);  // all of it is ours to write
        MappedMemory::unmap(memory.data, memory.mappedBytes);
    }
}

// Every picture of the file's first video stream, decoded by `context`, as the visible bytes of
// each plane.
std::vector<std::vector<std::uint8_t>> decodeAll(const MediaInput& input, AVCodecContext* context,
                                                 bool* singleBuffer) {
    const int stream = av_find_best_stream(input.format(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    std::vector<std::vector<std::uint8_t>> pictures;
    ff::PacketPtr packet = ff::makePacket();
    ff::FramePtr frame = ff::makeFrame();
    bool more = true;
    while (true) {
        const int rc = avcodec_receive_frame(context, frame.get());
        if (rc == AVERROR_EOF) break;
        if (rc == AVERROR(EAGAIN)) {
            if (!more) break;
            more = input.sendNextPacket(context, stream, packet.get());
            continue;
        }
        EXPECT_EQ(rc, 0);
        if (rc < 0) break;
        const auto format = static_cast<AVPixelFormat>(frame->format);
        int rowBytes[4] = {};
        av_image_fill_linesizes(rowBytes, format, frame->width);
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
        std::vector<std::uint8_t> bytes;
        for (int plane = 0; plane < 4 && frame->data[plane] != nullptr; ++plane) {
            const int rows =
                plane == 0 || plane == 3 ? frame->height : AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h);
            for (int y = 0; y < rows; ++y) {
                const std::uint8_t* row = frame->data[plane] + std::ptrdiff_t(y) * frame->linesize[plane];
                bytes.insert(bytes.end(), row, row + rowBytes[plane]);
            }
        }
        if (singleBuffer != nullptr) *singleBuffer = *singleBuffer && frame->buf[1] == nullptr;
        pictures.push_back(std::move(bytes));
        av_frame_unref(frame.get());
    }
    return pictures;
}

TEST(MappedMemory, DecodedPicturesMatchFFmpegsOwnBuffersInEveryLayout) {
    fixture::TestFolder folder;
    struct Case {
        fixture::VideoCodec codec;
        int width, height;
    };
    // Small pictures stay on the heap, large ones are mapped; planar 4:2:0, 4:2:2 and packed RGB.
    for (const Case& c : {Case{fixture::VideoCodec::H264, 62, 34}, Case{fixture::VideoCodec::H264, 1282, 722},
                          Case{fixture::VideoCodec::Mjpeg, 98, 50}, Case{fixture::VideoCodec::Png, 33, 17}}) {
        SCOPED_TRACE(testing::Message() << int(c.codec) << " " << c.width << "x" << c.height);
        fixture::MovieSpec spec;
        spec.video = c.codec;
        spec.width = c.width;
        spec.height = c.height;
        spec.frameCount = 6;
        spec.markCorner = true;
        const auto path = folder.file("movie.mov");
        fixture::writeMovie(path, spec);

        const auto ours = MediaInput::open(path);
        const int stream = av_find_best_stream(ours->format(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        ff::CodecContextPtr mapped = ours->openDecoder(stream, 2);
        bool single = true;
        const auto decoded = decodeAll(*ours, mapped.get(), &single);

        const auto theirs = MediaInput::open(path);
        const AVCodecParameters* parameters = theirs->format()->streams[stream]->codecpar;
        ff::CodecContextPtr plain(avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id)));
        ASSERT_GE(avcodec_parameters_to_context(plain.get(), parameters), 0);
        plain->thread_count = 2;
        ASSERT_GE(avcodec_open2(plain.get(), plain->codec, nullptr), 0);
        const auto expected = decodeAll(*theirs, plain.get(), nullptr);

        ASSERT_EQ(decoded.size(), 6u);
        EXPECT_TRUE(decoded == expected);
        EXPECT_TRUE(single) << "the pictures came from FFmpeg's own pool";
    }
}

// FFmpeg's own warnings and errors while it lives (they go to standard error, not through our log).
class FFmpegLogCapture {
public:
    FFmpegLogCapture() { av_log_set_callback(&FFmpegLogCapture::collect); }
    ~FFmpegLogCapture() {
        av_log_set_callback(av_log_default_callback);
        const std::lock_guard lock(mutex());
        lines().clear();
    }
    std::vector<std::string> warnings() const {
        const std::lock_guard lock(mutex());
        return lines();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void collect(void*, int level, const char* format, va_list arguments) {
        if (level > AV_LOG_WARNING) return;
        std::string line(1024, '\0');
        const int length = std::vsnprintf(line.data(), line.size(), format, arguments);
        line.resize(std::clamp<std::size_t>(length < 0 ? 0 : std::size_t(length), 0, line.size() - 1));
        const std::lock_guard lock(mutex());
        lines().push_back(std::move(line));
    }
};

TEST(MappedMemory, FrameThreadedDecodingTakesPicturesAtOnceAndFFmpegHasNothingToSay) {
    fixture::TestFolder folder;
    fixture::MovieSpec spec;
    spec.width = 1282;  // mapped pictures
    spec.height = 722;
    spec.frameCount = 24;
    spec.keyInterval = 6;
    const auto path = folder.file("movie.mov");
    fixture::writeMovie(path, spec);

    const FFmpegLogCapture log;
    const auto input = MediaInput::open(path);
    const int stream = av_find_best_stream(input->format(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    ff::CodecContextPtr context = input->openDecoder(stream, 4);
    ASSERT_NE(context->active_thread_type & FF_THREAD_FRAME, 0) << "the decoder runs frame threads";
    bool single = true;
    EXPECT_EQ(decodeAll(*input, context.get(), &single).size(), 24u);
    EXPECT_TRUE(single);
    context.reset();
    EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zelvo
