#include "editor/panels/EditorPanels.h"

#include "editor/kit/PanelRegistry.h"
#include "editor/panels/AudioPanel.h"
#include "editor/panels/KeyboardOverlayPanel.h"
#include "editor/panels/LayoutsPanel.h"
#include "editor/panels/SettingsPanel.h"
#include "editor/panels/ThumbnailSettingsSection.h"
#include "state/EditorState.h"
#include "state/WallpaperLoader.h"

namespace zelvo {

void registerEditorPanels(PanelRegistry& registry) {
    registry.add(railPanel(RightPanelMode::layouts, "Layouts",
                           {RailGroup::beforeLayers, 0, "rectangle.3.group.fill", "Layouts"},
                           [](const PanelContext& context, QWidget* parent) -> QWidget* {
                               if (WallpaperLoader* wallpapers = context.services.wallpapers)
                                   return new LayoutsPanel(context.editor, context.services, *wallpapers, parent);
                               // Without the application's library the panel lists one of its own.
                               auto* own = new WallpaperLoader(
                                   systemWallpaperFolders(),
                                   context.editor.preferences().bundle().bundledBackgrounds());
                               auto* panel = new LayoutsPanel(context.editor, context.services, *own, parent);
                               own->setParent(panel);
                               return panel;
                           }));
    // The header's switch is on while the microphone is heard.
    registry.add(railPanel(RightPanelMode::audio, "Microphone", {RailGroup::afterLayers, 0, "speaker.wave.2.fill", "Audio"},
                           [](const PanelContext& context, QWidget* parent) -> QWidget* {
                               return new AudioPanel(context.editor, context.services.media, parent);
                           },
                           HeaderSwitch{[](EditorState& editor) {
                                            return bind::field(editor, records::audio, &AudioPanelSettings::muteMicrophone)
                                                .part<bool>([](const bool& muted) { return !muted; },
                                                            [](bool& muted, const bool& on) { muted = !on; });
                                        },
                                        [](EditorState& editor, bool) { editor.playback().syncAudioPlayerStates(); }}));
    registry.add(railPanel(RightPanelMode::keys, "Keys", {RailGroup::afterLayers, 3, "keyboard.fill", "Keys"},
                           [](const PanelContext& context, QWidget* parent) -> QWidget* {
                               return new KeyboardOverlayPanel(context.editor, parent);
                           }));
    registry.add(railPanel(RightPanelMode::settings, "Settings", {RailGroup::tools, 2, "gearshape", "Settings"},
                           [](const PanelContext& context, QWidget* parent) -> QWidget* {
                               EditorState& editor = context.editor;
                               const PanelServices services = context.services;
                               return new SettingsPanel(editor, services,
                                                        [&editor, services](QWidget* section) -> QWidget* {
                                                            return new ThumbnailSettingsSection(editor, services, section);
                                                        },
                                                        parent);
                           }));
}

}  // namespace zelvo
