// Feeds arbitrary bytes through the safe open, the probe and the first pictures and sound, the way
// an outside file reaches them. Any outcome but a crash, a hang or a leak is fine.
#include "platform/core/Error.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioTrackDecoder.h"
#include "platform/media/VideoTrackDecoder.h"

extern "C" {
#include <libavutil/log.h>
}

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Scratch {
    std::filesystem::path folder;
    std::filesystem::path file;
    Scratch() {
        av_log_set_level(AV_LOG_QUIET);
        std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        file = folder / "input";
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    {
        std::ofstream out(scratch.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        const zelvo::AssetRef asset = zelvo::Asset::open(scratch.file);
        for (const zelvo::AssetTrack& track : asset->tracks()) {
            try {
                if (track.mediaType == zelvo::MediaType::Video) {
                    zelvo::VideoTrackDecoder decoder(*asset, track.trackID);
                    for (int k = 0; k < 3; ++k) decoder.frameAt(zelvo::MediaTime(k, 10));
                } else {
                    zelvo::AudioTrackDecoder decoder(*asset, track.trackID, 48000, 2);
                    std::vector<float> samples;
                    decoder.read(samples, 4096);
                }
            } catch (const zelvo::Error&) {
            }
        }
    } catch (const zelvo::Error&) {
    }
    return 0;
}
