#pragma once
// The export's own failures, in the system's error form (domain "Zelvo.ExportError").

#include "platform/core/Error.h"

#include <string>

namespace zelvo {

enum class ExportError {
    cannotCreateSession = 1,
    noVideoTracks = 2,
    // Refused before anything is built: a rate or size the encoder cannot take.
    invalidFrameRate = 3,
    invalidResolution = 4,
    // A visible layer's media file is missing, not a regular file, or not a readable movie.
    missingLayerMedia = 5,
};

Error makeExportError(ExportError error);
// missingLayerMedia, naming the file (its last component) and the layer.
// An empty `fileName`: the layer names no file at all.
Error missingLayerMediaError(const std::string& fileName, const std::string& layerName);

// The run was cancelled; the export service ends such a run silently.
inline constexpr const char* kExportCancelledDomain = "Zelvo.ExportCancelled";
Error exportCancelledError();
// The export's own cancellation, or the media layer's or a writer's, which a cancel causes.
bool isExportCancellation(const Error& error);

}  // namespace zelvo
