#pragma once
// Real media files for the tests of the project and style-preset services. Test-only.

#include <filesystem>
#include <fstream>
#include <string>

#include <QByteArray>

#include "platform/media/tests/FixtureMedia.h"

namespace zelvo::testing {

// A small real medium of the kind its extension names (.mov a movie, .m4a a sound, .wav a WAV,
// .png an image), with `tag` after its end so that copies of different media tell apart.
inline void writeMedia(const std::filesystem::path& path, const std::string& tag) {
    std::filesystem::create_directories(path.parent_path());
    const std::string extension = path.extension().string();
    if (extension == ".png") {
        static const char* const kPixel =
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";
        std::ofstream(path, std::ios::binary) << QByteArray::fromBase64(kPixel).toStdString();
    } else if (extension == ".wav") {
        fixture::writeWav(path, 48000, 1, 0.2);
    } else {
        fixture::MovieSpec spec;
        spec.frameCount = 3;
        spec.video = fixture::VideoCodec::Mjpeg;
        if (extension == ".m4a") {
            spec.video = fixture::VideoCodec::None;
            spec.audio = {{440, 0.5}};
            spec.audioSeconds = 0.2;
            spec.container = "ipod";
        }
        fixture::writeMovie(path, spec);
    }
    std::ofstream(path, std::ios::binary | std::ios::app) << tag;
}

}  // namespace zelvo::testing
