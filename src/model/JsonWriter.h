#pragma once
// Writes JSON text straight from records: the pretty form with sorted keys of the project and
// preset files, and the compact form of the preference blobs. Forward slashes are escaped, a number
// that is not finite fails with its coding path, and text that is no UTF-8 fails. Plain object for
// one document, usable on any thread.
//
// A record opts in beside its `encode` with
//     void write(JsonWriter& out, const CursorEvent& value);   // { writeRecord(out, value, kKeys); }
// Values without a `write` overload go through their JSON value, so every record can be written.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "model/JsonCoder.h"

namespace zelvo {

class JsonWriter {
public:
    enum class Style { pretty, compact };

    explicit JsonWriter(Style style) : style_(style) {}
    Style style() const { return style_; }

    void beginObject();
    void key(std::string_view name);
    void endObject();
    void beginArray();
    void endArray();
    void number(double value);
    void integer(std::int64_t value);
    void boolean(bool value);
    void string(std::string_view text);
    // A JSON value, keys sorted in the pretty form.
    void value(const Json& json);

    std::string take() { return std::move(out_); }

private:
    void beforeValue();
    void newline();
    void quoted(std::string_view text);

    Style style_;
    std::string out_;
    // Per open container: whether it has members yet.
    std::vector<bool> hasMembers_;
    bool afterKey_ = false;
};

void write(JsonWriter& out, const Uuid& value);
void write(JsonWriter& out, const Point& value);
void write(JsonWriter& out, const Size& value);
void write(JsonWriter& out, const Rect& value);

template <class T>
void writeValue(JsonWriter& out, const T& value);

namespace detail {

template <class T>
void writeErased(JsonWriter& out, const void* value) {
    writeValue(out, *static_cast<const T*>(value));
}

struct PendingField {
    const char* key;
    const void* value;
    void (*write)(JsonWriter&, const void*);
};

// Collects a record's fields so they can be written in key order.
template <std::size_t N>
class FieldCollector {
public:
    template <class T>
    void operator()(const char* key, const T& value) {
        if constexpr (IsOptional<T>::value) {
            if (!value) return;
            add(key, &*value, &writeErased<typename T::value_type>);
        } else {
            add(key, &value, &writeErased<T>);
        }
    }
    void url(const char* key, const std::optional<std::filesystem::path>& value, UrlText = UrlText::checked) {
        if (value) url(key, *value);
    }
    void url(const char* key, const std::filesystem::path& value, UrlText = UrlText::checked) {
        add(key, &value, [](JsonWriter& out, const void* path) {
            out.string(fileUrlText(*static_cast<const std::filesystem::path*>(path)));
        });
    }
    void writeTo(JsonWriter& out) {
        if (out.style() == JsonWriter::Style::pretty)
            std::sort(
                fields_.begin(), fields_.begin() + count_,
                [](const PendingField& a, const PendingField& b) { return std::string_view(a.key) < b.key; });
        out.beginObject();
        for (std::size_t i = 0; i < count_; ++i) {
            const PendingField& f = fields_[i];
            out.key(f.key);
            codeAt({f.key, {}}, [&] { f.write(out, f.value); });
        }
        out.endObject();
    }

private:
    void add(const char* key, const void* value, void (*write)(JsonWriter&, const void*)) {
        fields_[count_++] = {key, value, write};
    }
    std::array<PendingField, N> fields_{};
    std::size_t count_ = 0;
};

}  // namespace detail

// Writes a record from the same key table as its `encode`.
template <std::size_t MaxKeys = 32, class T, class Keys>
void writeRecord(JsonWriter& out, const T& value, const Keys& keys) {
    detail::FieldCollector<MaxKeys> fields;
    keys(fields, value);
    fields.writeTo(out);
}

template <class T>
void writeValue(JsonWriter& out, const T& value) {
    if constexpr (requires { write(out, value); }) {
        write(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out.boolean(value);
    } else if constexpr (std::is_integral_v<T>) {
        out.integer(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        out.number(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        out.string(value);
    } else if constexpr (TabledEnum<T>) {
        out.string(rawValue(value));
    } else if constexpr (
        requires {
            typename T::value_type;
            value.size();
            value.begin();
        } &&
        !requires { typename T::key_type; } && !std::is_same_v<T, Data>) {
        out.beginArray();
        std::size_t i = 0;
        for (const auto& item : value) codeAt({{}, i++}, [&] { writeValue(out, item); });
        out.endArray();
    } else {
        out.value(toJson(value));
    }
}

template <class T>
std::string writeText(const T& value, JsonWriter::Style style) {
    JsonWriter out(style);
    writeValue(out, value);
    return out.take();
}

template <class T>
std::string encodePretty(const T& value) {
    return writeText(value, JsonWriter::Style::pretty);
}
template <class T>
std::string encodeCompact(const T& value) {
    return writeText(value, JsonWriter::Style::compact);
}

}  // namespace zelvo
