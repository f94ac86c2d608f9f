#include "DecodedMedia.h"
#include "FixtureMedia.h"
#include "platform/core/WriteJournal.h"
#include "platform/media/Asset.h"
#include "platform/media/FFmpegHandles.h"
#include "platform/media/FolderSpaceLimit.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/WriterError.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <thread>

namespace zelvo {
namespace {

using fixture::frameColour;
using fixture::frameIndexOfColour;
using fixture::TestFolder;
using Status = MovieWriter::Status;

PixelBufferRef colourFrame(int width, int height, std::uint32_t argb) {
    auto frame = PixelBuffer::create(width, height);
    frame->fill(argb);
    return frame;
}

VideoSettings smallVideo(VideoCodec codec = VideoCodec::H264, int width = 64, int height = 36) {
    VideoSettings video;
    video.codec = codec;
    video.width = width;
    video.height = height;
    video.frameRate = {30, 1};
    return video;
}

MovieWriterSettings videoOnly(MovieContainer container, VideoSettings video = smallVideo()) {
    MovieWriterSettings settings;
    settings.container = container;
    settings.video = video;
    return settings;
}

// Appends `count` frames carrying their index as colour at k/fps, the way the export pump does:
// wait for readiness, append, and finish.
Status writeFrames(MovieWriter& writer, int count, int width, int height,
                   const MediaTime& start = MediaTime::zero()) {
    const FrameRate rate = writer.settings().video->frameRate;
    for (int k = 0; k < count; ++k) {
        if (!writer.waitUntilReady(MediaKind::Video)) return writer.status();
        const MediaTime time = start + MediaTime(std::int64_t(k) * rate.denominator, rate.numerator);
        EXPECT_TRUE(writer.appendVideo(colourFrame(width, height, frameColour(k)), time));
    }
    writer.markAsFinished(MediaKind::Video);
    writer.finishWriting();
    return writer.waitUntilDone();
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

std::size_t fileCount(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

struct InputDeleter {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};

struct PlaneRange {
    int low = 255, high = 0;
};

// The smallest and largest Y, Cb and Cr sample of every picture of a 4:2:0 movie, read without any
// conversion back to RGB.
std::vector<std::array<PlaneRange, 3>> yuvRanges(const std::filesystem::path& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) throw std::runtime_error("open");
    std::unique_ptr<AVFormatContext, InputDeleter> input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) throw std::runtime_error("probe");
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0) throw std::runtime_error("no video");
    ff::CodecContextPtr codec(avcodec_alloc_context3(decoder));
    avcodec_parameters_to_context(codec.get(), input->streams[index]->codecpar);
    codec->thread_count = 1;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) throw std::runtime_error("decoder");
    std::vector<std::array<PlaneRange, 3>> pictures;
    ff::PacketPtr packet = ff::makePacket();
    ff::FramePtr frame = ff::makeFrame();
    const auto drain = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
            if (frame->format != AV_PIX_FMT_YUV420P) throw std::runtime_error("not yuv420p");
            std::array<PlaneRange, 3> ranges;
            for (int plane = 0; plane < 3; ++plane) {
                const int w = plane == 0 ? frame->width : (frame->width + 1) / 2;
                const int h = plane == 0 ? frame->height : (frame->height + 1) / 2;
                for (int y = 0; y < h; ++y) {
                    const std::uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
                    const auto [low, high] = std::minmax_element(row, row + w);
                    ranges[plane].low = std::min<int>(ranges[plane].low, *low);
                    ranges[plane].high = std::max<int>(ranges[plane].high, *high);
                }
            }
            pictures.push_back(ranges);
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
        drain();
    }
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    return pictures;
}

std::vector<float> sine(int frames, int channels, int rate, double frequency, double amplitude,
                        int offset = 0) {
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const float v =
            static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * (i + offset) / rate));
        for (int c = 0; c < channels; ++c) samples[static_cast<std::size_t>(i) * channels + c] = v;
    }
    return samples;
}

TEST(MovieWriterFrameRate, KeepsWholeRatesAndTheNtscFamilyExact) {
    const struct {
        double fps;
        FrameRate expected;
    } cases[] = {
        {30, {30, 1}},          {60, {60, 1}},           {29.97, {30000, 1001}},
        {59.94, {60000, 1001}}, {23.976, {24000, 1001}}, {29.97002997, {30000, 1001}},
        {12.5, {25, 2}},        {15, {15, 1}},
    };
    for (const auto& c : cases) {
        const FrameRate rate = FrameRate::fromFramesPerSecond(c.fps);
        EXPECT_EQ(rate, c.expected) << c.fps << " gave " << rate.numerator << "/" << rate.denominator;
    }
}

TEST(MovieWriter, WritesEveryContainerAndCodecItAccepts) {
    const struct {
        MovieContainer container;
        VideoCodec codec;
        const char* file;
        const char* brand;
        const char* codecName;
        const char* pixelFormat;
        const char* tag;  // pixel formats as the decoder gives them
    } cases[] = {
        {MovieContainer::Mp4, VideoCodec::H264, "a.mp4", "isom", "h264", "yuv420p", "avc1"},
        {MovieContainer::Mov, VideoCodec::H264, "a.mov", "qt  ", "h264", "yuv420p", "avc1"},
        {MovieContainer::M4v, VideoCodec::H264, "a.m4v", "M4V ", "h264", "yuv420p", "avc1"},
        {MovieContainer::Mov, VideoCodec::ProRes422LT, "lt.mov", "qt  ", "prores", "yuv422p10le", "apcs"},
        {MovieContainer::Mov, VideoCodec::ProRes422HQ, "hq.mov", "qt  ", "prores", "yuv422p10le", "apch"},
        {MovieContainer::Mov, VideoCodec::ProRes4444, "4444.mov", "qt  ", "prores", "yuva444p12le", "ap4h"},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MovieWriter writer(folder.file(c.file), videoOnly(c.container, smallVideo(c.codec)));
        ASSERT_TRUE(writer.startWriting()) << writer.error()->description();
        writer.startSession(MediaTime::zero());
        ASSERT_EQ(writeFrames(writer, 10, 64, 36), Status::Completed) << writer.error()->description();

        const decoded::Media media = decoded::decode(folder.file(c.file));
        EXPECT_EQ(media.majorBrand, c.brand);
        ASSERT_EQ(media.streams.size(), 1u);
        EXPECT_EQ(media.streams[0].codec, c.codecName);
        EXPECT_EQ(media.streams[0].pixelFormat, c.pixelFormat);
        EXPECT_EQ(media.streams[0].tag, c.tag);
        ASSERT_EQ(media.pictures.size(), 10u);
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(frameIndexOfColour(media.pictures[k].pixels->pixel(32, 18)), k);
            EXPECT_NEAR(media.pictures[k].time, k / 30.0, 1e-6);
        }
        EXPECT_NEAR(media.durationSeconds, 10 / 30.0, 0.002);
        const AssetRef asset = Asset::open(folder.file(c.file));
        ASSERT_EQ(asset->tracks(MediaType::Video).size(), 1u);
        EXPECT_EQ(asset->tracks(MediaType::Video)[0].formatName(), c.tag);
    }
}

