#pragma once
// What kind of video a finished movie is, and the metadata items that tag the movie with it.
// Plain values and pure functions, usable on any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Coding.h"

namespace zelvo {

enum class VideoContentKind { none, review, idea, page, tutorial, demo, update, bug, meeting };

// Raw values are the lower-case case names; a kind's identity is its raw value.
const EnumTable<VideoContentKind>& enumTable(VideoContentKind);

// The title and the icon name the export dialog shows for a kind.
std::string_view title(VideoContentKind kind);
std::string_view symbolName(VideoContentKind kind);

// The kind kept in the preferences under this key, as its raw value.
inline constexpr std::string_view kVideoContentKindKey = "videoContentKind";

// The kind a stored preference value stands for: an absent value, or one that is no raw value
// (compared exactly), is `none`.
VideoContentKind contentKindFromStoredValue(const std::optional<std::string>& stored);

// One text item of a written movie's metadata.
struct MovieMetadataItem {
    enum class Identifier { commonType, zelvoContentType };

    Identifier identifier;
    std::string keySpace;  // "common" or "mdta"
    std::string key;       // "type" or "com.zelvo.content-type"
    std::string value;     // UTF-8 text
    std::string extendedLanguageTag = "und";

    // "mdta/com.zelvo.content-type" for the second item.
    std::string identifierString() const { return keySpace + "/" + key; }
    bool operator==(const MovieMetadataItem&) const = default;
};

// Empty for `none`; otherwise the common content-type item and the "mdta/com.zelvo.content-type"
// item, both holding the kind's raw value.
std::vector<MovieMetadataItem> metadataItems(VideoContentKind kind);

}  // namespace zelvo
