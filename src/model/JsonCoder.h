#pragma once
// JSON form of the model's records: one set of rules for the project file, the preset file and the
// preference blobs. Plain functions and values, usable on any thread.
//
// How a record uses it. The header declares two functions beside the record (found by ADL):
//
//     void encode(Json& out, const CodableColor& value);
//     void decode(const Json& in, CodableColor& value);
//
// and the .cpp writes the key table once, for both directions:
//
//     constexpr auto kColorKeys = [](auto& io, auto& c) {
//         io("red", c.red);
//         io("green", c.green);
//         io("blue", c.blue);
//         io("alpha", c.alpha);
//     };
//     void encode(Json& out, const CodableColor& c) { encodeRecord(out, c, kColorKeys); }
//     void decode(const Json& in, CodableColor& c) { decodeRecord(in, c, DecoderKind::strict, kColorKeys); }
//
// A strict decoder requires every key (missing or null is an error); a lenient one leaves the field
// at the record's default. `std::optional` fields are optional under both and are left out when
// absent. Field types that code themselves: bool, integers, double, std::string, Uuid, Data (Base64),
// Point, Size, Rect, plain enumerations (declare `const EnumTable<E>& enumTable(E);` beside the enum),
// std::vector, std::map<std::string, T> (object), std::unordered_map<Uuid, T> (flat key/value array,
// written in key order), std::optional, and any type with encode/decode overloads. A location (an
// absolute std::filesystem::path) goes through `io.url`, which writes it as a file URL. Enumerations
// with payloads write themselves with `encodeOneKey` and read with `oneKeyMember`. Errors carry the
// coding path ("layers[2].mask.cornerRadius"): nested calls go through `codeAt`, which adds the key on
// the way out.
//
// Writing text: `encodePretty` (project and preset files) and `encodeCompact` (preference blobs)
// write through `JsonWriter` (JsonWriter.h, built on this coder; Coding.h holds both). A record on a hot path (the event lists) can also declare
// `void write(JsonWriter&, const T&)` and define it as `writeRecord(out, value, kKeys)` from the same
// key table, which skips the intermediate JSON value. Large arrays are read element by element with
// `parseJsonStreaming` (JsonStreamReader.h).

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Error.h"
#include "platform/core/Geometry.h"
#include "platform/core/Uuid.h"

namespace zelvo {

using Json = nlohmann::json;
// Binary data; written as standard Base64 text with padding.
using Data = std::vector<std::uint8_t>;

enum class DecoderKind { strict, lenient };

// ---- errors -----------------------------------------------------------------------------------

// One step of a coding path: a key, or an index into an array.
struct CodingKey {
    std::string key;
    std::optional<std::size_t> index;
};

// "layers[2].mask.cornerRadius"; empty for the document itself.
std::string codingPathString(std::span<const CodingKey> path);

class DecodingError : public Error {
public:
    enum class Reason { keyNotFound = 1, valueNotFound, typeMismatch, dataCorrupted };

    DecodingError(Reason reason, std::string detail, std::vector<CodingKey> path = {});

    Reason reason() const { return reason_; }
    const std::string& detail() const { return detail_; }
    const std::vector<CodingKey>& codingPath() const { return path_; }
    std::string codingPathText() const { return codingPathString(path_); }
    // The same error one level further from the root.
    DecodingError under(CodingKey step) const;

private:
    Reason reason_;
    std::string detail_;
    std::vector<CodingKey> path_;
};

class EncodingError : public Error {
public:
    explicit EncodingError(std::string detail, std::vector<CodingKey> path = {});

