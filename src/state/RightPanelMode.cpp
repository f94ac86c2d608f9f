#include "state/RightPanelMode.h"

namespace zelvo {
namespace {

constexpr EnumCase<RightPanelMode> kModes[] = {
    {RightPanelMode::layouts, "Layouts"},
    {RightPanelMode::camera, "Camera"},
    {RightPanelMode::cursor, "Cursor"},
    {RightPanelMode::touch, "Touch"},
    {RightPanelMode::transcript, "Transcript"},
    {RightPanelMode::captions, "Captions"},
    {RightPanelMode::audio, "Audio"},
    {RightPanelMode::settings, "Settings"},
    {RightPanelMode::keys, "Keys"},
    {RightPanelMode::layer, "Layer"},
};

}  // namespace

const EnumTable<RightPanelMode>& enumTable(RightPanelMode) {
    static constexpr EnumTable<RightPanelMode> table{"RightPanelMode", kModes};
    return table;
}

}  // namespace zelvo
