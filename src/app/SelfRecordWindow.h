#pragma once
// Which window "Record Zelvo Window" records. Plain values.

#include "capture/WindowInfo.h"
#include "platform/capture/ScreenContent.h"

#include <optional>
#include <vector>

namespace zelvo {

// The first window of the listing, in its order, that belongs to this program and is on screen;
// windows with no known owner are passed over. Any window of ours counts, panels included.
std::optional<CaptureWindow> selfRecordWindow(const std::vector<CaptureWindow>& windows,
                                              const OwnApplication& own);

}  // namespace zelvo