TEST(MovieWriter, H264IsHighProfileAtTheRequestedRateAndKeyFrameInterval) {
    TestFolder folder;
    VideoSettings video = smallVideo();
    video.frameRate = FrameRate::fromFramesPerSecond(29.97);
    video.maxKeyFrameInterval = 29;  // 29.97 truncated, as the export asks
    video.averageBitRate = 5'000'000;
    MovieWriter writer(folder.file("ntsc.mp4"), videoOnly(MovieContainer::Mp4, video));
    ASSERT_TRUE(writer.startWriting());
    writer.startSession(MediaTime::zero());
    ASSERT_EQ(writeFrames(writer, 60, 64, 36), Status::Completed);

    const decoded::Media media = decoded::decode(folder.file("ntsc.mp4"));
    EXPECT_EQ(media.streams[0].profile, 100);  // High
    EXPECT_EQ(media.streams[0].frameRateNumerator, 30000);
    EXPECT_EQ(media.streams[0].frameRateDenominator, 1001);
    ASSERT_EQ(media.pictures.size(), 60u);
    int lastKey = -1;
    for (int k = 0; k < 60; ++k) {
        EXPECT_NEAR(media.pictures[k].time, k * 1001.0 / 30000.0, 1e-6) << k;
        if (media.pictures[k].keyFrame) lastKey = k;
        EXPECT_LT(k - lastKey, 29) << "no key frame for 29 frames before " << k;
    }
}

TEST(MovieWriter, H264SettingsReachTheEncoder) {
    // libx264 records its options in the stream itself.
    const struct {
        const char* name;
        std::optional<H264Preset> preset;
        bool realTime;
        bool reordering;
        std::vector<std::string> expected;
    } cases[] = {
        {"export default", std::nullopt, false, true, {"subme=2", "bframes=3", "keyint=30", "bitrate=5000"}},
        {"live default", std::nullopt, true, true, {"subme=0", "bframes=0", "keyint=30"}},
        {"explicit medium", H264Preset::Medium, false, true, {"subme=7"}},
        {"no reordering", std::nullopt, false, false, {"subme=2", "bframes=0"}},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VideoSettings video = smallVideo();
        video.preset = c.preset;
        video.expectsMediaDataInRealTime = c.realTime;
        video.allowFrameReordering = c.reordering;
        video.maxKeyFrameInterval = 30;
        video.averageBitRate = 5'000'000;
        const auto path = folder.file(std::string(c.name) + ".mp4");
        MovieWriter writer(path, videoOnly(MovieContainer::Mp4, video));
        ASSERT_TRUE(writer.startWriting());
        writer.startSession(MediaTime::zero());
        ASSERT_EQ(writeFrames(writer, 2, 64, 36), Status::Completed);
        const std::string bytes = readText(path);
        for (const auto& option : c.expected)
            EXPECT_NE(bytes.find(" " + option + " "), std::string::npos) << option;
    }
}

TEST(MovieWriter, RefusesCombinationsItCannotWrite) {
    TestFolder folder;
    const struct {
        const char* name;
        MovieWriterSettings settings;
        const char* mentions;
    } cases[] = {
        {"ProRes in MP4", videoOnly(MovieContainer::Mp4, smallVideo(VideoCodec::ProRes422HQ)), "QuickTime"},
        {"ProRes in M4V", videoOnly(MovieContainer::M4v, smallVideo(VideoCodec::ProRes4444)), "QuickTime"},
        {"video in M4A", videoOnly(MovieContainer::M4a), "M4A"},
        {"no tracks", MovieWriterSettings{}, "track"},
        {"size 1x1", videoOnly(MovieContainer::Mp4, smallVideo(VideoCodec::H264, 1, 1)), "1x1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            MovieWriter writer(folder.file("x.mp4"), c.settings);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.domain(), kWriterErrorDomain);
            EXPECT_EQ(e.code(), static_cast<int>(WriterErrorCode::InvalidSettings));
            EXPECT_NE(e.description().find(c.mentions), std::string::npos) << e.description();
        }
    }
    EXPECT_EQ(fileCount(folder.path()), 0u);
}

TEST(MovieWriter, EncodesEvenSizesAndScalesFramesOfAnotherSize) {
    TestFolder folder;
    const struct {
        const char* file;
        int movieWidth, movieHeight, frameWidth, frameHeight, encodedWidth, encodedHeight;
    } cases[] = {
        {"odd.mp4", 65, 37, 64, 36, 64, 36},    // the render size is the even size below
        {"crop.mp4", 65, 37, 65, 37, 64, 36},   // frames of the odd size itself are cropped
        {"scale.mp4", 64, 36, 32, 18, 64, 36},  // a smaller camera picture fills the movie
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MovieWriter writer(
            folder.file(c.file),
            videoOnly(MovieContainer::Mp4, smallVideo(VideoCodec::H264, c.movieWidth, c.movieHeight)));
        EXPECT_EQ(writer.encodedWidth(), c.encodedWidth);
        EXPECT_EQ(writer.encodedHeight(), c.encodedHeight);
        ASSERT_TRUE(writer.startWriting());
        writer.startSession(MediaTime::zero());
        ASSERT_EQ(writeFrames(writer, 3, c.frameWidth, c.frameHeight), Status::Completed);
        const decoded::Media media = decoded::decode(folder.file(c.file));
        EXPECT_EQ(media.streams[0].width, c.encodedWidth);
        EXPECT_EQ(media.streams[0].height, c.encodedHeight);
        ASSERT_EQ(media.pictures.size(), 3u);
        EXPECT_EQ(
            frameIndexOfColour(media.pictures[2].pixels->pixel(c.encodedWidth - 1, c.encodedHeight - 1)), 2);
    }
}

