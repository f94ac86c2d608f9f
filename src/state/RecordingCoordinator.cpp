#include "state/RecordingCoordinator.h"

namespace zelvo {

RecordingCoordinator::~RecordingCoordinator() = default;

}  // namespace zelvo
