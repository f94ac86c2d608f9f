#pragma once
// Small helpers shared by the settings-record tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/Coding.h"

namespace zelvo::testing {

// "path: reason" of the decoding error that reading `in` as a T raises, or "no error".
template <class T>
std::string decodeFailure(const Json& in) {
    try {
        fromJson<T>(in);
    } catch (const DecodingError& e) {
        return e.description();
    }
    return "no error";
}

// Written and read again through both writers, the value comes back equal.
template <class T>
void expectRoundTrip(const T& value) {
    EXPECT_EQ(decodeText<T>(encodeCompact(value)), value);
    EXPECT_EQ(decodeText<T>(encodePretty(value)), value);
}

// The keys of an encoded object, sorted.
inline std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// The hand-written settings document beside these tests.
inline const Json& settingsFixture() {
    static const Json document = [] {
        const auto path = std::filesystem::path(ZELVO_MODEL_TEST_DATA) / "SettingsRecords.json";
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return parseJson(text.str());
    }();
    return document;
}

}  // namespace zelvo::testing
