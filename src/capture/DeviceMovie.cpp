#include "capture/DeviceMovie.h"

#include "platform/media/WriterError.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace zelvo {

std::unique_ptr<MovieWriter> makeDeviceMovie(const std::filesystem::path& url, int width, int height) {
    MovieWriterSettings settings;
    settings.container = MovieContainer::Mov;
    VideoSettings video;
    video.codec = VideoCodec::H264;
    video.width = width;
    video.height = height;
    // No rate is expected of the device; this only sets how finely stamps are kept.
    video.frameRate = FrameRate{60, 1};
    video.averageBitRate = kDeviceMovieBitRate;
    video.preset = H264Preset::Ultrafast;
    video.allowFrameReordering = false;
    video.expectsMediaDataInRealTime = true;
    // Keyframes about each second at the rates cameras deliver; the writer adds one where frames come
    // slower, for the crash-safe fragments.
    video.maxKeyFrameInterval = 30;
    settings.video = video;
    settings.fragmented = true;
    return std::make_unique<MovieWriter>(url, settings);
}

void holdLastPicture(MovieWriter& writer, const PixelBufferRef& picture, const MediaTime& last,
                     const std::optional<MediaTime>& end, const MediaTime& frameDuration) {
    if (!end || !picture || !last.isNumeric() || !end->isNumeric()) return;
    const MediaTime at = *end - frameDuration;
    if (!(last < at)) return;
    if (writer.waitUntilReady(MediaKind::Video)) writer.appendVideo(picture, at);
}

void HeldPicture::saw(const MediaTime& at) {
    if (seen.isNumeric() && seen < at) interval = at - seen;
    seen = at;
}

void HeldPicture::wrote(const PixelBufferRef& picture, const MediaTime& at) {
    time = at;
    image = picture;
}

void HeldPicture::holdUntil(MovieWriter& writer, const std::optional<MediaTime>& end) {
    const double seconds = interval.isNumeric() ? interval.seconds() : 0;
    const double frame = std::clamp(seconds, 1.0 / 120, 0.1);
    holdLastPicture(writer, image, time, end, MediaTime(static_cast<std::int64_t>(std::llround(frame * 1e6)), 1'000'000));
    image.reset();
}

void checkMovieLocation(const std::filesystem::path& url) {
    std::error_code ec;
    const bool usable = !url.filename().empty() && std::filesystem::is_directory(url.parent_path(), ec);
    if (!usable)
        throw writerError(WriterErrorCode::CannotCreateFile,
                          "The file “" + url.filename().string() + "” could not be created.");
}

}  // namespace zelvo
