#pragma once
// Private to the camera and device writers: the movie both write, and the check that its folder
// can take it.

#include "platform/media/MovieWriter.h"

#include <filesystem>
#include <memory>

namespace zelvo {

inline constexpr std::int64_t kDeviceMovieBitRate = 20'000'000;

// A QuickTime movie of that size in real time: H.264 ultrafast, 20 Mbit/s, no frame reordering.
std::unique_ptr<MovieWriter> makeDeviceMovie(const std::filesystem::path& url, int width, int height);

// Throws the writer's CannotCreateFile error when `url` has no folder to go into.
void checkMovieLocation(const std::filesystem::path& url);

}  // namespace zelvo
