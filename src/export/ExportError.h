#pragma once
// The export's own failures, in the system's error form (domain "Zelvo.ExportError").

#include "platform/core/Error.h"

namespace zelvo {

enum class ExportError {
    cannotCreateSession = 1,
    noVideoTracks = 2,
    // Refused before anything is built: a rate or size the encoder cannot take.
    invalidFrameRate = 3,
    invalidResolution = 4,
};

Error makeExportError(ExportError error);

// The run was cancelled; the export service ends such a run silently.
inline constexpr const char* kExportCancelledDomain = "Zelvo.ExportCancelled";
Error exportCancelledError();
// The export's own cancellation, or the media layer's or a writer's, which a cancel causes.
bool isExportCancellation(const Error& error);

}  // namespace zelvo