TEST(MovieWriter, SolidColoursDecodeToTheirBt709LimitedRangeSamples) {
    const struct {
        std::uint32_t argb;
        int y, cb, cr;
    } colours[] = {
        {0xffff0000u, 63, 102, 240},   // red
        {0xff00ff00u, 173, 42, 26},    // green
        {0xff808080u, 126, 128, 128},  // grey
        {0xffffffffu, 235, 128, 128},  // white
        {0xff1e90ffu, 126, 188, 73},   // a light blue
    };
    TestFolder folder;
    for (const bool realTime : {false, true}) {
        SCOPED_TRACE(realTime ? "real time" : "export");
        VideoSettings video = smallVideo();
        video.expectsMediaDataInRealTime = realTime;
        video.maxKeyFrameInterval = 1;  // every picture stands alone
        const std::filesystem::path path = folder.file(realTime ? "live.mp4" : "export.mp4");
        MovieWriter writer(path, videoOnly(MovieContainer::Mp4, video));
        ASSERT_TRUE(writer.startWriting());
        writer.startSession(MediaTime::zero());
        for (std::size_t k = 0; k < std::size(colours); ++k) {
            ASSERT_TRUE(writer.waitUntilReady(MediaKind::Video));
            ASSERT_TRUE(
                writer.appendVideo(colourFrame(64, 36, colours[k].argb), MediaTime(std::int64_t(k), 30)));
        }
        writer.finishWriting();
        ASSERT_EQ(writer.waitUntilDone(), Status::Completed);
        const auto pictures = yuvRanges(path);
        ASSERT_EQ(pictures.size(), std::size(colours));
        for (std::size_t k = 0; k < pictures.size(); ++k) {
            const int expected[3] = {colours[k].y, colours[k].cb, colours[k].cr};
            for (int plane = 0; plane < 3; ++plane) {
                EXPECT_GE(pictures[k][plane].low, expected[plane] - 2)
                    << "colour " << k << " plane " << plane;
                EXPECT_LE(pictures[k][plane].high, expected[plane] + 2)
                    << "colour " << k << " plane " << plane;
            }
        }
    }
}

TEST(MovieWriter, WritesMetadataItemsAsMdtaKeys) {
    TestFolder folder;
    for (MovieContainer container : {MovieContainer::Mp4, MovieContainer::Mov, MovieContainer::M4v}) {
        const auto path = folder.file("meta" + std::to_string(int(container)) + ".mp4");
        MovieWriterSettings settings = videoOnly(container);
        settings.metadata = {{"com.zelvo.content-type", "tutorial"}};
        MovieWriter writer(path, settings);
        ASSERT_TRUE(writer.startWriting());
        writer.startSession(MediaTime::zero());
        ASSERT_EQ(writeFrames(writer, 2, 64, 36), Status::Completed);
        const decoded::Media media = decoded::decode(path);
        EXPECT_EQ(
            media.metadata.count("com.zelvo.content-type") ? media.metadata.at("com.zelvo.content-type") : "",
            "tutorial")
            << int(container);
        EXPECT_NE(readText(path).find("mdta"), std::string::npos);
    }
}

