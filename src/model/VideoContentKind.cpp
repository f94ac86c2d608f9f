#include "model/VideoContentKind.h"

#include <algorithm>
#include <array>

namespace zelvo {
namespace {

struct KindRow {
    VideoContentKind kind;
    std::string_view rawValue;
    std::string_view title;
    std::string_view symbol;
};

constexpr std::array<KindRow, 9> kKinds{{
    {VideoContentKind::none, "none", "None", "tag.slash"},
    {VideoContentKind::review, "review", "Review", "checkmark.seal"},
    {VideoContentKind::idea, "idea", "Idea", "lightbulb"},
    {VideoContentKind::page, "page", "Page", "doc.richtext"},
    {VideoContentKind::tutorial, "tutorial", "Tutorial", "graduationcap"},
    {VideoContentKind::demo, "demo", "Demo", "play.rectangle"},
    {VideoContentKind::update, "update", "Update", "arrow.triangle.2.circlepath"},
    {VideoContentKind::bug, "bug", "Bug report", "ladybug"},
    {VideoContentKind::meeting, "meeting", "Meeting", "person.2"},
}};

const KindRow& row(VideoContentKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

}  // namespace

std::string_view title(VideoContentKind kind) { return row(kind).title; }
std::string_view symbolName(VideoContentKind kind) { return row(kind).symbol; }

VideoContentKind contentKindFromStoredValue(const std::optional<std::string>& stored) {
    if (!stored) return VideoContentKind::none;
    const auto it =
        std::find_if(kKinds.begin(), kKinds.end(), [&](const KindRow& r) { return r.rawValue == *stored; });
    return it == kKinds.end() ? VideoContentKind::none : it->kind;
}

std::vector<MovieMetadataItem> metadataItems(VideoContentKind kind) {
    if (kind == VideoContentKind::none) return {};
    const std::string value(row(kind).rawValue);
    return {
        {MovieMetadataItem::Identifier::commonType, "common", "type", value},
        {MovieMetadataItem::Identifier::zelvoContentType, "mdta", "com.zelvo.content-type", value},
    };
}

}  // namespace zelvo