    const std::string& detail() const { return detail_; }
    const std::vector<CodingKey>& codingPath() const { return path_; }
    std::string codingPathText() const { return codingPathString(path_); }
    EncodingError under(CodingKey step) const;

private:
    std::string detail_;
    std::vector<CodingKey> path_;
};

[[noreturn]] void throwTypeMismatch(const Json& found, std::string_view expected);
[[noreturn]] void throwCorrupted(std::string detail);
// A text that does not parse, said in our words: the parser's own message names its internals.
// `byte` is where the parser stopped (1 for the first byte), `length` the text's length.
[[noreturn]] void throwInvalidJson(int parserErrorId, std::size_t byte, std::size_t length);

// Runs `body`, adding `step` to the path of any coding error that leaves it.
template <class F>
decltype(auto) codeAt(CodingKey step, F&& body) {
    try {
        return body();
    } catch (const DecodingError& e) {
        throw e.under(std::move(step));
    } catch (const EncodingError& e) {
        throw e.under(std::move(step));
    }
}

// ---- plain enumerations -------------------------------------------------------------------------

template <class E>
struct EnumCase {
    E value;
    std::string_view raw;
};

// The raw strings of one enumeration, compared case-sensitively.
template <class E>
struct EnumTable {
    std::string_view typeName;
    std::span<const EnumCase<E>> cases;

