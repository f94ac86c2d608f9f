#pragma once
// What is wrong with a movie chosen to record over, in the program's own words, for the import panel
// and the start of the take alike. Any thread; never throws.

#include "platform/core/Error.h"

#include <exception>
#include <filesystem>

namespace zelvo {

// The system's own error as it is, except that a damaged file is said so plainly; anything else
// becomes a plain sentence naming the file.
Error importedMovieError(const std::filesystem::path& movie, const std::exception& error);

Error importedMovieWithoutVideo(const std::filesystem::path& movie);

// The movie is damaged: it does not open, or its first picture cannot be decoded.
Error importedMovieUnreadablePicture(const std::filesystem::path& movie);

}  // namespace zelvo
