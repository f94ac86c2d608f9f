#include "platform/core/UserDefaults.h"

#include "platform/core/Log.h"
#include "platform/core/XdgFolders.h"

#include <nlohmann/json.hpp>

#include <QtCore/QByteArray>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace zelvo {
namespace {

// INI keeps no types (an int comes back as text), so every value but bytes is stored as text with
// a type tag; a value then reads back as what was written, in this process and the next.
constexpr std::string_view kBoolTag = "bool:";
constexpr std::string_view kIntTag = "int:";
constexpr std::string_view kDoubleTag = "double:";
constexpr std::string_view kStringTag = "string:";
constexpr std::string_view kListTag = "list:";

// QSettings reads '/' and '\' as group separators and folds repeated ones; escaping them (and the
// escape character) keeps every key a single, exact entry.
QString settingsKey(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (const char c : key) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '/':
                out += "%2F";
                break;
            case '\\':
                out += "%5C";
                break;
            default:
                out += c;
        }
    }
    return QString::fromStdString(out);
}

QString tagged(std::string_view tag, std::string_view text) {
    std::string out(tag);
    out += text;
    return QString::fromStdString(out);
}

// The text after `tag`, when `value` is a text value with that tag.
std::optional<std::string> untagged(const QVariant& value, std::string_view tag) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    std::string text = value.toString().toStdString();
    if (text.compare(0, tag.size(), tag) != 0) return std::nullopt;
    return text.substr(tag.size());
}

template <typename Number>
std::optional<Number> parseNumber(const std::string& text) {
    Number number{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return number;
}

template <typename Number>
std::string formatNumber(Number number) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

}  // namespace

UserDefaults::UserDefaults(const std::filesystem::path& file)
    : file_(file),
      settings_(std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat)) {
    settings_->setFallbacksEnabled(false);
}

UserDefaults::~UserDefaults() = default;

std::filesystem::path UserDefaults::standardFile() {
    return xdgFolder(XdgFolder::config) / "zelvo" / "zelvo.conf";
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults store(standardFile());
    return store;
}

bool UserDefaults::contains(std::string_view key) const {
    if (key.empty()) return false;
    std::lock_guard lock(mutex_);
    return settings_->contains(settingsKey(key));
}

void UserDefaults::remove(std::string_view key) {
    if (key.empty()) return;
    std::lock_guard lock(mutex_);
    settings_->remove(settingsKey(key));
    settings_->sync();
}

bool UserDefaults::boolValue(std::string_view key, bool fallback) const {
    if (key.empty()) return fallback;
    std::lock_guard lock(mutex_);
    const std::optional<std::string> text = untagged(settings_->value(settingsKey(key)), kBoolTag);
    if (text == "true") return true;
    if (text == "false") return false;
    return fallback;
}

std::int64_t UserDefaults::intValue(std::string_view key, std::int64_t fallback) const {
    if (key.empty()) return fallback;
    std::lock_guard lock(mutex_);
    const std::optional<std::string> text = untagged(settings_->value(settingsKey(key)), kIntTag);
    if (!text) return fallback;
    return parseNumber<std::int64_t>(*text).value_or(fallback);
}

double UserDefaults::doubleValue(std::string_view key, double fallback) const {
    if (key.empty()) return fallback;
    std::lock_guard lock(mutex_);
    const QVariant value = settings_->value(settingsKey(key));
    if (const std::optional<std::string> text = untagged(value, kDoubleTag)) {
        const std::optional<double> number = parseNumber<double>(*text);
        return number && std::isfinite(*number) ? *number : fallback;
    }
    if (const std::optional<std::string> text = untagged(value, kIntTag)) {
        const std::optional<std::int64_t> number = parseNumber<std::int64_t>(*text);
        return number ? static_cast<double>(*number) : fallback;
    }
    return fallback;
}

std::string UserDefaults::stringValue(std::string_view key, std::string_view fallback) const {
    if (key.empty()) return std::string(fallback);
    std::lock_guard lock(mutex_);
    return untagged(settings_->value(settingsKey(key)), kStringTag).value_or(std::string(fallback));
}

UserDefaults::Bytes UserDefaults::bytesValue(std::string_view key, const Bytes& fallback) const {
    if (key.empty()) return fallback;
    std::lock_guard lock(mutex_);
    const QVariant value = settings_->value(settingsKey(key));
    if (value.typeId() != QMetaType::QByteArray) return fallback;
    const QByteArray bytes = value.toByteArray();
    return Bytes(bytes.begin(), bytes.end());
}

std::vector<std::string> UserDefaults::stringListValue(std::string_view key,
                                                       const std::vector<std::string>& fallback) const {
    if (key.empty()) return fallback;
    std::unique_lock lock(mutex_);
    const std::optional<std::string> text = untagged(settings_->value(settingsKey(key)), kListTag);
    lock.unlock();
    if (!text) return fallback;
    const nlohmann::json list = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!list.is_array()) return fallback;
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const nlohmann::json& item : list) {
        if (!item.is_string()) return fallback;
        out.push_back(item.get<std::string>());
    }
    return out;
}

void UserDefaults::setBool(std::string_view key, bool value) {
    write(key, QVariant(tagged(kBoolTag, value ? "true" : "false")));
}

void UserDefaults::setInt(std::string_view key, std::int64_t value) {
    write(key, QVariant(tagged(kIntTag, formatNumber(value))));
}

void UserDefaults::setDouble(std::string_view key, double value) {
    if (!std::isfinite(value)) return;
    write(key, QVariant(tagged(kDoubleTag, formatNumber(value))));
}

void UserDefaults::setString(std::string_view key, std::string_view value) {
    write(key, QVariant(tagged(kStringTag, value)));
}

void UserDefaults::setBytes(std::string_view key, const Bytes& value) {
    write(key, QVariant(QByteArray(reinterpret_cast<const char*>(value.data()),
                                   static_cast<qsizetype>(value.size()))));
}

void UserDefaults::setStringList(std::string_view key, const std::vector<std::string>& value) {
    // Invalid UTF-8 is replaced rather than refused, so the list always reads back whole.
    const std::string text =
        nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    write(key, QVariant(tagged(kListTag, text)));
}

void UserDefaults::setRecord(std::string_view key, const nlohmann::json& record) {
    const std::string text = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    setBytes(key, Bytes(text.begin(), text.end()));
}

std::optional<nlohmann::json> UserDefaults::record(std::string_view key) const {
    const Bytes bytes = bytesValue(key, {});
    if (bytes.empty()) return std::nullopt;
    nlohmann::json value =
        nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

void UserDefaults::write(std::string_view key, const QVariant& value) {
    if (key.empty()) return;
    std::lock_guard lock(mutex_);
    // Preferences are the user's own: the folder is made private when this store makes it.
    const std::filesystem::path folder = file_.parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        ::chmod(folder.c_str(), 0700);
    }
    settings_->setValue(settingsKey(key), value);
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        log("[UserDefaults] Could not write ", file_.string(), " (key ", key, ")");
}

}  // namespace zelvo
