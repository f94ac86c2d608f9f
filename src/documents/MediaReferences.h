#pragma once
// Every file a document refers to, each once: the layers' movies, the tracks' media, the background
// music, the background image, the logo, the opening slide's movie and the closer's movie. Opening,
// saving, re-linking and the notices all go through this one list, so that a reference added to the
// records is either listed here or found missing by the tests. Plain values; any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/ProjectDocument.h"
#include "platform/core/Uuid.h"

namespace zelvo {

// What a reference's file must hold.
enum class ReferenceKind { movie, image, sound };

enum class ReferenceField { layer, track, backgroundMusic, backgroundImage, logo, openingSlide, closer };

// Where one reference sits: its field and, for a layer or a track, which one.
struct ReferenceSite {
    ReferenceField field = ReferenceField::layer;
    std::optional<Uuid> holder;

    bool operator==(const ReferenceSite&) const = default;
};

// A location a document holds back until the user agrees to it (or that it could not use): its
// field is empty meanwhile, and a save writes it back where it was.
struct HeldReference {
    ReferenceSite site;
    std::filesystem::path location;

    bool operator==(const HeldReference&) const = default;
};

// Whether a save copies the field's file into the project package (the opening slide's and the
// closer's movies are written as they stand).
bool isCopiedIntoPackage(ReferenceField field);

// Calls visit(site, kind, owner, location) for each reference of the style, or of the document, in
// the order a save copies them; `location` is the field itself (empty ones too). The owner is what
// the user knows the reference by: the layer's or track's name, "Background Image", "Logo", ...
template <class Style, class Visit>
void forEachStyleReference(Style& style, Visit&& visit) {
    visit(ReferenceSite{ReferenceField::backgroundImage, {}}, ReferenceKind::image,
          std::string("Background Image"), style.background.imageURL);
    if (style.logoOverlay)
        visit(ReferenceSite{ReferenceField::logo, {}}, ReferenceKind::image, std::string("Logo"),
              style.logoOverlay->imageURL);
    visit(ReferenceSite{ReferenceField::openingSlide, {}}, ReferenceKind::movie, std::string("Opening Slide"),
          style.thumbnailSettings.videoURL);
    visit(ReferenceSite{ReferenceField::closer, {}}, ReferenceKind::movie, std::string("Closing Clip"),
          style.closerSettings.videoURL);
}

template <class Document, class Visit>
void forEachReference(Document& document, Visit&& visit) {
    for (auto& layer : document.layers)
        visit(ReferenceSite{ReferenceField::layer, layer.id}, ReferenceKind::movie, layer.name,
              layer.source.fileURL);
    // A video track names its layer's movie, which need not hold sound.
    for (auto& track : document.timeline.tracks)
        visit(ReferenceSite{ReferenceField::track, track.id},
              track.isVideo() ? ReferenceKind::movie : ReferenceKind::sound, track.name, track.sourceURL);
    visit(ReferenceSite{ReferenceField::backgroundMusic, {}}, ReferenceKind::sound,
          std::string("Background Music"), document.backgroundMusicURL);
    forEachStyleReference(document, visit);
}

// The field at `site`, or nothing when it is not there (a layer since removed, no logo).
std::optional<std::filesystem::path>* referenceAt(ProjectDocument& document, const ReferenceSite& site);
std::optional<std::filesystem::path>* referenceAt(ProjectStyle& style, const ReferenceSite& site);

// The kind a file at `site` must be; a track's kind follows its type.
std::optional<ReferenceKind> kindAt(const ProjectDocument& document, const ReferenceSite& site);

// Puts each held location back into its field when that is still empty; what no longer has its
// field (a removed layer, a field the user has set since) is left out.
void restoreHeld(ProjectDocument& document, const std::vector<HeldReference>& held);
void restoreHeld(ProjectStyle& style, const std::vector<HeldReference>& held);

}  // namespace zelvo
