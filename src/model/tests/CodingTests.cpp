#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/CodableColor.h"
#include "model/Coding.h"
#include "model/JsonStreamReader.h"

namespace zelvo {
namespace {

enum class Easing { linear, easeInOut };
constexpr EnumCase<Easing> kEasings[] = {{Easing::linear, "Linear"}, {Easing::easeInOut, "Ease In/Out"}};
const EnumTable<Easing>& enumTable(Easing) {
    static constexpr EnumTable<Easing> table{"Easing", kEasings};
    return table;
}

struct Sample {
    double width = 2;
    std::int32_t count = 3;
    std::string name = "a/b";
    std::optional<std::string> note;
    Easing easing = Easing::linear;
    Uuid id;
    Data bytes;
    Rect frame;
    std::vector<CodableColor> colors;
    std::unordered_map<Uuid, CodableColor> byId;
    std::map<std::string, Point> byName;
    bool operator==(const Sample&) const = default;
};

constexpr auto kSampleKeys = [](auto& io, auto& s) {
    io("width", s.width);
    io("count", s.count);
    io("name", s.name);
    io("note", s.note);
    io("easing", s.easing);
    io("id", s.id);
    io("bytes", s.bytes);
    io("frame", s.frame);
    io("colors", s.colors);
    io("byId", s.byId);
    io("byName", s.byName);
};

struct StrictSample : Sample {};
void encode(Json& out, const Sample& s) { encodeRecord(out, s, kSampleKeys); }
void decode(const Json& in, Sample& s) { decodeRecord(in, s, DecoderKind::lenient, kSampleKeys); }
void encode(Json& out, const StrictSample& s) { encodeRecord(out, s, kSampleKeys); }
void decode(const Json& in, StrictSample& s) { decodeRecord(in, s, DecoderKind::strict, kSampleKeys); }

std::string decodeFailure(auto&& body) {
    try {
        body();
    } catch (const DecodingError& e) {
        return e.description();
    }
    return "no error";
}

const Uuid kId = *Uuid::fromString("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

Sample fullSample() {
    Sample s;
    s.width = 0.1;
    s.count = -7;
    s.name = "x";
    s.note = "n";
    s.easing = Easing::easeInOut;
    s.id = kId;
    s.bytes = {0, 1, 2, 250, 255};
    s.frame = {1.5, -2, 30, 40};
    s.colors = {{1, 0, 0, 1}, {1.5, -0.2, 0.25, 0.5}};
    s.byId = {{kId, {0, 0, 1, 1}}, {Uuid::random(), {1, 1, 1, 0}}};
    s.byName = {{"k", {1, 2}}};
    return s;
}

TEST(Coding, RecordsRoundTripThroughBothWriters) {
    const Sample s = fullSample();
    EXPECT_EQ(decodeText<Sample>(encodePretty(s)), s);
    EXPECT_EQ(decodeText<Sample>(encodeCompact(s)), s);
    EXPECT_EQ(decodeText<StrictSample>(encodeCompact(StrictSample{s})), StrictSample{s});
}

TEST(Coding, ValueForms) {
    Sample s = fullSample();
    s.byId = {{kId, {0, 0, 1, 1}}};
    const Json j = toJson(s);
    EXPECT_EQ(j["easing"], "Ease In/Out");
    EXPECT_EQ(j["id"], "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(j["bytes"], "AAEC+v8=");
    EXPECT_EQ(j["frame"].dump(), "[[1.5,-2.0],[30.0,40.0]]");
    EXPECT_EQ(j["byId"].size(), 2u);
    EXPECT_EQ(j["byId"][0], "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(j["byName"].dump(), R"({"k":[1.0,2.0]})");
    EXPECT_EQ(writeCompact(Json{{"url", "file:///a b"}}), R"({"url":"file:\/\/\/a b"})");
    EXPECT_EQ(writePrettySorted(Json{{"b", 1}, {"a", 2}}), "{\n  \"a\": 2,\n  \"b\": 1\n}");
}

TEST(Coding, OptionalKeysAreLeftOutAndReadAsAbsent) {
    Sample s;
    const Json j = toJson(s);
    EXPECT_FALSE(j.contains("note"));
    EXPECT_EQ(j["byId"], Json::array());
    EXPECT_EQ(fromJson<StrictSample>(j).note, std::nullopt);
    Json withNull = j;
    withNull["note"] = nullptr;
    EXPECT_EQ(fromJson<StrictSample>(withNull).note, std::nullopt);
}

TEST(Coding, LenientAndStrictReadersOfMissingAndNullKeys) {
    Json j = toJson(fullSample());
    j.erase("count");
    j["width"] = nullptr;
    const Sample lenient = fromJson<Sample>(j);
    EXPECT_EQ(lenient.count, 3);
    EXPECT_EQ(lenient.width, 2);
    EXPECT_EQ(lenient.name, "x");
    EXPECT_EQ(decodeFailure([&] { fromJson<StrictSample>(j); }), "width: value is null");
    j["width"] = 1;
    EXPECT_EQ(decodeFailure([&] { fromJson<StrictSample>(j); }), "count: key not found");
}

TEST(Coding, PresentValuesOfTheWrongFormAreErrorsUnderBothKinds) {
    struct Case {
        const char* key;
        Json value;
        const char* message;
    };
    const Case cases[] = {
        {"width", "1", "width: expected a number but found a string"},
        {"count", 1.5, "count: number 1.5 is not an integer"},
        {"count", 3000000000LL, "count: number 3000000000 does not fit"},
        {"easing", "ease in/out", "easing: Cannot initialize Easing from invalid String value ease in/out"},
        {"id", "not-a-uuid", "id: Attempted to decode UUID from invalid UUID string not-a-uuid"},
        {"width", std::numeric_limits<double>::infinity(), "width: number out of range"},
        {"bytes", "AAE", "bytes: text is no Base64"},
        {"bytes", "A=EC", "bytes: text is no Base64"},
        {"frame", Json::parse("[[1,2],[3]]"), "frame[1]: expected a two-element array, found 1"},
        {"colors", Json::parse(R"([{"red":1,"green":0,"blue":0,"alpha":1},{"red":1,"green":0,"blue":0}])"),
         "colors[1].alpha: key not found"},
        {"byId", Json::parse(R"(["0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",{},"x"])"),
         "byId: odd number of elements in a key-value array"},
        {"byName", Json::parse(R"({"k":[1,"2"]})"), "byName.k[1]: expected a number but found a string"},
    };
    for (const Case& c : cases) {
        Json j = toJson(fullSample());
        j[c.key] = c.value;
        EXPECT_EQ(decodeFailure([&] { fromJson<Sample>(j); }), c.message) << c.key;
        EXPECT_EQ(decodeFailure([&] { fromJson<StrictSample>(j); }), c.message) << c.key;
    }
}

TEST(Coding, IntegralNumbersAndCaseOfIdentifiers) {
    Json j = toJson(fullSample());
    j["count"] = 5.0;
    j["width"] = 4;
    j["id"] = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
    const Sample s = fromJson<Sample>(j);
    EXPECT_EQ(s.count, 5);
    EXPECT_EQ(s.width, 4.0);
    EXPECT_EQ(toJson(s)["id"], "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
}

TEST(Coding, RepeatedDictionaryKeyKeepsTheLaterValue) {
    const auto m = fromJson<std::unordered_map<Uuid, CodableColor>>(Json::parse(
        R"(["0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",{"red":1,"green":1,"blue":1,"alpha":1},
            "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9",{"red":0,"green":0,"blue":0,"alpha":1}])"));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m.at(kId), (CodableColor{0, 0, 0, 1}));
}

TEST(Coding, NonFiniteNumbersFailTheEncodingWithTheirPath) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        Sample s = fullSample();
        s.colors[1].green = bad;
        try {
            encodePretty(s);
            ADD_FAILURE() << "encoded";
        } catch (const EncodingError& e) {
            EXPECT_EQ(e.codingPathText(), "colors[1].green");
        }
        s = fullSample();
        s.frame.size.width = bad;
        EXPECT_THROW(encodeCompact(s), EncodingError);
    }
}

TEST(Coding, OneKeyObjects) {
    constexpr std::string_view names[] = {"circle", "star"};
    EXPECT_EQ(oneKeyMember(Json::parse(R"({"circle":{}})"), names).first, 0u);
    EXPECT_EQ(oneKeyMember(Json::parse(R"({"other":1,"star":{"points":5}})"), names).first, 1u);
    for (const char* text : {R"({"circle":{},"star":{}})", "{}", R"({"other":{}})"}) {
        EXPECT_EQ(decodeFailure([&] { oneKeyMember(Json::parse(text), names); }),
                  "Invalid number of keys found, expected one.")
            << text;
    }
    EXPECT_EQ(decodeFailure([&] { oneKeyMember(Json::parse(R"({"star":5})"), names); }),
              "star: expected an object but found a number");
    Json out;
    encodeOneKey(out, "move");
    EXPECT_EQ(out.dump(), R"({"move":{}})");
}

TEST(Coding, ColorIsStrict) {
    EXPECT_EQ(decodeText<CodableColor>(R"({"red":1,"green":0,"blue":0,"alpha":1})"),
              (CodableColor{1, 0, 0, 1}));
    EXPECT_EQ(decodeFailure([] { decodeText<CodableColor>(R"({"red":1,"green":0,"blue":0})"); }),
              "alpha: key not found");
    for (const char* text : {"{\"red\":1,", "{\"red\":1e999}"})
        EXPECT_EQ(decodeFailure([&] { decodeText<CodableColor>(text); }).substr(0, 34),
                  "The given data was not valid JSON.");
}

TEST(Coding, TextThatDoesNotParseIsDescribedInOurWords) {
    struct Case {
        const char* text;
        const char* said;
    };
    const Case cases[] = {
        {"{\"red\":1,", "The given data was not valid JSON. It breaks off before its end."},
        {"", "The given data was not valid JSON. It breaks off before its end."},
        {"{\"red\" 1}", "The given data was not valid JSON. It is damaged at byte 8."},
        {"\x89PNG", "The given data was not valid JSON. It is damaged at byte 1."},
        {"{\"red\":1e999}", "The given data was not valid JSON. It holds a number too large to read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Read whole and read as a stream alike.
        EXPECT_EQ(decodeFailure([&] { parseJson(c.text); }), c.said);
        EXPECT_EQ(decodeFailure([&] { parseJsonStreaming(c.text, {}); }), c.said);
    }
}

TEST(Coding, WriterTextForms) {
    const Json doc = Json::parse(R"({"b":[1,2.5,{"c":[],"d":{}},"x/y\n\u0001\"é"],"a":{"k":true,"n":null},
                                      "e":-7,"f":1e-7,"g":3.0})");
    std::string expected = doc.dump(2);
    for (std::size_t i = 0; (i = expected.find('/', i)) != std::string::npos; i += 2)
        expected.insert(i, "\\");
    EXPECT_EQ(writePrettySorted(doc), expected);
    EXPECT_EQ(Json::parse(writeCompact(doc)), doc);
    try {
        writeCompact(Json{{"name", std::string("bad \xC3")}});
        ADD_FAILURE() << "written";
    } catch (const EncodingError& e) {
        EXPECT_EQ(e.description(), "name: text is no valid UTF-8");
    }
}

TEST(Coding, Base64) {
    for (const char* text : {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg=="}) {
        auto bytes = base64Decode(text);
        ASSERT_TRUE(bytes) << text;
        EXPECT_EQ(base64Encode(*bytes), text);
    }
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v\n", "Zm-v"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

// Locations are paths in memory and percent-encoded file URLs in the text, both ways.
TEST(Coding, LocationsAreFileUrlsInTheText) {
    struct Holder {
        std::optional<std::filesystem::path> checked, any;
        std::filesystem::path required;
    };
    constexpr auto keys = [](auto& io, auto& h) {
        io.url("checked", h.checked);
        io.url("any", h.any, UrlText::any);
        io.url("required", h.required);
    };
    Holder written{"/home/a b/100%.mov", std::nullopt, "/tmp/zelvo/"};
    Json json;
    encodeRecord(json, written, keys);
    EXPECT_EQ(json, Json::parse(
                        R"({"checked": "file:///home/a%20b/100%25.mov", "required": "file:///tmp/zelvo/"})"));
    detail::FieldCollector<3> fields;
    keys(fields, written);
    JsonWriter text(JsonWriter::Style::compact);
    fields.writeTo(text);
    EXPECT_EQ(text.take(), writeCompact(json));

    const auto read = [&](Json j) {
        Holder h;
        decodeRecord(j, h, DecoderKind::lenient, keys);
        return h;
    };
    struct Case {
        const char* text;
        std::optional<std::filesystem::path> path;
    };
    const Case cases[] = {
        {"file:///home/a%20b/100%25.mov", "/home/a b/100%.mov"},
        {"file://localhost/srv/clip.mov", "/srv/clip.mov"},
        {"/home/ada/plain path.mov", "/home/ada/plain path.mov"},  // an absolute path stands as written
        {"http://x/y.mov", std::nullopt},                          // no local file: read as none
        {"file://server/share/y.mov", std::nullopt},
        {"file:///a%00b", std::nullopt},
        {"file:///a%2", std::nullopt},
        {"clip.mov", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read({{"any", c.text}}).any, c.path);
        if (std::string_view(c.text).find(' ') == std::string_view::npos && *c.text) {
            EXPECT_EQ(read({{"checked", c.text}}).checked, c.path);
        }
    }
    EXPECT_EQ(read({{"required", "https://x/folder"}}).required, std::filesystem::path());

    // What is no URL text fails the checked keys only, as before.
    for (const char* bad : {"", "file:///a b", "/home/a b"}) {
        SCOPED_TRACE(bad);
        try {
            read({{"checked", bad}});
            ADD_FAILURE() << "no error";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.codingPathText() + ": " + e.detail(), "checked: Invalid URL string.");
        }
    }
    EXPECT_THROW(read({{"any", 1}}), DecodingError);

    Holder relative{"clip.mov", std::nullopt, {}};
    EXPECT_THROW(encodeRecord(json, relative, keys), EncodingError);
}

}  // namespace
}  // namespace zelvo
