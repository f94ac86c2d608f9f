#include "model/JsonWriter.h"

#include <charconv>
#include <cstring>

namespace zelvo {
namespace {

// Length of the UTF-8 sequence starting at `p`, or 0 when it is malformed.
std::size_t utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    std::size_t n;
    std::uint32_t cp;
    if (c < 0xC2) return 0;
    if (c < 0xE0) {
        n = 2;
        cp = c & 0x1F;
    } else if (c < 0xF0) {
        n = 3;
        cp = c & 0x0F;
    } else if (c < 0xF5) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

void JsonWriter::newline() {
    out_ += '\n';
    out_.append(hasMembers_.size() * 2, ' ');
}

void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (hasMembers_.empty()) return;
    if (hasMembers_.back()) out_ += ',';
    hasMembers_.back() = true;
    if (style_ == Style::pretty) newline();
}

void JsonWriter::beginObject() {
    beforeValue();
    out_ += '{';
    hasMembers_.push_back(false);
}

void JsonWriter::key(std::string_view name) {
    beforeValue();
    quoted(name);
    out_ += style_ == Style::pretty ? ": " : ":";
    afterKey_ = true;
}

void JsonWriter::endObject() {
    const bool any = hasMembers_.back();
    hasMembers_.pop_back();
    if (any && style_ == Style::pretty) newline();
    out_ += '}';
}

void JsonWriter::beginArray() {
    beforeValue();
    out_ += '[';
    hasMembers_.push_back(false);
}

void JsonWriter::endArray() {
    const bool any = hasMembers_.back();
    hasMembers_.pop_back();
    if (any && style_ == Style::pretty) newline();
    out_ += ']';
}

void JsonWriter::number(double value) {
    if (!std::isfinite(value)) throw EncodingError("number " + std::to_string(value) + " is not finite");
    beforeValue();
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    out_ += text;
    // Written as a number with a fraction, so that it reads back as floating point.
    if (text.find_first_of(".e") == std::string_view::npos) out_ += ".0";
}

void JsonWriter::integer(std::int64_t value) {
    beforeValue();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
}

void JsonWriter::boolean(bool value) {
    beforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::string(std::string_view text) {
    beforeValue();
    quoted(text);
}

void JsonWriter::quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c >= 0x80) {
            const std::size_t n = utf8Length(p, end);
            if (n == 0) throw EncodingError("text is no valid UTF-8");
            out_.append(reinterpret_cast<const char*>(p), n);
            p += n;
            continue;
        }
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '/':
                out_ += "\\/";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            default:
                if (c < 0x20) {
                    out_ += "\\u00";
                    out_ += kHex[c >> 4];
                    out_ += kHex[c & 15];
                } else {
                    out_ += static_cast<char>(c);
                }
        }
        ++p;
    }
    out_ += '"';
}

void write(JsonWriter& out, const Uuid& value) { out.string(value.toString()); }

void write(JsonWriter& out, const Point& value) {
    out.beginArray();
    codeAt({{}, 0}, [&] { out.number(value.x); });
    codeAt({{}, 1}, [&] { out.number(value.y); });
    out.endArray();
}

void write(JsonWriter& out, const Size& value) {
    out.beginArray();
    codeAt({{}, 0}, [&] { out.number(value.width); });
    codeAt({{}, 1}, [&] { out.number(value.height); });
    out.endArray();
}

void write(JsonWriter& out, const Rect& value) {
    out.beginArray();
    codeAt({{}, 0}, [&] { write(out, value.origin); });
    codeAt({{}, 1}, [&] { write(out, value.size); });
    out.endArray();
}

void JsonWriter::value(const Json& json) {
    switch (json.type()) {
        case Json::value_t::object:
            beginObject();
            for (const auto& member : json.items()) {
                key(member.key());
                codeAt({member.key(), {}}, [&] { value(member.value()); });
            }
            endObject();
            break;
        case Json::value_t::array: {
            beginArray();
            std::size_t i = 0;
            for (const Json& v : json) codeAt({{}, i++}, [&] { value(v); });
            endArray();
            break;
        }
        case Json::value_t::string:
            string(json.get_ref<const std::string&>());
            break;
        case Json::value_t::boolean:
            boolean(json.get<bool>());
            break;
        case Json::value_t::number_integer:
            integer(json.get<std::int64_t>());
            break;
        case Json::value_t::number_unsigned: {
            beforeValue();
            out_ += std::to_string(json.get<std::uint64_t>());
            break;
        }
        case Json::value_t::number_float:
            number(json.get<double>());
            break;
        case Json::value_t::null:
        case Json::value_t::discarded:
            beforeValue();
            out_ += "null";
            break;
        case Json::value_t::binary:
            throw EncodingError("binary values have no JSON text");
    }
}

}  // namespace zelvo
