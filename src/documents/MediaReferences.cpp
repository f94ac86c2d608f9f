#include "documents/MediaReferences.h"

namespace zelvo {
namespace {

template <class Holder>
std::optional<std::filesystem::path>* find(Holder& holder, const ReferenceSite& site) {
    std::optional<std::filesystem::path>* found = nullptr;
    const auto visit = [&](const ReferenceSite& at, ReferenceKind, const std::string&,
                           std::optional<std::filesystem::path>& location) {
        if (!found && at == site) found = &location;
    };
    if constexpr (std::is_same_v<Holder, ProjectDocument>)
        forEachReference(holder, visit);
    else
        forEachStyleReference(holder, visit);
    return found;
}

template <class Holder>
void restore(Holder& holder, const std::vector<HeldReference>& held) {
    for (const HeldReference& reference : held)
        if (std::optional<std::filesystem::path>* location = find(holder, reference.site);
            location && !*location)
            *location = reference.location;
}

}  // namespace

bool isCopiedIntoPackage(ReferenceField field) {
    return field != ReferenceField::openingSlide && field != ReferenceField::closer;
}

std::optional<std::filesystem::path>* referenceAt(ProjectDocument& document, const ReferenceSite& site) {
    return find(document, site);
}

std::optional<std::filesystem::path>* referenceAt(ProjectStyle& style, const ReferenceSite& site) {
    return find(style, site);
}

std::optional<ReferenceKind> kindAt(const ProjectDocument& document, const ReferenceSite& site) {
    std::optional<ReferenceKind> kind;
    forEachReference(document,
                     [&](const ReferenceSite& at, ReferenceKind k, const std::string&, const auto&) {
                         if (!kind && at == site) kind = k;
                     });
    return kind;
}

void restoreHeld(ProjectDocument& document, const std::vector<HeldReference>& held) {
    restore(document, held);
}

void restoreHeld(ProjectStyle& style, const std::vector<HeldReference>& held) { restore(style, held); }

}  // namespace zelvo
