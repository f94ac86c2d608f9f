#pragma once
// Private to the capture writers: the movie the camera and device writers write, the check that its
// folder can take it, and the last picture held to the take's end.

#include "platform/media/MovieWriter.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace zelvo {

inline constexpr std::int64_t kDeviceMovieBitRate = 20'000'000;

// A QuickTime movie of that size in real time: H.264 ultrafast, 20 Mbit/s, no frame reordering.
std::unique_ptr<MovieWriter> makeDeviceMovie(const std::filesystem::path& url, int width, int height);

// Appends `picture` once more at `end` less a frame when the last one (at `last`) ends before the
// take does, so the movie runs to the stop; nothing without an end or a picture.
void holdLastPicture(MovieWriter& writer, const PixelBufferRef& picture, const MediaTime& last,
                     const std::optional<MediaTime>& end, const MediaTime& frameDuration);

// The last picture a camera or device movie was given, to hold it to the take's end at the source's
// own frame length. Belongs to the writer's queue.
struct HeldPicture {
    MediaTime time;
    MediaTime seen;
    // Between the last two pictures the source gave: a picture the encoder skipped under load
    // must not double the hold's frame length.
    MediaTime interval;
    PixelBufferRef image;

    void saw(const MediaTime& at);
    void wrote(const PixelBufferRef& picture, const MediaTime& at);
    // holdLastPicture with the source's frame length (within reason); lets go of the picture.
    void holdUntil(MovieWriter& writer, const std::optional<MediaTime>& end);
};

// Throws the writer's CannotCreateFile error when `url` has no folder to go into.
void checkMovieLocation(const std::filesystem::path& url);

}  // namespace zelvo
