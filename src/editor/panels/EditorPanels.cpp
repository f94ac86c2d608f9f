#include "editor/panels/EditorPanels.h"

#include "editor/kit/PanelRegistry.h"
#include "state/EditorState.h"

namespace zelvo {

void registerEditorPanels(PanelRegistry& registry) {
    registry.add({.mode = RightPanelMode::layouts,
                  .title = "Layouts",
                  .rail = RailEntry{RailGroup::beforeLayers, 0, "rectangle.3.group.fill", "Layouts"}});
    registry.add({.mode = RightPanelMode::audio,
                  .title = "Microphone",
                  .rail = RailEntry{RailGroup::afterLayers, 0, "speaker.wave.2.fill", "Audio"},
                  .headerSwitch = {
                      // On while the microphone is heard.
                      .binding = [](EditorState& editor) {
                          return bind::field(editor, records::audio, &AudioPanelSettings::muteMicrophone)
                              .part<bool>([](const bool& muted) { return !muted; },
                                          [](bool& muted, const bool& on) { muted = !on; });
                      },
                      .changed = [](EditorState& editor, bool) { editor.syncAudioPlayerStates(); },
                  }});
    registry.add({.mode = RightPanelMode::keys,
                  .title = "Keys",
                  .rail = RailEntry{RailGroup::afterLayers, 3, "keyboard.fill", "Keys"}});
    registry.add({.mode = RightPanelMode::settings,
                  .title = "Settings",
                  .rail = RailEntry{RailGroup::tools, 2, "gearshape", "Settings"}});
}

}  // namespace zelvo
