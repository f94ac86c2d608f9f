#pragma once
// One render of a project into a movie file: the composition built from the snapshot, the
// composed video and the mixed sound read back and written by the movie writer, which writes beside
// the destination and renames into place only when the file is complete. Runs on the calling worker
// thread (the pump adds two threads of its own) and never touches the editor state.

#include "export/ExportCancellation.h"
#include "export/ExportSnapshot.h"
#include "model/ExportSettings.h"

#include <filesystem>
#include <functional>

namespace zelvo {

// Throws Error: the stages' and the writer's failures, or the export's cancellation error. An
// existing file at `output` is left as it was unless the render succeeds. `progress` is called on
// the pump's thread with at most 0.95.
void renderAndExport(const ExportSnapshot& snapshot, const ExportSettings& settings,
                     const std::filesystem::path& output, ExportCancellation& cancellation,
                     const std::function<void(double)>& progress);

}  // namespace zelvo
