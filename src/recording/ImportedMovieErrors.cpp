#include "recording/ImportedMovieErrors.h"

#include "platform/media/MediaError.h"

namespace zelvo {
namespace {

std::string quoted(const std::filesystem::path& movie) {
    return "\u201c" + movie.filename().string() + "\u201d";
}

}  // namespace

Error importedMovieError(const std::filesystem::path& movie, const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) {
        // The decoder's own words about a broken file mean nothing to the person who chose it.
        const bool broken = own->domain() == kMediaErrorDomain &&
                            (own->code() == static_cast<int>(MediaErrorCode::DamagedFile) ||
                             own->code() == static_cast<int>(MediaErrorCode::DecodeFailed));
        return broken ? importedMovieUnreadablePicture(movie) : *own;
    }
    return mediaError(MediaErrorCode::Unreadable, "The movie " + quoted(movie) + " couldn't be read.");
}

Error importedMovieWithoutVideo(const std::filesystem::path& movie) {
    return mediaError(MediaErrorCode::NoSuchTrack,
                      "The file " + quoted(movie) + " has no video to record over. Choose a movie file.");
}

Error importedMovieUnreadablePicture(const std::filesystem::path& movie) {
    return mediaError(MediaErrorCode::DamagedFile,
                      "The movie " + quoted(movie) + " is damaged and can\u2019t be read. Choose another file.");
}

}  // namespace zelvo
