#include "recording/RecordingCoordinator.h"

namespace zelvo {

RecordingCoordinator::~RecordingCoordinator() = default;

}  // namespace zelvo