    std::string_view rawValue(E value) const {
        for (const auto& c : cases)
            if (c.value == value) return c.raw;
        return {};
    }
    std::optional<E> fromRawValue(std::string_view raw) const {
        for (const auto& c : cases)
            if (c.raw == raw) return c.value;
        return std::nullopt;
    }
};

template <class E>
concept TabledEnum = std::is_enum_v<E> && requires(E e) {
    { enumTable(e) } -> std::convertible_to<const EnumTable<E>&>;
};

template <TabledEnum E>
std::string_view rawValue(E value) {
    return enumTable(value).rawValue(value);
}

template <TabledEnum E>
std::optional<E> enumFromRawValue(std::string_view raw) {
    return enumTable(E{}).fromRawValue(raw);
}

// ---- leaf values --------------------------------------------------------------------------------

// A number that is not finite cannot be written.
Json encodeNumber(double value);
double decodeNumber(const Json& in);
std::int64_t decodeInteger(const Json& in);
const std::string& decodeStringRef(const Json& in);

std::string base64Encode(std::span<const std::uint8_t> bytes);
// Standard alphabet with padding; anything else is no Base64.
std::optional<Data> base64Decode(std::string_view text);

// Locations are absolute paths in memory and file URLs in JSON: "file://" followed by the
// percent-encoded path. Only the coder converts (Encoder, Decoder and JsonWriter's `url`). An empty
// path gives ""; a relative one cannot be written (EncodingError).
std::string fileUrlText(const std::filesystem::path& absolutePath);
// How a location's text is read: `checked` first requires a string that parses as a URL (not empty,
// no blanks or control characters), else fails with "Invalid URL string."; `any` takes every string.
enum class UrlText { checked, any };
// The local file a stored location names: a file URL without a host (or with "localhost") gives its
// decoded path, an absolute path stands as written; any other text (another scheme, a remote host,
// a relative name, a "%00") names no local file and is read as none.
std::optional<std::filesystem::path> localPathOfUrlText(std::string_view text);

void encode(Json& out, const Uuid& value);
void decode(const Json& in, Uuid& value);
void encode(Json& out, const Point& value);
void decode(const Json& in, Point& value);
void encode(Json& out, const Size& value);
void decode(const Json& in, Size& value);
void encode(Json& out, const Rect& value);
void decode(const Json& in, Rect& value);

// ---- generic value coding ------------------------------------------------------------------------

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
void encodeValue(Json& out, const T& value);
template <class T>
void decodeValue(const Json& in, T& value);

template <class T>
Json toJson(const T& value) {
    Json out;
    encodeValue(out, value);
    return out;
}

template <class T>
T fromJson(const Json& in) {
    T value{};
    decodeValue(in, value);
    return value;
}

template <class T>
void encodeValue(Json& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out = value;
    } else if constexpr (std::is_integral_v<T>) {
        out = static_cast<std::int64_t>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        out = encodeNumber(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = value;
    } else if constexpr (std::is_same_v<T, Data>) {
        out = base64Encode(value);
    } else if constexpr (TabledEnum<T>) {
        out = std::string(rawValue(value));
    } else if constexpr (IsOptional<T>::value) {
        if (value) encodeValue(out, *value);
    } else if constexpr (requires {
                             typename T::value_type;
                             value.size();
                             value.begin();
                         } &&
                         !std::is_same_v<T, std::string>) {
        using Element = typename T::value_type;
        if constexpr (requires { typename T::key_type; }) {
            using Key = typename T::key_type;
            if constexpr (std::is_same_v<Key, Uuid>) {
                // A flat array alternating key and value, in key order so that writing the same
                // map twice gives the same text whatever the hash order.
                std::vector<const typename T::value_type*> entries;
                entries.reserve(value.size());
                for (const auto& entry : value) entries.push_back(&entry);
                std::sort(entries.begin(), entries.end(),
                          [](const auto* a, const auto* b) { return a->first < b->first; });
                out = Json::array();
                std::size_t i = 0;
                for (const auto* entry : entries) {
                    Json& k = out.emplace_back();
                    encode(k, entry->first);
                    Json& v = out.emplace_back();
                    codeAt({{}, i + 1}, [&] { encodeValue(v, entry->second); });
                    i += 2;
                }
            } else {
                static_assert(std::is_same_v<Key, std::string>, "dictionaries are keyed by string or Uuid");
                out = Json::object();
                for (const auto& entry : value) {
                    codeAt({entry.first, {}}, [&] { encodeValue(out[entry.first], entry.second); });
                }
            }
        } else {
            out = Json::array();
            auto& array = out.get_ref<Json::array_t&>();
            array.reserve(value.size());
            std::size_t i = 0;
            for (const Element& item : value) {
                Json& slot = array.emplace_back();
                codeAt({{}, i++}, [&] { encodeValue(slot, item); });
            }
        }
    } else {
        encode(out, value);
    }
}

template <class T>
void decodeValue(const Json& in, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!in.is_boolean()) throwTypeMismatch(in, "a Boolean");
        value = in.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        const std::int64_t v = decodeInteger(in);
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            (v > 0 && static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()))
            throwCorrupted("number " + std::to_string(v) + " does not fit");
        value = static_cast<T>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        value = static_cast<T>(decodeNumber(in));
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = decodeStringRef(in);
    } else if constexpr (std::is_same_v<T, Data>) {
        auto bytes = base64Decode(decodeStringRef(in));
        if (!bytes) throwCorrupted("text is no Base64");
        value = std::move(*bytes);
    } else if constexpr (TabledEnum<T>) {
        const std::string& raw = decodeStringRef(in);
        const auto& table = enumTable(T{});
        auto parsed = table.fromRawValue(raw);
        if (!parsed)
            throwCorrupted("Cannot initialize " + std::string(table.typeName) +
                           " from invalid String value " + raw);
        value = *parsed;
    } else if constexpr (IsOptional<T>::value) {
        if (in.is_null()) {
            value.reset();
        } else {
            value.emplace();
            decodeValue(in, *value);
        }
    } else if constexpr (requires {
                             typename T::value_type;
                             value.size();
                             value.begin();
                         } &&
                         !std::is_same_v<T, std::string>) {
        if constexpr (requires { typename T::key_type; }) {
            using Key = typename T::key_type;
            using Mapped = typename T::mapped_type;
            value.clear();
            if constexpr (std::is_same_v<Key, Uuid>) {
                if (!in.is_array()) throwTypeMismatch(in, "an array");
                if (in.size() % 2 != 0) throwCorrupted("odd number of elements in a key-value array");
                for (std::size_t i = 0; i < in.size(); i += 2) {
                    Uuid key;
                    codeAt({{}, i}, [&] { decode(in[i], key); });
                    Mapped item{};
                    codeAt({{}, i + 1}, [&] { decodeValue(in[i + 1], item); });
                    value.insert_or_assign(key, std::move(item));
                }
            } else {
                if (!in.is_object()) throwTypeMismatch(in, "an object");
                for (const auto& member : in.items()) {
                    Mapped decoded{};
                    codeAt({member.key(), {}}, [&] { decodeValue(member.value(), decoded); });
                    value.insert_or_assign(member.key(), std::move(decoded));
                }
            }
        } else {
            if (!in.is_array()) throwTypeMismatch(in, "an array");
            value.clear();
            value.reserve(in.size());
            std::size_t i = 0;
            for (const Json& item : in) {
                auto& slot = value.emplace_back();
                codeAt({{}, i++}, [&] { decodeValue(item, slot); });
            }
        }
    } else {
        decode(in, value);
    }
}

