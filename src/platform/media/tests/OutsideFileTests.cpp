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
#include <functional>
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

}  // namespace
}  // namespace zelvo
