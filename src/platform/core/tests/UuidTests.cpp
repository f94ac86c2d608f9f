#include "platform/core/Uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace zelvo {
namespace {

TEST(Uuid, TextIsUpperCaseAndReadsBackInEitherCase) {
    const Uuid::Bytes bytes = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x4a, 0x6b,
                               0x8c, 0x7d, 0x8e, 0x9f, 0xa0, 0xb1, 0xc2, 0xd3};
    const Uuid id(bytes);
    EXPECT_EQ(id.toString(), "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3");
    EXPECT_EQ(Uuid::fromString("0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3"), id);
    EXPECT_EQ(Uuid::fromString("0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3"), id);
    EXPECT_EQ(Uuid::fromString("0a1B2c3D-4E5f-4a6b-8C7d-8e9FA0b1c2D3"), id);
    EXPECT_EQ(Uuid().toString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(Uuid::fromString("00000000-0000-0000-0000-000000000000")->isNil());
}

TEST(Uuid, RejectsEveryOtherForm) {
    const char* const rejected[] = {
        "",
        "0A1B2C3D4E5F4A6B8C7D8E9FA0B1C2D3",        // no hyphens
        "{0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3}",  // braces
        "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D",     // short
        "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D30",   // long
        "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2DG",    // not hex
        "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D ",    // trailing space
        " A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3",    // leading space
        "0A1B2C3D+4E5F-4A6B-8C7D-8E9FA0B1C2D3",    // wrong separator
        "0A1B2C3-D4E5F-4A6B-8C7D-8E9FA0B1C2D3",    // hyphen moved
        "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2-3",    // hyphen in place of a digit
        "0A1B2C3D--4E5F4A6B-8C7D-8E9FA0B1C2D3",    // doubled hyphen
        "urn:uuid:0A1B2C3D-4E5F-4A6B-8C7D-8E9F",   // other syntax, right length
    };
    for (const char* text : rejected) EXPECT_FALSE(Uuid::fromString(text).has_value()) << '"' << text << '"';
    const std::string withNul("0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D\0", 36);
    EXPECT_FALSE(Uuid::fromString(withNul).has_value());
}

TEST(Uuid, RandomIsVersion4AndDistinct) {
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Uuid id = Uuid::random();
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);
        const std::string text = id.toString();
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(text.find_first_of("89AB", 19), std::string::npos);
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
        EXPECT_EQ(Uuid::fromString(text), id);
        EXPECT_TRUE(seen.insert(id).second);
    }
}

}  // namespace
}  // namespace zelvo