TEST(MovieWriter, EncodesAacFromFloatAndInt16Samples) {
    TestFolder folder;
    const struct {
        const char* file;
        MovieContainer container;
        int rate, channels;
        AudioSampleFormat format;
        bool withVideo;
    } cases[] = {
        {"sys.m4a", MovieContainer::M4a, 48000, 2, AudioSampleFormat::Float32, false},
        {"voice.m4a", MovieContainer::M4a, 44100, 1, AudioSampleFormat::Int16, false},
        {"movie.mp4", MovieContainer::Mp4, 48000, 2, AudioSampleFormat::Float32, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MovieWriterSettings settings;
        settings.container = c.container;
        if (c.withVideo) settings.video = smallVideo();
        settings.audio = AudioSettings{c.rate, c.channels, c.format, 128000};
        MovieWriter writer(folder.file(c.file), settings);
        ASSERT_TRUE(writer.startWriting());
        writer.startSession(MediaTime::zero());
        // One second in 100 ms buffers.
        const int chunk = c.rate / 10;
        for (int b = 0; b < 10; ++b) {
            ASSERT_TRUE(writer.waitUntilReady(MediaKind::Audio));
            const auto samples = sine(chunk, c.channels, c.rate, 440, 0.5, b * chunk);
            const MediaTime time(std::int64_t(b) * chunk, c.rate);
            if (c.format == AudioSampleFormat::Float32) {
                ASSERT_TRUE(writer.appendAudio(samples.data(), chunk, time));
            } else {
                std::vector<std::int16_t> ints(samples.size());
                for (std::size_t i = 0; i < samples.size(); ++i)
                    ints[i] = std::int16_t(std::lround(samples[i] * 32767));
                ASSERT_TRUE(writer.appendAudio(ints.data(), chunk, time));
            }
            if (c.withVideo) {
                for (int k = b * 3; k < b * 3 + 3; ++k) {
                    ASSERT_TRUE(writer.waitUntilReady(MediaKind::Video));
                    ASSERT_TRUE(writer.appendVideo(colourFrame(64, 36, frameColour(k)), MediaTime(k, 30)));
                }
            }
        }
        writer.finishWriting();
        ASSERT_EQ(writer.waitUntilDone(), Status::Completed) << writer.error()->description();

        const decoded::Media media = decoded::decode(folder.file(c.file));
        EXPECT_EQ(media.audioSampleRate, c.rate);
        EXPECT_EQ(media.audioChannels, c.channels);
        const std::size_t frames = media.audio.size() / static_cast<std::size_t>(c.channels);
        EXPECT_NEAR(double(frames) / c.rate, 1.0, 0.03);
        // The middle of the tone keeps its level (0.5 peak: 0.354 RMS).
        EXPECT_NEAR(decoded::rms(media.audio, c.channels, 0, c.rate / 4, c.rate / 2), 0.354, 0.02);
        if (c.withVideo) {
            EXPECT_EQ(media.pictures.size(), 30u);
        }
    }
}

TEST(MovieWriter, StampsCountFromTheSessionStart) {
    TestFolder folder;
    MovieWriterSettings settings = videoOnly(MovieContainer::Mov);
    settings.audio = AudioSettings{};
    MovieWriter writer(folder.file("session.mov"), settings);
    ASSERT_TRUE(writer.startWriting());
    EXPECT_FALSE(writer.appendVideo(colourFrame(64, 36, frameColour(0)), MediaTime(5, 1)));  // no session yet
    const MediaTime start(3000, 600);                                                        // 5 s
    writer.startSession(start);
    // A frame before the session is dropped; the next ones start the movie at zero.
    ASSERT_TRUE(writer.appendVideo(colourFrame(64, 36, frameColour(9)), start - MediaTime(1, 30)));
    for (int k = 0; k < 6; ++k) {
        ASSERT_TRUE(writer.waitUntilReady(MediaKind::Video));
        ASSERT_TRUE(writer.appendVideo(colourFrame(64, 36, frameColour(k)), start + MediaTime(k, 30)));
    }
    // Audio: 0.5 s of tone, a gap of 0.5 s, then 0.5 s of tone again; half of the first buffer lies
    // before the session.
    auto first = sine(48000, 2, 48000, 440, 0.5);
    ASSERT_TRUE(writer.appendAudio(first.data(), 48000, start - MediaTime(1, 2)));
    auto second = sine(24000, 2, 48000, 440, 0.5);
    ASSERT_TRUE(writer.appendAudio(second.data(), 24000, start + MediaTime(1, 1)));
    writer.finishWriting();
    ASSERT_EQ(writer.waitUntilDone(), Status::Completed);

    const decoded::Media media = decoded::decode(folder.file("session.mov"));
    ASSERT_EQ(media.pictures.size(), 6u);
    EXPECT_NEAR(media.pictures[0].time, 0.0, 1e-6);
    EXPECT_EQ(frameIndexOfColour(media.pictures[0].pixels->pixel(0, 0)), 0);
    EXPECT_NEAR(media.audioStart, 0.0, 0.03);
    const std::size_t frames = media.audio.size() / 2;
    EXPECT_NEAR(frames / 48000.0, 1.5, 0.03);
    EXPECT_GT(decoded::rms(media.audio, 2, 0, 4800, 14400), 0.3);    // 0.1-0.4 s: tone
    EXPECT_LT(decoded::rms(media.audio, 2, 0, 28800, 14400), 0.01);  // 0.6-0.9 s: the gap is silent
    EXPECT_GT(decoded::rms(media.audio, 2, 0, 52800, 14400), 0.3);   // 1.1-1.4 s: tone
}

TEST(MovieWriter, InputsStopTakingMediaWhenFinishedOrTheWriterEnds) {
    TestFolder folder;
    MovieWriterSettings settings = videoOnly(MovieContainer::Mp4);
    settings.audio = AudioSettings{};
    MovieWriter writer(folder.file("ready.mp4"), settings);
    EXPECT_EQ(writer.status(), Status::Unknown);
    EXPECT_FALSE(writer.isReadyForMoreMediaData(MediaKind::Video));
    ASSERT_TRUE(writer.startWriting());
    EXPECT_FALSE(writer.startWriting());
    EXPECT_EQ(writer.status(), Status::Writing);
    writer.startSession(MediaTime::zero());
    EXPECT_TRUE(writer.isReadyForMoreMediaData(MediaKind::Video));
    ASSERT_TRUE(writer.appendVideo(colourFrame(64, 36, frameColour(0)), MediaTime::zero()));

    writer.markAsFinished(MediaKind::Video);
    EXPECT_FALSE(writer.isReadyForMoreMediaData(MediaKind::Video));
    EXPECT_FALSE(writer.waitUntilReady(MediaKind::Video));
    EXPECT_FALSE(writer.appendVideo(colourFrame(64, 36, frameColour(1)), MediaTime(1, 30)));
    EXPECT_TRUE(writer.isReadyForMoreMediaData(MediaKind::Audio));

    std::atomic<int> completed{-1};
    std::thread::id completionThread;
    writer.finishWriting([&](Status s) {
        completionThread = std::this_thread::get_id();
        completed = int(s);
    });
    EXPECT_FALSE(writer.waitUntilReady(MediaKind::Audio));
    EXPECT_EQ(writer.waitUntilDone(), Status::Completed);
    EXPECT_EQ(completed.load(), int(Status::Completed));
    EXPECT_NE(completionThread, std::this_thread::get_id());

    // A writer that never started reports its status at once.
    MovieWriter idle(folder.file("idle.mp4"), videoOnly(MovieContainer::Mp4));
    int idleStatus = -1;
    idle.finishWriting([&](Status s) { idleStatus = int(s); });
    EXPECT_EQ(idleStatus, int(Status::Unknown));
}

TEST(MovieWriter, BoundedQueueDrainsThroughThePump) {
    TestFolder folder;
    MovieWriterSettings settings = videoOnly(MovieContainer::Mp4);
    settings.videoQueueLimit = 1;
    MovieWriter writer(folder.file("pump.mp4"), settings);
    ASSERT_TRUE(writer.startWriting());
    writer.startSession(MediaTime::zero());
    int refused = 0;
    for (int k = 0; k < 40; ++k) {
        // An append never waits: with the queue full it is refused and the pump waits instead.
        while (!writer.appendVideo(colourFrame(64, 36, frameColour(k)), MediaTime(k, 30))) {
            ++refused;
            ASSERT_FALSE(writer.isReadyForMoreMediaData(MediaKind::Video) && refused > 100000);
            ASSERT_TRUE(writer.waitUntilReady(MediaKind::Video));
        }
    }
    writer.finishWriting();
    ASSERT_EQ(writer.waitUntilDone(), Status::Completed);
    EXPECT_EQ(decoded::decode(folder.file("pump.mp4")).pictures.size(), 40u);
}

TEST(MovieWriter, SuccessReplacesTheDestinationAndCancelKeepsIt) {
    TestFolder folder;
    const auto path = folder.file("movie.mov");
    writeText(path, "old movie");

    {
        MovieWriter writer(path, videoOnly(MovieContainer::Mov, smallVideo(VideoCodec::ProRes422HQ)));
        ASSERT_TRUE(writer.startWriting());
        writer.startSession(MediaTime::zero());
        for (int k = 0; k < 5; ++k) {
            ASSERT_TRUE(writer.waitUntilReady(MediaKind::Video));
            writer.appendVideo(colourFrame(64, 36, frameColour(k)), MediaTime(k, 30));
        }
        EXPECT_EQ(fileCount(folder.path()), 2u);  // the old file and the partial one beside it
        writer.cancelWriting();
        EXPECT_EQ(writer.status(), Status::Cancelled);
        EXPECT_FALSE(writer.waitUntilReady(MediaKind::Video));
        EXPECT_EQ(writer.waitUntilDone(), Status::Cancelled);
        writer.finishWriting();
        EXPECT_EQ(writer.status(), Status::Cancelled);
    }
    EXPECT_EQ(readText(path), "old movie");
    EXPECT_EQ(fileCount(folder.path()), 1u);

    {
        MovieWriter abandoned(path, videoOnly(MovieContainer::Mov));
        ASSERT_TRUE(abandoned.startWriting());
        abandoned.startSession(MediaTime::zero());
        abandoned.appendVideo(colourFrame(64, 36, frameColour(0)), MediaTime::zero());
    }  // destroyed unfinished
    EXPECT_EQ(readText(path), "old movie");
    EXPECT_EQ(fileCount(folder.path()), 1u);

    MovieWriter writer(path, videoOnly(MovieContainer::Mov));
    ASSERT_TRUE(writer.startWriting());
    writer.startSession(MediaTime::zero());
    ASSERT_EQ(writeFrames(writer, 4, 64, 36), Status::Completed);
    EXPECT_EQ(decoded::decode(path).pictures.size(), 4u);
    EXPECT_EQ(fileCount(folder.path()), 1u);
}

// Partial files of writers in this folder: ".<name>.XXXXXX.part".
std::vector<std::string> partialFilesOf(const std::filesystem::path& folder, const std::string& name) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string leaf = entry.path().filename();
        if (leaf.size() == name.size() + 13 && leaf.starts_with("." + name + ".") && leaf.ends_with(".part"))
            found.push_back(leaf);
    }
    return found;
}

