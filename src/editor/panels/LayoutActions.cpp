#include "editor/panels/LayoutActions.h"

#include "editor/panels/PanelRows.h"
#include "state/AppState.h"
#include "state/EditorState.h"

namespace zelvo {
namespace {

// The layers as the layout places them, matched by layer id alone, or none when it places none.
std::optional<std::vector<VideoLayer>> arranged(const EditorState& editor, const Layout& layout) {
    Layout byID = layout;
    for (auto& entry : byID.layerProperties) {
        entry.second.sourceType.reset();
        entry.second.order.reset();
    }
    std::vector<VideoLayer> layers = editor.layers();
    if (arrangeLayers(byID, layers) == 0) return std::nullopt;
    return layers;
}

void setSize(AppState& app, VideoResolution size, ExportPreset preset, const std::string& label) {
    ExportSettings settings = app.exportSettings();
    settings.resolution = size;
    settings.preset = preset;
    app.setExportSettings(std::move(settings));
    trackUsage(app.editorState(), AnalyticsEvent::canvasSizeChanged, {{"preset", label}});
}

}  // namespace

std::vector<StandardLayout> offeredStandardLayouts(const EditorState& editor) {
    std::vector<StandardLayout> offered;
    for (StandardLayout& layout : standardLayouts())
        if (layout.isOffered(editor.layers().size(), editor.cursorSettings())) offered.push_back(std::move(layout));
    return offered;
}

std::vector<Layout> offeredSavedLayouts(const EditorState& editor) {
    const auto count = static_cast<std::int64_t>(editor.layers().size());
    std::vector<Layout> offered;
    for (const Layout& layout : editor.savedLayouts())
        if (layout.layerCount == 0 || layout.layerCount == count) offered.push_back(layout);
    return offered;
}

void tapStandardLayout(EditorState& editor, const StandardLayout& layout) {
    editor.pushUndo();
    std::vector<VideoLayer> layers = editor.layers();
    layout.apply(layers);
    editor.setLayers(std::move(layers));
}

bool applySavedLayout(EditorState& editor, const Layout& layout) {
    std::optional<std::vector<VideoLayer>> layers = arranged(editor, layout);
    if (!layers) return false;
    editor.pushUndo();
    editor.setLayers(std::move(*layers));
    trackUsage(editor, AnalyticsEvent::layoutApplied, {{"name", layout.name}});
    return true;
}

bool addLayoutKeyframe(EditorState& editor, const Layout& layout) {
    std::optional<std::vector<VideoLayer>> layers = arranged(editor, layout);
    if (!layers) return false;
    editor.setLayers(std::move(*layers));
    // The step comes after the arrangement: one Undo takes back the keyframe alone.
    editor.pushUndo();
    editor.addViewKeyframe(editor.playhead(), layout.name);
    return true;
}

void deleteSavedLayout(EditorState& editor, const Uuid& id) {
    std::vector<Layout> layouts = editor.savedLayouts();
    std::erase_if(layouts, [&](const Layout& layout) { return layout.id == id; });
    editor.setSavedLayouts(std::move(layouts));  // stores the list
    trackUsage(editor, AnalyticsEvent::layoutDeleted);
}

void createOpeningSlide(EditorState& editor) {
    // One assignment, so the overlays track is rebuilt once.
    ThumbnailSettings slide = editor.thumbnailSettings();
    slide.isEnabled = true;
    if (slide.overlayText.empty()) slide.overlayText = "Zelvo";
    editor.setThumbnailSettings(std::move(slide));
    editor.playback().seek(0);
    editor.setRightPanelMode(RightPanelMode::settings);
    editor.setSelectedLayerID(std::nullopt);
    trackUsage(editor, AnalyticsEvent::thumbnailToggled, {{"enabled", true}, {"source", std::string("layouts")}});
}

std::vector<CanvasPreset> offeredCanvasPresets(const EditorState& editor) {
    return canvasPresets(editor.originalRecordingResolution());
}

void chooseCanvasPreset(AppState& app, const CanvasPreset& preset) {
    const std::optional<VideoResolution> size = preset.effectiveSize(app.editorState().originalRecordingResolution());
    if (!size) return;
    setSize(app, *size, preset.preset, preset.label);
}

std::optional<VideoResolution> applyCustomCanvasSize(AppState& app, std::string_view width, std::string_view height) {
    const std::optional<VideoResolution> size = customCanvasSize(width, height);
    if (size) setSize(app, *size, ExportPreset::custom, "Custom");
    return size;
}

}  // namespace zelvo
