#pragma once
// Tiny media made inside tests: movies whose frame colour encodes the frame index, sine tones, WAV
// files and a private temporary folder to hold them. Test-only; never linked into the application.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zelvo::fixture {

// A fresh folder (mode 0700) removed with everything in it on destruction.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
// Cuts the movie at `path` (one with its index first) `fraction` of the way through its media data,
// as a copy or download that stopped part-way leaves it; its index still promises the whole length.
// Throws std::runtime_error when it has no media data.
void cutMediaData(const std::filesystem::path& path, double fraction);

// The colour of frame `index` as 0xAARRGGBB: index steps of 16 levels spread over the three channels,
// far enough apart to survive near-lossless coding. Indices up to 4095 are distinct.
std::uint32_t frameColour(int index);
// The index whose colour is nearest to `argb`, the inverse of frameColour.
int frameIndexOfColour(std::uint32_t argb);

enum class VideoCodec {
    None,
    Mjpeg,  // every frame a key frame
    H264,   // libx264, qp 0 (lossless), key frames every `keyInterval` frames
    Png,    // lossless, exact colours, keeps alpha
};

struct ToneTrack {
    double frequency = 440;  // sine
    double amplitude = 0.5;  // peak, 0..1
};

struct MovieSpec {
    int width = 64;
    int height = 36;
    int frameCount = 30;
    int fps = 30;        // frames per second; frame k is stamped k/fps
    int firstIndex = 0;  // the colour index of the first frame
    VideoCodec video = VideoCodec::H264;
    int keyInterval = 10;
    int alpha = 255;                // straight alpha of the frame colour; only Png keeps it
    bool markCorner = false;        // a white 8 x 8 square at the top-left, to see orientation
    int rotationDegrees = 0;        // written as the display matrix of the video track
    std::vector<ToneTrack> audio;   // one AAC track per entry, 48 kHz stereo, lasting the video's length
    double audioSeconds = -1;       // audio length when there is no video (or to override)
    std::string container = "mov";  // muxer name: "mov", "mp4", "ipod"
    bool indexFirst = false;        // the index ahead of the pictures, so that a copy cut short still opens
    int bFrames = 0;  // H264: pictures predicted from both sides between the others (then qp 10)
};

// Writes the movie; throws std::runtime_error on failure (tests only).
void writeMovie(const std::filesystem::path& path, const MovieSpec& spec);

// 16-bit PCM WAV of a sine tone.
void writeWav(const std::filesystem::path& path, int sampleRate, int channels, double seconds,
              double frequency = 440, double amplitude = 0.5);
// 16-bit PCM WAV of these interleaved samples.
void writeWav(const std::filesystem::path& path, int sampleRate, int channels,
              std::span<const std::int16_t> samples);

}  // namespace zelvo::fixture
