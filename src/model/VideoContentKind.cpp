#include "model/VideoContentKind.h"

#include <array>

namespace zelvo {
namespace {

constexpr EnumCase<VideoContentKind> kKinds[] = {
    {VideoContentKind::none, "none"},         {VideoContentKind::review, "review"},
    {VideoContentKind::idea, "idea"},         {VideoContentKind::page, "page"},
    {VideoContentKind::tutorial, "tutorial"}, {VideoContentKind::demo, "demo"},
    {VideoContentKind::update, "update"},     {VideoContentKind::bug, "bug"},
    {VideoContentKind::meeting, "meeting"},
};

struct Presentation {
    std::string_view title;
    std::string_view symbol;
};

// In the order of the cases.
constexpr std::array<Presentation, 9> kPresentations{{
    {"None", "tag.slash"},
    {"Review", "checkmark.seal"},
    {"Idea", "lightbulb"},
    {"Page", "doc.richtext"},
    {"Tutorial", "graduationcap"},
    {"Demo", "play.rectangle"},
    {"Update", "arrow.triangle.2.circlepath"},
    {"Bug report", "ladybug"},
    {"Meeting", "person.2"},
}};

const Presentation& presentation(VideoContentKind kind) {
    return kPresentations[static_cast<std::size_t>(kind)];
}

}  // namespace

const EnumTable<VideoContentKind>& enumTable(VideoContentKind) {
    static constexpr EnumTable<VideoContentKind> table{"VideoContentKind", kKinds};
    return table;
}

std::string_view title(VideoContentKind kind) { return presentation(kind).title; }
std::string_view symbolName(VideoContentKind kind) { return presentation(kind).symbol; }

VideoContentKind contentKindFromStoredValue(const std::optional<std::string>& stored) {
    if (!stored) return VideoContentKind::none;
    return enumFromRawValue<VideoContentKind>(*stored).value_or(VideoContentKind::none);
}

std::vector<MovieMetadataItem> metadataItems(VideoContentKind kind) {
    if (kind == VideoContentKind::none) return {};
    const std::string value(rawValue(kind));
    return {
        {MovieMetadataItem::Identifier::commonType, "common", "type", value},
        {MovieMetadataItem::Identifier::zelvoContentType, "mdta", "com.zelvo.content-type", value},
    };
}

}  // namespace zelvo