// Writers killed mid-run leave their partial files; the next writer into that folder removes them,
// but not a live writer's, nor anything only named like one.
TEST(MovieWriter, StartingRemovesPartialFilesOfKilledRunsOnly) {
    TestFolder folder;
    TestFolder outside;
    writeText(outside.file("keep.mp4"), "outside");
    const std::filesystem::path out = folder.file("out");
    std::filesystem::create_directory(out);
    const std::vector<std::string> killed = {".movie.mp4.Ab3dE9.part", ".clip.gif.zZ09aa.part",
                                             "..mp4.AAAAAA.part"};
    for (const auto& name : killed) writeText(out / name, "killed run");
    const std::vector<std::string> lookalikes = {
        ".link.mp4.Ab3dE9.part",       // a symlink to a file outside
        ".dir.mp4.Ab3dE9.part",        // a folder
        ".movie.mp4.Ab3dE.part",       // five random letters
        ".movie.mp4.Ab-dE9.part",      // not a letter
        "movie.mp4.Ab3dE9.part",       // not hidden
        ".movie.mp4.Ab3dE9.part.mp4",  // not the extension
        ".Ab3dE9.part",                // no destination's name
        "movie.mp4",
    };
    std::filesystem::create_symlink(outside.file("keep.mp4"), out / lookalikes[0]);
    std::filesystem::create_directory(out / lookalikes[1]);
    for (std::size_t i = 2; i < lookalikes.size(); ++i) writeText(out / lookalikes[i], "not ours");

    MovieWriter live(out / "live.mov", videoOnly(MovieContainer::Mov));
    ASSERT_TRUE(live.startWriting());
    live.startSession(MediaTime::zero());
    ASSERT_EQ(partialFilesOf(out, "live.mov").size(), 1U);
    MovieWriter next(out / "next.mov", videoOnly(MovieContainer::Mov));
    ASSERT_TRUE(next.startWriting());
    next.startSession(MediaTime::zero());

    for (const auto& name : killed) EXPECT_FALSE(std::filesystem::exists(out / name)) << name;
    for (const auto& name : lookalikes)
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(out / name))) << name;
    EXPECT_EQ(readText(outside.file("keep.mp4")), "outside");
    EXPECT_EQ(partialFilesOf(out, "live.mov").size(), 1U);
    EXPECT_EQ(writeFrames(live, 3, 64, 36), Status::Completed);
    EXPECT_EQ(writeFrames(next, 3, 64, 36), Status::Completed);
    EXPECT_EQ(decoded::decode(out / "live.mov").pictures.size(), 3U);
    EXPECT_EQ(fileCount(out), lookalikes.size() + 2);
}

// The names of a movie's top-level boxes, up to the first one that is cut short.
std::vector<std::string> topLevelBoxes(const std::filesystem::path& path) {
    const std::string bytes = readText(path);
    std::vector<std::string> boxes;
    std::size_t at = 0;
    auto word = [&](std::size_t offset, int width) {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
        return value;
    };
    while (at + 8 <= bytes.size()) {
        std::uint64_t size = word(at, 4);
        if (size == 1 && at + 16 <= bytes.size()) size = word(at + 8, 8);
        if (size == 0) size = bytes.size() - at;
        if (size < 8 || at + size > bytes.size()) break;
        boxes.push_back(bytes.substr(at + 4, 4));
        at += size;
    }
    return boxes;
}

std::size_t countOf(const std::vector<std::string>& boxes, const std::string& name) {
    return static_cast<std::size_t>(std::count(boxes.begin(), boxes.end(), name));
}

// While it is written a fragmented movie is a run of fragments; once finished it is an ordinary
// movie with one index, with every frame and sample, and starts, trims and timings exactly as the
// same media written in one piece.
TEST(MovieWriter, FragmentedWritingFinishesAsTheMovieWrittenInOnePiece) {
    struct Case {
        MovieContainer container;
        bool video;
        bool audio;
    };
    const Case cases[] = {
        {MovieContainer::Mov, true, false},
        {MovieContainer::Mp4, true, true},
        {MovieContainer::M4a, false, true},
    };
    constexpr int kFrames = 75;  // 2.5 s: three fragments
    auto write = [](const std::filesystem::path& path, const Case& c, bool fragmented) {
        MovieWriterSettings settings;
        settings.container = c.container;
        settings.fragmented = fragmented;
        if (c.video) settings.video = smallVideo();  // with reordered frames
        if (c.audio) settings.audio = AudioSettings{};
        MovieWriter writer(path, settings);
        ASSERT_TRUE(writer.startWriting());
        writer.startSession(MediaTime::zero());
        const std::vector<float> block(2 * 1600, 0.25f);
        for (int k = 0; k < kFrames; ++k) {
            const MediaTime time(k, 30);
            if (c.video) {
                ASSERT_TRUE(writer.waitUntilReady(MediaKind::Video));
                ASSERT_TRUE(writer.appendVideo(colourFrame(64, 36, frameColour(k)), time));
            }
            if (c.audio) {
                ASSERT_TRUE(writer.waitUntilReady(MediaKind::Audio));
                ASSERT_TRUE(writer.appendAudio(block.data(), 1600, time));
            }
        }
        if (c.video) writer.markAsFinished(MediaKind::Video);
        if (c.audio) writer.markAsFinished(MediaKind::Audio);
        writer.finishWriting();
        ASSERT_EQ(writer.waitUntilDone(), Status::Completed);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.container));
        TestFolder folder;
        const auto path = folder.file(c.video ? "take.mov" : "take.m4a");
        const auto whole = folder.file(c.video ? "whole.mov" : "whole.m4a");
        write(path, c, true);
        write(whole, c, false);

        const auto boxes = topLevelBoxes(path);
        EXPECT_EQ(countOf(boxes, "moof"), 0u);
        EXPECT_EQ(countOf(boxes, "moov"), 1u);
        EXPECT_EQ(fileCount(folder.path()), 2u);
        const auto media = decoded::decode(path);
        const auto expected = decoded::decode(whole);
        EXPECT_NEAR(media.durationSeconds, expected.durationSeconds, 0.03);
        if (c.video) {
            ASSERT_EQ(media.pictures.size(), static_cast<std::size_t>(kFrames));
            for (int k = 0; k < kFrames; k += 7) {
                EXPECT_EQ(frameIndexOfColour(media.pictures[k].pixels->pixel(32, 18)), k);
                EXPECT_NEAR(media.pictures[k].time, expected.pictures[k].time, 1e-6);
            }
        }
        if (c.audio) {
            EXPECT_NEAR(media.audioStart, expected.audioStart, 1e-6);
            const double samples = static_cast<double>(media.audio.size()) / 2;
            EXPECT_GE(samples, static_cast<double>(expected.audio.size()) / 2);
            EXPECT_LE(samples, static_cast<double>(expected.audio.size()) / 2 + 1024);
        }
    }
}

