#include "editor/touch/TouchEdits.h"
#include "editor/kit/Usage.h"

#include "accounts/AnalyticsService.h"

#include <algorithm>

namespace zelvo::touch {
namespace {

AnalyticsProperties kindProperty(TouchGestureKind kind) {
    return {{"kind", std::string(enumTable(kind).rawValue(kind))}};
}

const TouchGesture* find(const std::vector<TouchGesture>& gestures, const std::optional<Uuid>& id) {
    if (!id) return nullptr;
    const auto it = std::find_if(gestures.begin(), gestures.end(), [&](const TouchGesture& g) { return g.id == *id; });
    return it == gestures.end() ? nullptr : &*it;
}

}  // namespace

std::optional<TouchGesture> selectedGesture(const EditorState& editor) {
    const TouchGesture* g = find(editor.timeline().touchGestures(), editor.selectedTouchGestureID());
    if (g == nullptr) return std::nullopt;
    return *g;
}

std::vector<const TouchGesture*> gesturesByStart(const std::vector<TouchGesture>& gestures) {
    std::vector<const TouchGesture*> sorted;
    sorted.reserve(gestures.size());
    for (const TouchGesture& g : gestures) sorted.push_back(&g);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TouchGesture* a, const TouchGesture* b) { return a->startTime < b->startTime; });
    return sorted;
}

Uuid addGesture(EditorState& editor, TouchGestureKind kind) {
    editor.pushUndo();
    const TouchGesture gesture = TouchGesture::madeWithin(kind, editor.playhead(), editor.timeline().duration());
    std::vector<TouchGesture> gestures = editor.timeline().touchGestures();
    gestures.push_back(gesture);
    editor.timeline().setTouchGestures(std::move(gestures));
    editor.setSelectedTouchGestureID(gesture.id);
    trackUsage(editor, AnalyticsEvent::touchGestureAdded, kindProperty(kind));
    return gesture.id;
}

void selectGesture(EditorState& editor, const Uuid& id) {
    const TouchGesture* g = find(editor.timeline().touchGestures(), id);
    if (g == nullptr) return;
    const double middle = g->startTime + 0.5 * g->duration;
    editor.setSelectedTouchGestureID(id);
    editor.playback().seek(middle);
}

void deleteGesture(EditorState& editor, const Uuid& id) {
    const TouchGesture* g = find(editor.timeline().touchGestures(), id);
    if (g == nullptr) return;
    const TouchGestureKind kind = g->kind;
    editor.pushUndo();
    std::vector<TouchGesture> gestures = editor.timeline().touchGestures();
    std::erase_if(gestures, [&](const TouchGesture& each) { return each.id == id; });
    editor.timeline().setTouchGestures(std::move(gestures));
    if (editor.selectedTouchGestureID() == id) editor.setSelectedTouchGestureID(std::nullopt);
    trackUsage(editor, AnalyticsEvent::touchGestureDeleted, kindProperty(kind));
}

Binding<TouchGesture> selectedGestureBinding(EditorState& editor) {
    return Binding<TouchGesture>(
        editor, [](const EditorState& e) { return selectedGesture(e); },
        [](EditorState& e, const TouchGesture& changed) {
            std::vector<TouchGesture> gestures = e.timeline().touchGestures();
            const auto it = std::find_if(gestures.begin(), gestures.end(),
                                         [&](const TouchGesture& g) { return g.id == changed.id; });
            if (it == gestures.end()) return;
            *it = changed;
            e.timeline().setTouchGestures(std::move(gestures));
            trackUsage(e, AnalyticsEvent::touchGestureEdited, kindProperty(changed.kind), kEditEventDelay);
        },
        {&EditorState::selectedTouchGestureIDChanged});
}

Binding<TouchGestureKind> gestureKindBinding(EditorState& editor) {
    return selectedGestureBinding(editor).part<TouchGestureKind>(
        [](const TouchGesture& g) { return g.kind; }, [](TouchGesture& g, const TouchGestureKind& kind) { g.convert(kind); });
}

Binding<int> gestureFingerBinding(EditorState& editor) {
    return selectedGestureBinding(editor).part<int>([](const TouchGesture& g) { return g.fingerCount; },
                                                    [](TouchGesture& g, const int& count) {
                                                        g.fingerCount = count;
                                                        g.rebuildFingers();
                                                    });
}

Binding<double> gestureDurationBinding(EditorState& editor) {
    return selectedGestureBinding(editor).part<double>(
        [](const TouchGesture& g) { return g.duration; },
        [&editor](TouchGesture& g, const double& duration) { g.retimeWithin(duration, editor.timeline().duration()); });
}

TouchGesture withDirection(TouchGesture gesture, TouchDirection direction) {
    gesture.direction = direction;
    gesture.rebuildFingers();
    return gesture;
}

void sendStyleChanged(EditorState& editor) { trackUsage(editor, AnalyticsEvent::touchStyleChanged, {}, kEditEventDelay); }

}  // namespace zelvo::touch
