// Vosk's answers as the library writes them (its JSON is pretty-printed with a space before the colon).

#include <gtest/gtest.h>

#include "platform/core/Error.h"
#include "platform/speech/VoskResult.h"

namespace zelvo {
namespace {

constexpr const char* kResult = R"({
  "result" : [{
      "conf" : 1.000000,
      "end" : 1.110000,
      "start" : 0.870000,
      "word" : "what"
    }, {
      "conf" : 0.953468,
      "end" : 1.530000,
      "start" : 1.110000,
      "word" : "zero"
    }, {
      "conf" : 1.000000,
      "end" : 2.340000,
      "start" : 2.340000,
      "word" : "one"
    }],
  "text" : "what zero one"
})";

constexpr const char* kPartial = R"({
  "partial" : "one eight",
  "partial_result" : [{
      "conf" : 1.000000,
      "end" : 0.960000,
      "start" : 0.600000,
      "word" : "one"
    }, {
      "conf" : 1.000000,
      "end" : 1.350000,
      "start" : 0.960000,
      "word" : "eight"
    }]
})";

TEST(VoskResult, ReadsWordsWithTheirTimes) {
    const auto words = parseVoskResult(kResult, 10);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].text, "what");
    EXPECT_DOUBLE_EQ(words[0].start, 10.87);
    EXPECT_NEAR(words[0].duration, 0.24, 1e-9);
    EXPECT_NEAR(words[1].start, 11.11, 1e-9);
    EXPECT_DOUBLE_EQ(words[2].duration, 0);  // a word of no length stays one

    const auto partial = parseVoskResult(kPartial);
    ASSERT_EQ(partial.size(), 2u);
    EXPECT_EQ(partial[1].text, "eight");
    EXPECT_NEAR(partial[1].end(), 1.35, 1e-9);
}

TEST(VoskResult, AnswersWithoutWordsAreEmptyAndOthersAreRefused) {
    for (const char* empty : {R"({ "text" : "" })", R"({ "partial" : "" })", R"({"partial" : "one two"})"})
        EXPECT_TRUE(parseVoskResult(empty).empty()) << empty;
    for (const char* bad : {"", "not json", "[]", R"({"result" : {}})", R"({"result" : [{"word" : "a"}]})",
                            R"({"result" : [{"word" : 1, "start" : 0, "end" : 1}]})", R"({"other" : 1})"}) {
        try {
            parseVoskResult(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.domain(), "Zelvo.SpeechError");
        }
    }
}

}  // namespace
}  // namespace zelvo
