#include "platform/media/MediaError.h"
#include "platform/media/MediaInput.h"
#include "platform/media/OutsideFile.h"

#include "FixtureMedia.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace zelvo {
namespace {

using fixture::TestFolder;

fixture::MovieSpec frames(int count) {
    fixture::MovieSpec spec;
    spec.frameCount = count;
    return spec;
}

MediaErrorCode codeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        EXPECT_EQ(error.domain(), kMediaErrorDomain);
        EXPECT_FALSE(error.description().empty());
        return static_cast<MediaErrorCode>(error.code());
    }
    ADD_FAILURE() << "no error thrown";
    return MediaErrorCode::InvalidArgument;
}

TEST(OutsideFile, OpensRegularFileAndReadsIt) {
    TestFolder folder;
    fixture::writeBytes(folder.file("a.bin"), {1, 2, 3, 4});
    OutsideFile file = OutsideFile::open(folder.file("a.bin"));
    EXPECT_EQ(file.size(), 4u);
    EXPECT_EQ(file.readAll(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(OutsideFile, RefusesWhatIsNotALocalRegularFile) {
    TestFolder folder;
    fixture::writeBytes(folder.file("real.bin"), {1, 2, 3});
    std::filesystem::create_symlink(folder.file("real.bin"), folder.file("link.bin"));
    std::filesystem::create_directory(folder.file("dir"));
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = folder.file("sock").string();
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    ::strcpy(addr.sun_path, sockPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const struct {
        std::filesystem::path path;
        MediaErrorCode code;
    } cases[] = {
        {folder.file("missing.mov"), MediaErrorCode::FileNotFound},
        {folder.file("real.bin/inside"), MediaErrorCode::FileNotFound},
        {"", MediaErrorCode::FileNotFound},
        {folder.file("link.bin"), MediaErrorCode::NotRegularFile},
        {folder.file("dir"), MediaErrorCode::NotRegularFile},
        {folder.file("fifo"), MediaErrorCode::NotRegularFile},  // must not block waiting for a writer
        {folder.file("sock"), MediaErrorCode::NotRegularFile},
        {"/dev/null", MediaErrorCode::NotRegularFile},
        {"/dev/zero", MediaErrorCode::NotRegularFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(codeOf([&] { OutsideFile::open(c.path); }), c.code);
    }
    ::close(sock);
}

TEST(OutsideFile, SizeCap) {
    TestFolder folder;
    fixture::writeBytes(folder.file("a.bin"), std::vector<std::uint8_t>(100, 7));
    EXPECT_NO_THROW(checkOutsideFile(folder.file("a.bin"), 100));
    EXPECT_EQ(codeOf([&] { checkOutsideFile(folder.file("a.bin"), 99); }), MediaErrorCode::FileTooLarge);
}

TEST(MediaInput, OpensWhitelistedContainers) {
    TestFolder folder;
    fixture::writeWav(folder.file("tone.wav"), 48000, 2, 0.1);
    fixture::writeMovie(folder.file("clip.mov"), frames(3));
    auto wav = MediaInput::open(folder.file("tone.wav"));
    ASSERT_EQ(wav->format()->nb_streams, 1u);
    EXPECT_EQ(wav->format()->streams[0]->codecpar->codec_type, AVMEDIA_TYPE_AUDIO);
    auto mov = MediaInput::open(folder.file("clip.mov"));
    EXPECT_EQ(mov->format()->streams[0]->codecpar->width, 64);
}

TEST(MediaInput, RefusesOtherFormatsAndNestedReferences) {
    TestFolder folder;
    fixture::writeWav(folder.file("tone.wav"), 48000, 1, 0.05);
    const std::string target = folder.file("tone.wav").string();
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        // Playlists and lists that would make FFmpeg open other files or URLs.
        {"list.m3u8",
         "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile://" + target + "\n#EXT-X-ENDLIST\n"},
        {"list.ffconcat", "ffconcat version 1.0\nfile '" + target + "'\n"},
        {"meta.txt", ";FFMETADATA1\ntitle=x\n"},
        {"sub.srt", "1\n00:00:01,000 --> 00:00:02,000\nhello\n\n"},
        {"plain.txt", "just some words, not media at all"},
        {"empty.mov", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::writeBytes(folder.file(c.name), {c.text.begin(), c.text.end()});
        EXPECT_EQ(codeOf([&] { MediaInput::open(folder.file(c.name)); }), MediaErrorCode::UnsupportedFormat);
    }
}

TEST(MediaInput, KindsNarrowTheWhitelist) {
    TestFolder folder;
    fixture::writeWav(folder.file("tone.wav"), 48000, 1, 0.05);
    MediaOpenOptions movies;
    movies.kinds = MediaKinds::Movies;
    EXPECT_EQ(codeOf([&] { MediaInput::open(folder.file("tone.wav"), movies); }),
              MediaErrorCode::UnsupportedFormat);
}

TEST(MediaInput, RefusesPicturesBeyondTheLimits) {
    TestFolder folder;
    fixture::writeMovie(folder.file("clip.mov"), frames(2));
    const auto limited = [](int w, int h, std::int64_t pixels) {
        MediaOpenOptions o;
        o.limits.maxWidth = w;
        o.limits.maxHeight = h;
        o.limits.maxPixels = pixels;
        return o;
    };
    for (const MediaOpenOptions& o :
         {limited(63, 36, 9999), limited(64, 35, 9999), limited(64, 36, 64 * 36 - 1)}) {
        EXPECT_EQ(codeOf([&] { MediaInput::open(folder.file("clip.mov"), o); }),
                  MediaErrorCode::ImageTooLarge);
    }
    EXPECT_NO_THROW(MediaInput::open(folder.file("clip.mov"), limited(64, 36, 64 * 36)));
}

TEST(MediaInput, TruncatedMovieIsAnErrorNotACrash) {
    TestFolder folder;
    fixture::writeMovie(folder.file("clip.mov"), frames(5));
    const auto bytes = fixture::readBytes(folder.file("clip.mov"));
    for (std::size_t keep : {std::size_t{8}, std::size_t{40}, bytes.size() / 3, bytes.size() - 16}) {
        fixture::writeBytes(folder.file("cut.mov"), {bytes.begin(), bytes.begin() + static_cast<long>(keep)});
        try {
            MediaInput::open(folder.file("cut.mov"));
        } catch (const Error& error) {
            EXPECT_EQ(error.domain(), kMediaErrorDomain);
        }
    }
}

// A WAV written byte by byte: RIFF header, a PCM fmt chunk, the given chunks, then `dataBytes` of
// silence (the data chunk may claim more than it holds).
struct WavChunk {
    std::string tag;
    std::uint32_t declared;  // the size field
    std::vector<std::uint8_t> bytes;
};

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putChunk(std::vector<std::uint8_t>& out, const WavChunk& chunk) {
    out.insert(out.end(), chunk.tag.begin(), chunk.tag.end());
    put32(out, chunk.declared);
    out.insert(out.end(), chunk.bytes.begin(), chunk.bytes.end());
}

std::vector<std::uint8_t> wavBytes(std::uint32_t rate, std::uint16_t channels,
                                   const std::vector<WavChunk>& chunks, std::uint32_t dataBytes,
                                   std::uint32_t dataDeclared) {
    std::vector<std::uint8_t> fmt;
    const std::uint16_t fields[] = {1, channels};
    for (std::uint16_t f : fields) fmt.insert(fmt.end(), {std::uint8_t(f), std::uint8_t(f >> 8)});
    put32(fmt, rate);
    put32(fmt, rate * channels * 2u);
    const std::uint16_t align = static_cast<std::uint16_t>(channels * 2), bits = 16;
    for (std::uint16_t f : {align, bits}) fmt.insert(fmt.end(), {std::uint8_t(f), std::uint8_t(f >> 8)});
    std::vector<std::uint8_t> body{'W', 'A', 'V', 'E'};
    putChunk(body, {"fmt ", static_cast<std::uint32_t>(fmt.size()), fmt});
    for (const WavChunk& chunk : chunks) putChunk(body, chunk);
    putChunk(body, {"data", dataDeclared, std::vector<std::uint8_t>(dataBytes, 0)});
    std::vector<std::uint8_t> file{'R', 'I', 'F', 'F'};
    put32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The process's peak resident memory in KiB (VmHWM); nothing where the kernel does not say.
std::optional<long> peakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return std::nullopt;
}

// Starts the peak afresh from what is resident now (5 to clear_refs) and returns it.
std::optional<long> restartPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return clear ? peakMemory() : std::nullopt;
}

TEST(MediaInput, HostileSoundHeadersAreDamagedBeforeAnythingLargeIsAllocated) {
    TestFolder folder;
    const std::vector<std::uint8_t> text{'a', 'b', 'c', 0};
    auto info = [&](std::uint32_t listDeclared, std::uint32_t nameDeclared) {
        std::vector<std::uint8_t> list{'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M'};
        put32(list, nameDeclared);
        list.insert(list.end(), text.begin(), text.end());
        return WavChunk{"LIST", listDeclared, list};
    };
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool opens;
    } cases[] = {
        // A sample rate that makes the resampler build gigabytes of tables.
        {"fast.wav", wavBytes(974'135'104, 1, {}, 64, 64), false},
        {"fastest-allowed.wav", wavBytes(384'000, 1, {}, 64, 64), true},
        {"many-channels.wav", wavBytes(48'000, 200, {}, 400, 400), false},
        // A LIST whose text claims almost 2 GB in a file of a few hundred bytes.
        {"long-list.wav", wavBytes(8000, 1, {info(0x7fff'fff0, 0x7500'0000)}, 500, 500), false},
        {"long-bext.wav", wavBytes(8000, 1, {{"bext", 0x7000'0000, {1, 2, 3}}}, 0, 0), false},
        // Honest metadata, and a recording cut off in its sound, still open.
        {"named.wav", wavBytes(8000, 1, {info(16, 4)}, 64, 64), true},
        {"cut-off.wav", wavBytes(8000, 1, {info(16, 4)}, 64, 1'000'000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 700u);
        fixture::writeBytes(folder.file(c.name), c.bytes);
        const std::optional<long> before = restartPeakMemory();
        if (c.opens) {
            EXPECT_NO_THROW(MediaInput::open(folder.file(c.name)));
        } else {
            EXPECT_EQ(codeOf([&] { MediaInput::open(folder.file(c.name)); }), MediaErrorCode::DamagedFile);
        }
        if (before) {
            EXPECT_LT(peakMemory().value_or(0) - *before, 64 * 1024) << "KiB more at the peak";
        }
    }
}

}  // namespace
}  // namespace zelvo
