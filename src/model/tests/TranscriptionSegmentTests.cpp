#include "model/TranscriptionSegment.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"

namespace zelvo {
namespace {

using testing::decodeFailure;

TEST(TranscriptionStyle, DefaultEncoding) {
    const Json expected = Json::parse(R"({
        "fontName": "SF Pro Display", "fontSize": 32, "fontWeight": "Bold",
        "textColor": {"red": 1, "green": 1, "blue": 1, "alpha": 1},
        "highlightColor": {"red": 1, "green": 0.8, "blue": 0, "alpha": 1},
        "backgroundColor": {"red": 0, "green": 0, "blue": 0, "alpha": 1},
        "backgroundOpacity": 0.6, "position": [0.5, 0.85], "maxWidth": 0.75, "maxWordsPerLine": 8,
        "alignment": "Center", "style": "Standard", "isKaraokeEnabled": true, "karaokeMode": "Word"})");
    EXPECT_EQ(toJson(TranscriptionSegment{}.style), expected);
    EXPECT_TRUE(toJson(TranscriptionStyle{})["maxWordsPerLine"].is_number_integer());
    EXPECT_EQ(fromJson<TranscriptionStyle>(expected), TranscriptionStyle{});
}

Json sampleSegment() {
    TranscriptionSegment s;
    s.text = "Hello world";
    s.startTime = 12.0;
    s.duration = 1.25;
    s.words = {{Uuid::random(), "Hello", 12.0, 0.5}, {Uuid::random(), "world", 12.75, 0.5}};
    return toJson(s);
}

TEST(TranscriptionSegment, StrictReading) {
    const Json segment = sampleSegment();
    const TranscriptionSegment read = fromJson<TranscriptionSegment>(segment);
    EXPECT_EQ(read.startTime, 12.0);
    EXPECT_EQ(read.words[0].startTime, 12.0);
    EXPECT_EQ(read.words[1].startTime, 12.75);
    EXPECT_EQ(toJson(read), segment);

    Json withoutMode = segment;
    withoutMode["style"].erase("karaokeMode");
    EXPECT_EQ(decodeFailure<TranscriptionSegment>(withoutMode), "style.karaokeMode: key not found");
    EXPECT_EQ(decodeFailure<std::vector<TranscriptionSegment>>(Json::array({segment, withoutMode})),
              "[1].style.karaokeMode: key not found");

    Json emptyWords = segment;
    emptyWords["words"] = Json::array();
    EXPECT_TRUE(fromJson<TranscriptionSegment>(emptyWords).words.empty());
    Json withoutWords = segment;
    withoutWords.erase("words");
    EXPECT_EQ(decodeFailure<TranscriptionSegment>(withoutWords), "words: key not found");
    Json wordWithoutTime = segment;
    wordWithoutTime["words"][1].erase("duration");
    EXPECT_EQ(decodeFailure<TranscriptionSegment>(wordWithoutTime), "words[1].duration: key not found");
}

TEST(TranscriptionStyle, RawStrings) {
    const Json style = toJson(TranscriptionStyle{});
    const struct {
        const char* key;
        const char* raw;
        const char* failure;
    } cases[] = {
        {"karaokeMode", "Fill", "no error"},
        {"karaokeMode", "progressive",
         "karaokeMode: Cannot initialize KaraokeMode from invalid String value "
         "progressive"},
        {"alignment", "Right", "no error"},
        {"alignment", "center",
         "alignment: Cannot initialize CaptionAlignment from invalid String value center"},
        {"style", "Kinetic", "no error"},
        {"style", "kinetic", "style: Cannot initialize CaptionStyle from invalid String value kinetic"},
    };
    for (const auto& c : cases) {
        Json j = style;
        j[c.key] = c.raw;
        EXPECT_EQ(decodeFailure<TranscriptionStyle>(j), c.failure) << c.raw;
    }
    Json fill = style;
    fill["karaokeMode"] = "Fill";
    EXPECT_EQ(fromJson<TranscriptionStyle>(fill).karaokeMode, TranscriptionStyle::KaraokeMode::progressive);
}

}  // namespace
}  // namespace zelvo
