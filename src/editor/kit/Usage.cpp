#include "editor/kit/Usage.h"

#include "accounts/AnalyticsService.h"
#include "state/EditorState.h"

namespace zelvo {

void trackUsage(EditorState& editor, AnalyticsEvent event, const AnalyticsProperties& properties) {
    if (AnalyticsService* analytics = editor.services().analytics) analytics->track(event, properties);
}

void trackUsage(EditorState& editor, AnalyticsEvent event, const AnalyticsProperties& properties,
                std::chrono::nanoseconds quiet) {
    if (AnalyticsService* analytics = editor.services().analytics) analytics->trackDebounced(event, properties, quiet);
}

}  // namespace zelvo
