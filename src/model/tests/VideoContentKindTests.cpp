#include "model/VideoContentKind.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(VideoContentKind, StoredValueIsMatchedExactly) {
    const struct {
        std::optional<std::string> stored;
        VideoContentKind expected;
    } cases[] = {
        {"tutorial", VideoContentKind::tutorial}, {"bug", VideoContentKind::bug},
        {"meeting", VideoContentKind::meeting},   {std::nullopt, VideoContentKind::none},
        {"Tutorial", VideoContentKind::none},     {"", VideoContentKind::none},
        {"Bug report", VideoContentKind::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contentKindFromStoredValue(c.stored), c.expected) << c.stored.value_or("<absent>");
    }
}

TEST(VideoContentKind, TitlesAndSymbols) {
    EXPECT_EQ(title(VideoContentKind::bug), "Bug report");
    EXPECT_EQ(symbolName(VideoContentKind::bug), "ladybug");
    EXPECT_EQ(title(VideoContentKind::none), "None");
    EXPECT_EQ(symbolName(VideoContentKind::none), "tag.slash");
    EXPECT_EQ(symbolName(VideoContentKind::update), "arrow.triangle.2.circlepath");
}

TEST(VideoContentKind, MetadataItems) {
    EXPECT_TRUE(metadataItems(VideoContentKind::none).empty());

    const auto items = metadataItems(VideoContentKind::tutorial);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].identifier, MovieMetadataItem::Identifier::commonType);
    EXPECT_EQ(items[1].identifier, MovieMetadataItem::Identifier::zelvoContentType);
    EXPECT_EQ(items[1].identifierString(), "mdta/com.zelvo.content-type");
    for (const auto& item : items) {
        EXPECT_EQ(item.value, "tutorial");
        EXPECT_EQ(item.extendedLanguageTag, "und");
    }
}

}  // namespace
}  // namespace zelvo