// A recording killed mid-take keeps every whole fragment: its partial file plays up to at most a
// second before the kill, with the stream's parameters in the file. Media that stopped coming (a
// pause, a still screen) reaches the file without waiting for more.
TEST(MovieWriter, AKilledFragmentedWriterLeavesAMoviePlayableToItsLastFragment) {
    struct Case {
        const char* what;
        bool video;          // else sound alone, as the microphone and system audio are written
        int blocks;          // thirtieths of a second handed to the writer before the kill
        std::size_t wholeFragments;  // on disk when the kill comes
        bool stopped;                // nothing followed: the last fragment is cut on idle
    };
    const Case cases[] = {
        {"picture, still coming", true, 150, 4, false},
        {"picture, stopped coming", true, 45, 2, true},
        {"sound, still coming", false, 150, 4, false},
        {"sound, stopped coming", false, 45, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        const std::string name = c.video ? "screen.mov" : "audio.m4a";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            MovieWriterSettings settings;
            if (c.video) {
                VideoSettings video = smallVideo();
                video.expectsMediaDataInRealTime = true;  // as the capture writers encode
                settings = videoOnly(MovieContainer::Mov, video);
            } else {
                settings.container = MovieContainer::M4a;
                settings.audio = AudioSettings{};
            }
            settings.fragmented = true;
            MovieWriter writer(folder.file(name), settings);
            if (!writer.startWriting()) ::_exit(2);
            writer.startSession(MediaTime::zero());
            const MediaKind kind = c.video ? MediaKind::Video : MediaKind::Audio;
            for (int k = 0; k < c.blocks; ++k) {
                if (!writer.waitUntilReady(kind)) ::_exit(3);
                if (c.video) {
                    writer.appendVideo(colourFrame(64, 36, frameColour(k)), MediaTime(k, 30));
                } else {
                    const auto tone = sine(1600, 2, 48000, 1000, 0.5, k * 1600);
                    writer.appendAudio(tone.data(), 1600, MediaTime(k, 30));
                }
            }
            // Killed with the writer still writing, once that many fragments are whole on disk.
            const auto partial = partialFilesOf(folder.path(), name);
            if (partial.size() != 1) ::_exit(4);
            for (int tries = 0; tries < 20000; ++tries) {
                if (countOf(topLevelBoxes(folder.path() / partial[0]), "mdat") >= c.wholeFragments)
                    ::raise(SIGKILL);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ::_exit(5);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);

        const auto partial = partialFilesOf(folder.path(), name);
        ASSERT_EQ(partial.size(), 1u);
        const auto media = decoded::decode(folder.path() / partial[0]);
        const double given = c.blocks / 30.0;
        if (c.video) {
            // Within a second of what was given; where nothing followed, all but what the encoder
            // itself still held.
            const double played = static_cast<double>(media.pictures.size()) / 30;
            EXPECT_GE(played, given - 1.0);
            if (c.stopped) {
                EXPECT_GE(played, given - 0.2);
            }
            ASSERT_LE(media.pictures.size(), static_cast<std::size_t>(c.blocks));
            for (std::size_t k = 0; k < media.pictures.size(); ++k)
                ASSERT_EQ(frameIndexOfColour(media.pictures[k].pixels->pixel(32, 18)), static_cast<int>(k));
        } else {
            ASSERT_EQ(media.audioChannels, 2);
            const double played = static_cast<double>(media.audio.size()) / 2 / media.audioSampleRate;
            EXPECT_GE(played, given - 1.0);
            if (c.stopped) {
                EXPECT_GE(played, given - 0.1);
            }
            EXPECT_LE(played, given + 0.05);
            EXPECT_NEAR(decoded::rms(media.audio, 2, 0, 4800, 19200), 0.354, 0.02);
        }
    }
}

// Each fragment of a crash-safe movie starts on a keyframe, also where frames come slower than the
// movie's rate or at uneven times: keyframes are at most a second apart in media time.
TEST(MovieWriter, FragmentedMoviesHaveAKeyframeAtLeastEachSecond) {
    struct Case {
        const char* what;
        double step;  // seconds between frames; 0: uneven
        int maxKeyFrameInterval;
    };
    const Case cases[] = {
        {"at the rate, encoder's own interval", 1.0 / 30, 0},
        {"a slow camera, interval in frames", 1.0 / 8, 30},
        {"uneven, as a still screen sends", 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        VideoSettings video = smallVideo();
        video.expectsMediaDataInRealTime = true;
        video.maxKeyFrameInterval = c.maxKeyFrameInterval;
        MovieWriterSettings settings = videoOnly(MovieContainer::Mov, video);
        settings.fragmented = true;
        MovieWriter writer(folder.file("camera.mov"), settings);
        ASSERT_TRUE(writer.startWriting());
        writer.startSession(MediaTime::zero());
        // Uneven: bursts of seven frames a thirtieth apart, each followed by a gap of 0.3 to 0.9 s.
        const double gaps[] = {0.3, 0.5, 0.7, 0.9};
        std::vector<double> times;
        for (double t = 0; t < 6.0;) {
            times.push_back(t);
            const std::size_t n = times.size();
            t += c.step > 0 ? c.step : n % 7 == 0 ? gaps[(n / 7) % 4] : 1.0 / 30;
        }
        for (std::size_t k = 0; k < times.size(); ++k) {
            ASSERT_TRUE(writer.waitUntilReady(MediaKind::Video));
            ASSERT_TRUE(writer.appendVideo(colourFrame(64, 36, frameColour(static_cast<int>(k))),
                                           MediaTime(std::llround(times[k] * 3000), 3000)));
        }
        writer.markAsFinished(MediaKind::Video);
        writer.finishWriting();
        ASSERT_EQ(writer.waitUntilDone(), Status::Completed);

        const auto media = decoded::decode(folder.file("camera.mov"));
        ASSERT_EQ(media.pictures.size(), times.size());
        ASSERT_TRUE(media.pictures.front().keyFrame);
        double lastKey = 0;
        for (const auto& picture : media.pictures) {
            if (picture.keyFrame) lastKey = picture.time;
            if (picture.time - lastKey > 1.0 + 1e-6) {
                ADD_FAILURE() << "no keyframe for a second by " << picture.time;
                break;
            }
        }
    }
}

TEST(MovieWriter, FailsToStartWhereNoFileCanBeMade) {
    TestFolder folder;
    std::filesystem::create_directory(folder.file("movie.mp4"));
    const struct {
        const char* name;
        std::filesystem::path path;
        WriterErrorCode code;
    } cases[] = {
        {"missing folder", folder.file("gone") / "movie.mp4", WriterErrorCode::CannotCreateFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MovieWriter writer(c.path, videoOnly(MovieContainer::Mp4));
        EXPECT_FALSE(writer.startWriting());
        EXPECT_EQ(writer.status(), Status::Failed);
        ASSERT_TRUE(writer.error().has_value());
        EXPECT_EQ(writer.error()->code(), static_cast<int>(c.code));
        EXPECT_NE(writer.error()->description().find("movie.mp4"), std::string::npos);
        EXPECT_EQ(writer.waitUntilDone(), Status::Failed);
    }

    // A folder in the way of the destination: writing works, the final rename fails.
    MovieWriter writer(folder.file("movie.mp4"), videoOnly(MovieContainer::Mp4));
    ASSERT_TRUE(writer.startWriting());
    writer.startSession(MediaTime::zero());
    EXPECT_EQ(writeFrames(writer, 2, 64, 36), Status::Failed);
    EXPECT_EQ(writer.error()->code(), static_cast<int>(WriterErrorCode::WriteFailed));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("movie.mp4")));
    EXPECT_EQ(fileCount(folder.path()), 1u);
}

// The process may write at most 64 KB per file: the disk is "full" mid-movie.
int writeUntilTheDiskIsFull(const std::filesystem::path& folder) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    MovieWriter writer(folder / "full.mov",
                       videoOnly(MovieContainer::Mov, smallVideo(VideoCodec::ProRes422HQ, 320, 180)));
    if (!writer.startWriting()) return 11;
    writer.startSession(MediaTime::zero());
    for (int k = 0; k < 1000; ++k) {
        if (!writer.waitUntilReady(MediaKind::Video)) break;
        writer.appendVideo(colourFrame(320, 180, frameColour(k)), MediaTime(k, 30));
    }
    writer.finishWriting();
    if (writer.waitUntilDone() != Status::Failed) return 12;
    if (writer.error()->code() != static_cast<int>(WriterErrorCode::WriteFailed)) return 13;
    if (writer.error()->description().find("\"full.mov\"") == std::string::npos) return 14;
    if (readText(folder / "full.mov") != "old") return 15;
    if (fileCount(folder) != 1) return 16;
    return 0;
}

