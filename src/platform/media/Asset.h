#pragma once
// A movie or sound file probed once: its tracks and their timing, sizes and formats. Immutable after
// open, so one Asset is shared freely between threads (std::shared_ptr<const Asset>).

#include "platform/core/Geometry.h"
#include "platform/core/MediaTime.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvo {

enum class MediaType { Video, Audio };

struct AssetTrack {
    std::int32_t trackID = 0;  // the container's track id (1-based), unique within the asset
    MediaType mediaType = MediaType::Video;
    MediaTimeRange timeRange;  // in the stream's own timescale
    Size naturalSize;          // video: coded width and height before the preferred transform
    // Video: turns the natural picture upright for display, with the turned picture placed at the
    // origin (a quarter turn clockwise of a W x H picture is {0, 1, -1, 0, H, 0}).
    AffineTransform preferredTransform;
    double nominalFrameRate = 0;              // video: frames per second, 0 when unknown
    std::optional<std::uint32_t> formatCode;  // the first format's four-character code, 'avc1' = 0x61766331
    int sampleRate = 0;                       // audio
    int channelCount = 0;                     // audio
    int streamIndex = -1;                     // the demuxer's stream, for the readers

    // The four characters of formatCode, most significant byte first; empty without a code.
    std::string formatName() const;
    // Rotation of the preferred transform in whole degrees clockwise (0, 90, 180, 270).
    int rotationDegrees() const;
};

class Asset {
public:
    // Probes the file through the safe open of outside media. Throws zelvo::Error (Zelvo.MediaError).
    static std::shared_ptr<const Asset> open(const std::filesystem::path& path);
    // The same for a movie the user has just chosen (an import, a closing clip, a panel's movie):
    // also refused, with the file's name, when its data stops before the length its index states.
    static std::shared_ptr<const Asset> openChosen(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    // The end of the longest track; zero for a file without audio or video tracks.
    MediaTime duration() const { return duration_; }
    const std::vector<AssetTrack>& tracks() const { return tracks_; }
    std::vector<AssetTrack> tracks(MediaType type) const;
    const AssetTrack* track(std::int32_t trackID) const;

private:
    Asset() = default;
    static std::shared_ptr<const Asset> open(const std::filesystem::path& path, bool wholeMediaData);

    std::filesystem::path path_;
    MediaTime duration_ = MediaTime::zero();
    std::vector<AssetTrack> tracks_;
};

using AssetRef = std::shared_ptr<const Asset>;

}  // namespace zelvo
