#pragma once
// What the movie writer is asked for: container, codec with its profile, even size, exact frame
// rate, bit rate, key-frame interval, the fixed sound format and the content-kind metadata.

#include "model/ExportSettings.h"
#include "model/VideoContentKind.h"
#include "platform/media/MovieWriter.h"

namespace zelvo {

// Throws the export's errors for a frame rate or size it refuses, and cannotCreateSession for ProRes
// in a container that cannot carry it (MPEG-4, M4V). `withAudio` adds the AAC track.
MovieWriterSettings writerSettings(const ExportSettings& settings, bool withAudio = true,
                                   VideoContentKind contentKind = VideoContentKind::none);

// The content kind as mdta items: none for `none`, else the common type and "com.zelvo.content-type".
std::vector<MetadataItem> contentKindMetadata(VideoContentKind kind);

}  // namespace zelvo