// A movie written for a file the user asked for is in the journal of writes, so a killed run's
// partial file goes at the next launch; a take's crash-safe movie is not, as its take restores it.
TEST(MovieWriterTest, OnlyAnOrdinaryMovieIsJournaledForRemovalIfTheRunIsKilled) {
    TestFolder folder;
    const std::filesystem::path journal = folder.file("journal");
    std::filesystem::create_directory(journal);
    WriteJournal::setFolder(journal);
    for (const bool fragmented : {false, true}) {
        SCOPED_TRACE(fragmented ? "crash-safe" : "ordinary");
        MovieWriterSettings settings = videoOnly(MovieContainer::Mov);
        settings.fragmented = fragmented;
        MovieWriter writer(folder.file(fragmented ? "take.mov" : "export.mov"), settings);
        ASSERT_TRUE(writer.startWriting());
        const auto records = std::distance(std::filesystem::directory_iterator(journal), {});
        EXPECT_EQ(records, fragmented ? 0 : 1);
        writer.cancelWriting();
    }
    WriteJournal::setFolder({});
}

TEST(MovieWriterDeathTest, FullDiskFailsTheRunAndKeepsTheOldFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestFolder folder;
    writeText(folder.file("full.mov"), "old");
    EXPECT_EXIT(std::exit(writeUntilTheDiskIsFull(folder.path())), testing::ExitedWithCode(0), "");
}

// Finishes a crash-safe movie of 45 frames when no file can be opened any more, so the copy into the
// ordinary layout cannot be made; 0 when the fragments became the movie.
int finishWithoutNewFiles(const std::filesystem::path& folder) {
    MovieWriterSettings settings = videoOnly(MovieContainer::Mov);
    settings.fragmented = true;
    MovieWriter writer(folder / "screen.mov", settings);
    if (!writer.startWriting()) return 10;
    writer.startSession(MediaTime::zero());
    for (int k = 0; k < 45; ++k) {
        if (!writer.waitUntilReady(MediaKind::Video)) return 11;
        writer.appendVideo(colourFrame(64, 36, frameColour(k)), MediaTime(k, 30));
    }
    writer.markAsFinished(MediaKind::Video);
    rlimit before{};
    getrlimit(RLIMIT_NOFILE, &before);
    const rlimit none{0, before.rlim_max};
    if (setrlimit(RLIMIT_NOFILE, &none) != 0) return 12;
    writer.finishWriting();
    const Status status = writer.waitUntilDone();
    setrlimit(RLIMIT_NOFILE, &before);
    if (status != Status::Completed) return 13;
    if (fileCount(folder) != 1) return 14;
    if (countOf(topLevelBoxes(folder / "screen.mov"), "moof") == 0) return 15;
    const auto media = decoded::decode(folder / "screen.mov");
    if (media.pictures.size() != 45) return 16;
    for (std::size_t k = 0; k < media.pictures.size(); ++k)
        if (frameIndexOfColour(media.pictures[k].pixels->pixel(32, 18)) != static_cast<int>(k)) return 17;
    return 0;
}

// A take is never lost to its finish: where the ordinary copy cannot be made, the fragments it
// played from become the movie.
TEST(MovieWriterDeathTest, AFragmentedMovieThatCannotBeCopiedIsKeptInFragments) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestFolder folder;
    EXPECT_EXIT(std::exit(finishWithoutNewFiles(folder.path())), testing::ExitedWithCode(0), "");
}

