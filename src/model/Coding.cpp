#include "model/Coding.h"

#include <array>

namespace zelvo {
namespace {

constexpr const char* kDecodingDomain = "Zelvo.DecodingError";
constexpr const char* kEncodingDomain = "Zelvo.EncodingError";

std::string describe(const std::vector<CodingKey>& path, const std::string& detail) {
    const std::string where = codingPathString(path);
    return where.empty() ? detail : where + ": " + detail;
}

std::vector<CodingKey> prepended(CodingKey step, const std::vector<CodingKey>& path) {
    std::vector<CodingKey> out;
    out.reserve(path.size() + 1);
    out.push_back(std::move(step));
    out.insert(out.end(), path.begin(), path.end());
    return out;
}

std::string_view typeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a Boolean";
        case Json::value_t::binary:
            return "binary";
        case Json::value_t::discarded:
            return "nothing";
        default:
            return "a number";
    }
}

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeBase64Values() {
    std::array<std::int8_t, 256> values{};
    for (auto& v : values) v = -1;
    for (std::size_t i = 0; i < kBase64Alphabet.size(); ++i)
        values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::int8_t>(i);
    return values;
}
constexpr std::array<std::int8_t, 256> kBase64Values = makeBase64Values();

[[noreturn]] void throwWrongKeyCount() {
    throw DecodingError(DecodingError::Reason::typeMismatch, "Invalid number of keys found, expected one.");
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// A string that parses as a URL: not empty, no blanks or control characters.
bool isValidUrlString(std::string_view url) {
    if (url.empty()) return false;
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

std::string codingPathString(std::span<const CodingKey> path) {
    std::string out;
    for (const CodingKey& step : path) {
        if (step.index) {
            out += '[';
            out += std::to_string(*step.index);
            out += ']';
        } else {
            if (!out.empty()) out += '.';
            out += step.key;
        }
    }
    return out;
}

DecodingError::DecodingError(Reason reason, std::string detail, std::vector<CodingKey> path)
    : Error(kDecodingDomain, static_cast<int>(reason), describe(path, detail)),
      reason_(reason),
      detail_(std::move(detail)),
      path_(std::move(path)) {}

DecodingError DecodingError::under(CodingKey step) const {
    return DecodingError(reason_, detail_, prepended(std::move(step), path_));
}

EncodingError::EncodingError(std::string detail, std::vector<CodingKey> path)
    : Error(kEncodingDomain, 1, describe(path, detail)), detail_(std::move(detail)), path_(std::move(path)) {}

EncodingError EncodingError::under(CodingKey step) const {
    return EncodingError(detail_, prepended(std::move(step), path_));
}

void throwTypeMismatch(const Json& found, std::string_view expected) {
    if (found.is_null())
        throw DecodingError(DecodingError::Reason::valueNotFound,
                            "expected " + std::string(expected) + " but found null");
    throw DecodingError(DecodingError::Reason::typeMismatch,
                        "expected " + std::string(expected) + " but found " + std::string(typeName(found)));
}

void throwCorrupted(std::string detail) {
    throw DecodingError(DecodingError::Reason::dataCorrupted, std::move(detail));
}

void throwInvalidJson(int parserErrorId, std::size_t byte, std::size_t length) {
    constexpr int kNumberOutOfRange = 406;
    std::string what;
    if (parserErrorId == kNumberOutOfRange)
        what = "It holds a number too large to read";
    else if (byte > length)
        what = "It breaks off before its end";
    else
        what = "It is damaged at byte " + std::to_string(byte);
    throwCorrupted("The given data was not valid JSON. " + what + ".");
}

Json encodeNumber(double value) {
    if (!std::isfinite(value)) throw EncodingError("number " + std::to_string(value) + " is not finite");
    return value;
}

double decodeNumber(const Json& in) {
    if (!in.is_number()) throwTypeMismatch(in, "a number");
    const double value = in.get<double>();
    // The parser turns 1e999 into an infinity, which could never be written back.
    if (!std::isfinite(value)) throwCorrupted("number out of range");
    return value;
}

std::int64_t decodeInteger(const Json& in) {
    if (in.is_number_integer()) {
        if (in.is_number_unsigned() && in.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            throwCorrupted("number does not fit");
        return in.get<std::int64_t>();
    }
    if (in.is_number_float()) {
        // 5.0 is accepted as an integer, 5.5 is not.
        const double d = in.get<double>();
        if (std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18) return static_cast<std::int64_t>(d);
        throwCorrupted("number " + in.dump() + " is not an integer");
    }
    throwTypeMismatch(in, "an integer");
}

const std::string& decodeStringRef(const Json& in) {
    if (!in.is_string()) throwTypeMismatch(in, "a string");
    return in.get_ref<const std::string&>();
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n =
            (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += kBase64Alphabet[(n >> 6) & 63];
        out += kBase64Alphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = std::uint32_t(bytes[i]) << 16;
        if (rest == 2) n |= std::uint32_t(bytes[i + 1]) << 8;
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += rest == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Data> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    Data out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && last && k >= 2) {
                values[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) return std::nullopt;  // data after padding
            values[k] = kBase64Values[static_cast<unsigned char>(c)];
            if (values[k] < 0) return std::nullopt;
        }
        const std::uint32_t n = (std::uint32_t(values[0]) << 18) | (std::uint32_t(values[1]) << 12) |
                                (std::uint32_t(values[2]) << 6) | std::uint32_t(values[3]);
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (padding < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (padding < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

std::string fileUrlText(const std::filesystem::path& absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (absolutePath.empty()) return {};
    if (!absolutePath.is_absolute())
        throw EncodingError("location " + absolutePath.string() + " is not an absolute path");
    std::string out = "file://";
    for (char ch : absolutePath.native()) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::optional<std::filesystem::path> localPathOfUrlText(std::string_view text) {
    if (!text.empty() && text.front() == '/') return std::filesystem::path(text);
    constexpr std::string_view kScheme = "file://";
    if (text.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    text.remove_prefix(kScheme.size());
    if (text.substr(0, 9) == "localhost") text.remove_prefix(9);
    if (text.empty() || text.front() != '/') return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = hex(text[i + 1]);
        const int lo = hex(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const char decoded = static_cast<char>(hi * 16 + lo);
        if (decoded == '\0') return std::nullopt;
        out += decoded;
        i += 2;
    }
    return std::filesystem::path(std::move(out));
}

void encode(Json& out, const Uuid& value) { out = value.toString(); }

void decode(const Json& in, Uuid& value) {
    const std::string& text = decodeStringRef(in);
    auto parsed = Uuid::fromString(text);
    if (!parsed) throwCorrupted("Attempted to decode UUID from invalid UUID string " + text);
    value = *parsed;
}

namespace {

std::pair<double, double> decodePair(const Json& in) {
    if (!in.is_array()) throwTypeMismatch(in, "a two-element array");
    if (in.size() != 2) throwCorrupted("expected a two-element array, found " + std::to_string(in.size()));
    const double first = codeAt({{}, 0}, [&] { return decodeNumber(in[0]); });
    const double second = codeAt({{}, 1}, [&] { return decodeNumber(in[1]); });
    return {first, second};
}

Json encodePair(double first, double second) {
    Json out = Json::array();
    out.push_back(codeAt({{}, 0}, [&] { return encodeNumber(first); }));
    out.push_back(codeAt({{}, 1}, [&] { return encodeNumber(second); }));
    return out;
}

}  // namespace

void encode(Json& out, const Point& value) { out = encodePair(value.x, value.y); }
void decode(const Json& in, Point& value) {
    const auto [x, y] = decodePair(in);
    value = {x, y};
}
void encode(Json& out, const Size& value) { out = encodePair(value.width, value.height); }
void decode(const Json& in, Size& value) {
    const auto [w, h] = decodePair(in);
    value = {w, h};
}
void encode(Json& out, const Rect& value) {
    out = Json::array();
    out.push_back(codeAt({{}, 0}, [&] { return toJson(value.origin); }));
    out.push_back(codeAt({{}, 1}, [&] { return toJson(value.size); }));
}
void decode(const Json& in, Rect& value) {
    if (!in.is_array()) throwTypeMismatch(in, "a two-element array");
    if (in.size() != 2) throwCorrupted("expected a two-element array, found " + std::to_string(in.size()));
    codeAt({{}, 0}, [&] { decode(in[0], value.origin); });
    codeAt({{}, 1}, [&] { decode(in[1], value.size); });
}

Decoder::Decoder(const Json& in, DecoderKind kind) : in_(in), kind_(kind) {
    if (!in.is_object()) throwTypeMismatch(in, "an object");
}

const Json* Decoder::find(const char* key) const {
    const auto it = in_.find(key);
    if (it == in_.end() || it->is_null()) return nullptr;
    return &*it;
}

void Encoder::url(const char* key, const std::filesystem::path& value, UrlText) {
    codeAt({key, {}}, [&] { out_[key] = fileUrlText(value); });
}

void Encoder::url(const char* key, const std::optional<std::filesystem::path>& value, UrlText check) {
    if (value) url(key, *value, check);
}

void Decoder::url(const char* key, std::optional<std::filesystem::path>& value, UrlText check) {
    std::optional<std::string> text;
    (*this)(key, text);
    if (text && check == UrlText::checked && !isValidUrlString(*text))
        throw DecodingError(DecodingError::Reason::dataCorrupted, "Invalid URL string.", {{key, {}}});
    value = text ? localPathOfUrlText(*text) : std::nullopt;
}

void Decoder::url(const char* key, std::filesystem::path& value, UrlText check) {
    if (!find(key)) {
        if (kind_ == DecoderKind::strict) missing(key);
        return;
    }
    std::optional<std::filesystem::path> read;
    url(key, read, check);
    value = read.value_or(std::filesystem::path());
}

void Decoder::missing(const char* key) const {
    if (in_.contains(key))
        throw DecodingError(DecodingError::Reason::valueNotFound, "value is null", {{key, {}}});
    throw DecodingError(DecodingError::Reason::keyNotFound, "key not found", {{key, {}}});
}

void encodeOneKey(Json& out, std::string_view caseName, Json payload) {
    out = Json::object();
    out[std::string(caseName)] = std::move(payload);
}

std::pair<std::size_t, const Json*> oneKeyMember(const Json& in,
                                                 std::span<const std::string_view> caseNames) {
    if (!in.is_object()) throwTypeMismatch(in, "an object");
    std::optional<std::size_t> found;
    const Json* payload = nullptr;
    for (auto it = in.begin(); it != in.end(); ++it) {
        for (std::size_t i = 0; i < caseNames.size(); ++i) {
            if (it.key() != caseNames[i]) continue;
            if (found) throwWrongKeyCount();
            found = i;
            payload = &it.value();
        }
    }
    if (!found) throwWrongKeyCount();
    const std::string key(caseNames[*found]);
    if (!payload->is_object()) codeAt({key, {}}, [&] { throwTypeMismatch(*payload, "an object"); });
    return {*found, payload};
}

std::string writePrettySorted(const Json& document) {
    JsonWriter out(JsonWriter::Style::pretty);
    out.value(document);
    return out.take();
}

std::string writeCompact(const Json& document) {
    JsonWriter out(JsonWriter::Style::compact);
    out.value(document);
    return out.take();
}

Json parseJson(std::string_view text) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        throwInvalidJson(e.id, e.byte, text.size());
    } catch (const Json::exception& e) {  // a number out of range
        throwInvalidJson(e.id, 0, text.size());
    }
}

}  // namespace zelvo
