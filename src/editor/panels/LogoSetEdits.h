#pragma once
// What the logo section's controls do to the logo overlay and the logo sets, as plain functions of
// the values the section last read: the set it presents, which variant is the one drawn, and
// choosing, adding and deleting sets. The section writes what they return. Any thread.

#include "model/LogoOverlay.h"

#include <QtCore/QPointF>

#include <optional>
#include <vector>

namespace zelvo {

class BundleResources;

// The logo's records written together by one set operation, so it is one undo step.
struct LogoBrand {
    std::vector<LogoVariantSet> sets;
    std::optional<LogoOverlay> overlay;
    bool operator==(const LogoBrand&) const = default;
};

// The set the section shows: the one `activeSetID` names (none when it names no set), else the first.
const LogoVariantSet* presentedSet(const std::optional<LogoOverlay>& overlay, const std::vector<LogoVariantSet>& sets);

// A variant tile is marked while the automatic choice is off and the overlay draws exactly its bytes
// (two absent pictures count as equal).
bool isVariantActive(const LogoOverlay& overlay, const std::optional<Data>& variant);

// The overlay a new "Logo" switch makes: the first set's light, colour or dark picture, else the
// product's own logo.
LogoOverlay newLogoOverlay(const std::vector<LogoVariantSet>& sets, const std::optional<Data>& productLogo);

// The overlay drawing `set`: its light, else colour, else dark picture.
LogoOverlay selectSet(LogoOverlay overlay, const LogoVariantSet& set);

// Without `set`. When it was the active one, the first remaining set becomes active with its light,
// else dark picture; when none remains the overlay draws the product's logo, never the deleted one.
LogoBrand deleteSet(LogoBrand brand, const Uuid& set, const std::optional<Data>& productLogo);

// With `set` appended and active, drawing its light, else dark picture.
LogoBrand addSet(LogoBrand brand, LogoVariantSet set);

// "Add" takes a name and a dark or a light picture; the colour one alone is not enough.
bool canAddSet(const std::string& name, const std::optional<Data>& dark, const std::optional<Data>& light);

// The corner marker's offset from the middle of the position icon, in px.
QPointF logoMarkerOffset(LogoPosition position);

// The product's own logo picture from the installed resources, within the logo limits; none when
// it is missing or unusable.
std::optional<Data> productLogoPicture(const BundleResources& bundle);

}  // namespace zelvo