// ---- records ------------------------------------------------------------------------------------

// Writes a record's keys into an object. Optional fields without a value are left out.
class Encoder {
public:
    explicit Encoder(Json& out) : out_(out) { out_ = Json::object(); }

    template <class T>
    void operator()(const char* key, const T& value) {
        if constexpr (IsOptional<T>::value) {
            if (!value) return;
        }
        codeAt({key, {}}, [&] { encodeValue(out_[key], value); });
    }
    // A location, written as its file URL.
    void url(const char* key, const std::filesystem::path& value, UrlText = UrlText::checked);
    void url(const char* key, const std::optional<std::filesystem::path>& value, UrlText = UrlText::checked);
    // A value computed for the occasion (a derived or renamed key).
    void put(const char* key, Json value) { out_[key] = std::move(value); }
    Json& object() { return out_; }

private:
    Json& out_;
};

// Reads a record's keys from an object, strictly or leniently.
class Decoder {
public:
    Decoder(const Json& in, DecoderKind kind);

    template <class T>
    void operator()(const char* key, T& value) {
        const Json* item = find(key);
        if constexpr (IsOptional<T>::value) {
            if (!item) {
                value.reset();
                return;
            }
        } else {
            if (!item) {
                if (kind_ == DecoderKind::strict) missing(key);
                return;
            }
        }
        codeAt({key, {}}, [&] {
            T decoded{};
            decodeValue(*item, decoded);
            value = std::move(decoded);
        });
    }
    // A location (see localPathOfUrlText): text naming no local file reads as none, or as an empty
    // path for a location that must be there.
    void url(const char* key, std::filesystem::path& value, UrlText check = UrlText::checked);
    void url(const char* key, std::optional<std::filesystem::path>& value, UrlText check = UrlText::checked);
    // The value under `key`, or null when the key is missing or holds null.
    const Json* find(const char* key) const;
    bool contains(const char* key) const { return find(key) != nullptr; }
    DecoderKind kind() const { return kind_; }
    const Json& object() const { return in_; }
    [[noreturn]] void missing(const char* key) const;

private:
    const Json& in_;
    DecoderKind kind_;
};

template <class T, class Keys>
void encodeRecord(Json& out, const T& value, const Keys& keys) {
    Encoder io(out);
    keys(io, value);
}

template <class T, class Keys>
void decodeRecord(const Json& in, T& value, DecoderKind kind, const Keys& keys) {
    Decoder io(in, kind);
    keys(io, value);
}

// ---- enumerations with payloads ------------------------------------------------------------------

// {"name": payload}; `payload` is an object (empty for a case that carries nothing).
void encodeOneKey(Json& out, std::string_view caseName, Json payload = Json::object());

// The single member of `in` whose name is one of `caseNames` (others are ignored); none or more
// than one is an error. Returns the index into `caseNames` and the member's object.
std::pair<std::size_t, const Json*> oneKeyMember(const Json& in, std::span<const std::string_view> caseNames);

// ---- documents ----------------------------------------------------------------------------------

// Indented, keys sorted, forward slashes escaped: the project and preset files.
std::string writePrettySorted(const Json& document);
// No whitespace: the preference blobs.
std::string writeCompact(const Json& document);
// Text that is no JSON is corrupted data at the root.
Json parseJson(std::string_view text);

template <class T>
T decodeText(std::string_view text) {
    return fromJson<T>(parseJson(text));
}

}  // namespace zelvo
