#pragma once
// The one way a panel reports a usage event: through the editor's analytics service when it has one
// (the tests' editors and a signed-out setup have none, and then nothing is sent). Main thread.

#include "accounts/AnalyticsEvent.h"
#include "platform/cloud/AnalyticsClient.h"

#include <chrono>

namespace zelvo {

class EditorState;

void trackUsage(EditorState& editor, AnalyticsEvent event, const AnalyticsProperties& properties = {});
// Once a run of edits (a drag, typing) has paused for `quiet`, with the run's last properties.
void trackUsage(EditorState& editor, AnalyticsEvent event, const AnalyticsProperties& properties,
                std::chrono::nanoseconds quiet);

}  // namespace zelvo