// A crash-safe movie on a disk that fills up, while it is written or as it finishes: the writer
// fails with the disk's reason and says so once, and the fragments that were whole before it stay at
// the destination and play, in order. Where not one fragment was whole, nothing is left.
TEST(MovieWriter, AFragmentedWriterOnAFullDiskKeepsItsWholeFragments) {
    enum class Room { half, fullAtTheFinish, theStartOnly };
    struct Case {
        const char* what;
        bool video;  // else sound alone, as the microphone and system audio are written
        Room room;
    };
    const Case cases[] = {
        {"picture", true, Room::half},
        {"sound", false, Room::half},
        {"picture, full as it finishes", true, Room::fullAtTheFinish},
        {"sound, full as it finishes", false, Room::fullAtTheFinish},
        {"picture, full before its first fragment", true, Room::theStartOnly},
    };
    constexpr int kBlocks = 150;  // thirtieths of a second offered
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.video ? "screen.mov" : "sysaudio.m4a";
        MovieWriterSettings settings;
        if (c.video) {
            VideoSettings video = smallVideo();
            video.expectsMediaDataInRealTime = true;
            settings = videoOnly(MovieContainer::Mov, video);
        } else {
            settings.container = MovieContainer::M4a;
            settings.audio = AudioSettings{};
        }
        settings.fragmented = true;
        const MediaKind kind = c.video ? MediaKind::Video : MediaKind::Audio;
        const auto write = [&](MovieWriter& writer, const std::function<void()>& beforeTheFinish = {}) {
            writer.startSession(MediaTime::zero());
            for (int k = 0; k < kBlocks && writer.waitUntilReady(kind); ++k) {
                if (c.video) {
                    writer.appendVideo(colourFrame(64, 36, frameColour(k)), MediaTime(k, 30));
                } else {
                    const auto tone = sine(1600, 2, 48000, 1000, 0.5, k * 1600);
                    writer.appendAudio(tone.data(), 1600, MediaTime(k, 30));
                }
            }
            if (beforeTheFinish) beforeTheFinish();
            writer.markAsFinished(kind);
            writer.finishWriting();
            return writer.waitUntilDone();
        };

        // The room, from the same media written without a limit: half of its fragments, what was
        // written when the finish comes, or the file's start and a few bytes.
        TestFolder unlimited;
        std::uintmax_t headerSize = 0;
        {
            MovieWriter probe(unlimited.file(name), settings);
            ASSERT_TRUE(probe.startWriting());
            const auto partial = partialFilesOf(unlimited.path(), name);
            ASSERT_EQ(partial.size(), 1u);
            headerSize = std::filesystem::file_size(unlimited.file(partial[0]));
            probe.cancelWriting();
            probe.waitUntilDone();
        }
        std::uintmax_t fragments = 0;
        {
            const FolderSpaceLimit measure(unlimited.path(), std::uint64_t{1} << 40);
            MovieWriter reference(unlimited.file(name), settings);
            ASSERT_TRUE(reference.startWriting());
            ASSERT_EQ(write(reference), Status::Completed);
            // What was written less the ordinary copy made of it.
            fragments = measure.used() - std::filesystem::file_size(unlimited.file(name));
        }
        const std::uintmax_t room = c.room == Room::half           ? fragments / 2
                                    : c.room == Room::theStartOnly ? headerSize + 16
                                                                   : std::uint64_t{1} << 40;
        const bool kept = c.room != Room::theStartOnly;

        TestFolder folder;
        FolderSpaceLimit limit(folder.path(), room);
        MovieWriter writer(folder.file(name), settings);
        std::mutex toldLock;
        std::vector<Error> told;
        writer.setFailureHandler([&](const Error& e) {
            std::lock_guard guard(toldLock);
            told.push_back(e);
        });
        ASSERT_TRUE(writer.startWriting());
        ASSERT_EQ(write(writer, [&] {
                      if (c.room == Room::fullAtTheFinish) limit.fill();
                  }),
                  Status::Failed);
        ASSERT_TRUE(writer.error());
        EXPECT_TRUE(isDiskFull(*writer.error()));
        EXPECT_NE(writer.error()->description().find("\"" + name + "\""), std::string::npos);
        EXPECT_NE(writer.error()->description().find("the disk is full"), std::string::npos);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(isDiskFull(told[0]));
        EXPECT_TRUE(partialFilesOf(folder.path(), name).empty());
        EXPECT_EQ(writer.keptWhatWasWritten(), kept);
        if (!kept) {
            EXPECT_FALSE(std::filesystem::exists(folder.file(name)));
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(folder.file(name)));
        EXPECT_LE(std::filesystem::file_size(folder.file(name)), room);
        const auto media = decoded::decode(folder.file(name));
        if (c.video) {
            ASSERT_GT(media.pictures.size(), 0u);
            ASSERT_LT(media.pictures.size(), static_cast<std::size_t>(kBlocks));
            for (std::size_t k = 0; k < media.pictures.size(); ++k)
                ASSERT_EQ(frameIndexOfColour(media.pictures[k].pixels->pixel(32, 18)), static_cast<int>(k));
        } else {
            ASSERT_EQ(media.audioChannels, 2);
            const double played = static_cast<double>(media.audio.size()) / 2 / media.audioSampleRate;
            EXPECT_GT(played, 0.5);
            EXPECT_LT(played, kBlocks / 30.0);
            EXPECT_NEAR(decoded::rms(media.audio, 2, 0, 4800, 19200), 0.354, 0.02);
        }
    }
}

TEST(MovieWriter, ProRes4444KeepsStraightAlpha) {
    TestFolder folder;
    MovieWriter writer(folder.file("alpha.mov"),
                       videoOnly(MovieContainer::Mov, smallVideo(VideoCodec::ProRes4444)));
    ASSERT_TRUE(writer.startWriting());
    writer.startSession(MediaTime::zero());
    // Premultiplied half-transparent orange: straight (255, 128, 0) at alpha 128.
    ASSERT_TRUE(writer.appendVideo(colourFrame(64, 36, 0x80804000u), MediaTime::zero()));
    writer.finishWriting();
    ASSERT_EQ(writer.waitUntilDone(), Status::Completed);
    const decoded::Media media = decoded::decode(folder.file("alpha.mov"));
    ASSERT_EQ(media.pictures.size(), 1u);
    const std::uint32_t p = media.pictures[0].pixels->pixel(10, 10);
    EXPECT_NEAR(int(p >> 24), 128, 2);
    EXPECT_NEAR(int((p >> 16) & 0xff), 255, 4);
    EXPECT_NEAR(int((p >> 8) & 0xff), 128, 4);
    EXPECT_NEAR(int(p & 0xff), 0, 4);
}

}  // namespace
}  // namespace zelvo
