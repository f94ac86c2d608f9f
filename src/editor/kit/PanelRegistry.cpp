#include "editor/kit/PanelRegistry.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <tuple>

namespace zelvo {
namespace {

bool sameSlot(const PanelDescriptor& a, const PanelDescriptor& b) {
    if (a.mode) return a.mode == b.mode;
    return b.inspector && a.inspector->inspector == b.inspector->inspector;
}

}  // namespace

PanelDescriptor railPanel(RightPanelMode mode, std::string title, RailEntry rail, PanelFactory factory,
                          HeaderSwitch headerSwitch) {
    PanelDescriptor d;
    d.mode = mode;
    d.title = std::move(title);
    d.rail = std::move(rail);
    d.headerSwitch = std::move(headerSwitch);
    d.factory = std::move(factory);
    return d;
}

PanelDescriptor layerInspector(InspectorEntry entry, std::string title, PanelFactory factory) {
    PanelDescriptor d;
    d.inspector = entry;
    d.title = std::move(title);
    d.factory = std::move(factory);
    return d;
}

void PanelRegistry::add(PanelDescriptor descriptor) {
    if (descriptor.mode.has_value() == descriptor.inspector.has_value()) {
        log("[Panels] ", "refused the descriptor \"" + descriptor.title + "\": it needs a mode or an inspector");
        return;
    }
    const auto same = std::find_if(descriptors_.begin(), descriptors_.end(),
                                   [&](const PanelDescriptor& d) { return sameSlot(d, descriptor); });
    if (same != descriptors_.end())
        *same = std::move(descriptor);
    else
        descriptors_.push_back(std::move(descriptor));
}

const PanelDescriptor* PanelRegistry::panel(RightPanelMode mode) const {
    for (const PanelDescriptor& d : descriptors_)
        if (d.mode == mode) return &d;
    return nullptr;
}

const PanelDescriptor* PanelRegistry::inspector(LayerInspector inspector) const {
    for (const PanelDescriptor& d : descriptors_)
        if (d.inspector && d.inspector->inspector == inspector) return &d;
    return nullptr;
}

std::vector<const PanelDescriptor*> PanelRegistry::railPanels() const {
    std::vector<const PanelDescriptor*> out;
    for (const PanelDescriptor& d : descriptors_)
        if (d.mode && d.rail) out.push_back(&d);
    std::stable_sort(out.begin(), out.end(), [](const PanelDescriptor* a, const PanelDescriptor* b) {
        return std::tie(a->rail->group, a->rail->order) < std::tie(b->rail->group, b->rail->order);
    });
    return out;
}

std::vector<const PanelDescriptor*> PanelRegistry::inspectors(LayerTab tab) const {
    std::vector<const PanelDescriptor*> out;
    for (const PanelDescriptor& d : descriptors_)
        if (d.inspector && d.inspector->tab == tab) out.push_back(&d);
    std::stable_sort(out.begin(), out.end(), [](const PanelDescriptor* a, const PanelDescriptor* b) {
        return a->inspector->order < b->inspector->order;
    });
    return out;
}

QWidget* PanelRegistry::make(const PanelDescriptor& descriptor, const PanelContext& context, QWidget* parent) const {
    return descriptor.factory ? descriptor.factory(context, parent) : nullptr;
}

std::vector<std::string> PanelRegistry::missing() const {
    std::vector<std::string> out;
    for (const PanelDescriptor& d : descriptors_)
        if (!d.factory) out.push_back(d.title);
    return out;
}

}  // namespace zelvo
