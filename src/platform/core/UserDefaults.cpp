#include "platform/core/UserDefaults.h"

#include "platform/core/FileDescriptor.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/XdgFolders.h"

#include <nlohmann/json.hpp>

#include <QtCore/QByteArray>
#include <QtCore/QEvent>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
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

// QSettings writes its file by itself from the event loop of its thread after a change, outside the
// store's lock; the store writes it itself, so those requests are dropped.
class NoAutomaticWrite : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::UpdateRequest; }
};

// A value this large (pictures inside records) is kept in a file of its own beside the settings
// file, so that writing any other setting does not write it again.
constexpr qsizetype kOwnFileBytes = 64 * 1024;
// A file of the values folder larger than this is not a value this store wrote.
constexpr std::uintmax_t kMaxOwnFileBytes = 512ull << 20;

bool inOwnFile(const QVariant& value) {
    return value.typeId() == QMetaType::QByteArray && value.toByteArray().size() > kOwnFileBytes;
}

// The file name of a value's own file: its key with every byte but letters, digits, '-', '.', '_'
// and '~' percent-encoded, and a leading dot too, so names never hide or leave the folder.
// `name` is the key as the settings file spells it.
std::string ownFileName(const QString& name) {
    std::string file = QByteArray::fromPercentEncoding(name.toUtf8()).toPercentEncoding().toStdString();
    if (!file.empty() && file.front() == '.') file.replace(0, 1, "%2E");
    return file;
}

QString keyOfOwnFile(const std::string& file) {
    return settingsKey(QByteArray::fromPercentEncoding(QByteArray::fromStdString(file)).toStdString());
}

// Written under a hidden temporary name and renamed into place, private to the user.
bool writeOwnFile(const std::filesystem::path& folder, const std::string& name, const QByteArray& bytes) {
    const std::filesystem::path temporary = folder / ("." + name + ".part");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    bool written = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        data += n;
        left -= n;
    }
    written = ::close(fd) == 0 && written;
    if (written && std::rename(temporary.c_str(), (folder / name).c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

std::optional<QByteArray> readOwnFile(const std::filesystem::path& path) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > kMaxOwnFileBytes)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += n;
    }
    return bytes;
}

}  // namespace

struct UserDefaults::Values : std::map<QString, QVariant> {};
struct UserDefaults::OwnFiles : std::map<QString, QByteArray> {};

UserDefaults::UserDefaults(const std::filesystem::path& file)
    : file_(file),
      valuesFolder_(file.parent_path() / (file.stem().string() + ".values")),
      settings_(std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat)),
      values_(std::make_unique<Values>()),
      ownFiles_(std::make_unique<OwnFiles>()) {
    settings_->setFallbacksEnabled(false);
    settings_->installEventFilter(new NoAutomaticWrite(settings_.get()));
    for (const QString& key : settings_->allKeys()) {
        QVariant value = settings_->value(key);
        // Written by an earlier version into the settings file itself: moved out at the next write.
        if (inOwnFile(value)) changed_.insert(QByteArray::fromPercentEncoding(key.toUtf8()).toStdString());
        (*values_)[key] = std::move(value);
    }
    // A value's own file is written before the settings file drops the key, so after a crash
    // between the two the own file holds the newer value.
    std::error_code error;
    for (std::filesystem::directory_iterator entry(valuesFolder_, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        if (std::optional<QByteArray> bytes = readOwnFile(entry->path())) {
            const QString key = keyOfOwnFile(name);
            (*values_)[key] = QVariant(*bytes);
            (*ownFiles_)[key] = *bytes;
        }
    }
}

UserDefaults::~UserDefaults() {
    flush();
    queue_.reset();
}

QVariant UserDefaults::stored(std::string_view key) const {
    {
        std::lock_guard lock(pendingMutex_);
        if (const auto found = pending_.find(key); found != pending_.end()) {
            const std::shared_ptr<Lazy> value = found->second;
            pendingMutex_.unlock();  // made outside the lock: a large record takes a while
            const std::shared_ptr<const QVariant> made = value->get();
            pendingMutex_.lock();
            if (made) return *made;
        }
    }
    std::lock_guard lock(mutex_);
    const auto found = values_->find(settingsKey(key));
    return found == values_->end() ? QVariant() : found->second;
}

// Under fileMutex_.
void UserDefaults::makeFolder() {
    // Preferences are the user's own: the folder is made private when this store makes it.
    const std::filesystem::path folder = file_.parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        ::chmod(folder.c_str(), 0700);
    }
}

// The file holds chosen pictures (logos) and other private data: it is the user's alone, also when
// an older version left it readable by others.
void UserDefaults::keepFilePrivate() {
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0077) != 0) ::fchmod(fd, 0600);
    ::close(fd);
}

namespace {

QVariant recordText(const nlohmann::json& record) {
    const std::string text = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QVariant(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace

std::shared_ptr<const QVariant> UserDefaults::Lazy::get() {
    std::call_once(made, [this] {
        try {
            value = std::make_shared<const QVariant>(recordText(make()));
        } catch (const std::exception&) {
            value.reset();
        }
        make = nullptr;
    });
    return value;
}

void UserDefaults::setRecordSoon(std::string_view key, const nlohmann::json& record) {
    if (key.empty()) return;
    queueMade(key, recordText(record));
}

void UserDefaults::setDoubleSoon(std::string_view key, double value) {
    if (key.empty() || !std::isfinite(value)) return;
    queueMade(key, QVariant(tagged(kDoubleTag, formatNumber(value))));
}

void UserDefaults::queueMade(std::string_view key, QVariant value) {
    auto lazy = std::make_shared<Lazy>();
    std::call_once(lazy->made, [&] { lazy->value = std::make_shared<const QVariant>(std::move(value)); });
    queue(key, std::move(lazy));
}

void UserDefaults::setRecordSoon(std::string_view key, std::function<nlohmann::json()> makeRecord) {
    if (key.empty() || !makeRecord) return;
    auto value = std::make_shared<Lazy>();
    value->make = std::move(makeRecord);
    queue(key, std::move(value));
}

void UserDefaults::queue(std::string_view key, std::shared_ptr<Lazy> value) {
    std::lock_guard lock(pendingMutex_);
    auto [entry, added] = pending_.try_emplace(std::string(key));
    entry->second = std::move(value);
    queueWrite();
}

void UserDefaults::writePending() {
    // Records are made before any lock is taken, so reads never wait for them.
    std::map<std::string, std::shared_ptr<Lazy>, std::less<>> made;
    {
        std::lock_guard pendingLock(pendingMutex_);
        made = pending_;
    }
    for (const auto& entry : made) entry.second->get();
    std::lock_guard fileLock(fileMutex_);
    std::vector<QString> keys;
    {
        // The batch becomes the held values at once; the file is written after, outside the lock
        // that reads take. A soon write that came after the records were made waits for a pass of
        // its own.
        std::lock_guard lock(mutex_);
        std::lock_guard pendingLock(pendingMutex_);
        for (const auto& [key, value] : made) {
            const auto found = pending_.find(key);
            if (found == pending_.end() || found->second != value) continue;
            if (const std::shared_ptr<const QVariant> variant = value->get()) {
                const QString name = settingsKey(key);
                (*values_)[name] = *variant;
                keys.push_back(name);
            }
            pending_.erase(found);
        }
        for (const std::string& key : changed_) keys.push_back(settingsKey(key));
        changed_.clear();
        writeQueued_ = false;
        if (!pending_.empty()) queueWrite();
    }
    if (keys.empty()) return;
    if (!writeFile(keys)) log("[UserDefaults] Could not write ", file_.string(), " (", keys.size(), " keys)");
}

bool UserDefaults::writeFile(const std::vector<QString>& keys) {
    makeFolder();
    // The newest held values, whichever writer came last to them; the files are written outside
    // the lock that reads take.
    std::vector<std::pair<QString, std::optional<QVariant>>> values;
    {
        std::lock_guard lock(mutex_);
        for (const QString& key : keys) {
            const auto found = values_->find(key);
            values.emplace_back(key, found == values_->end() ? std::nullopt : std::optional(found->second));
        }
    }
    bool written = true;
    std::vector<QString> leftOwnFiles;
    for (const auto& [key, value] : values) {
        if (value && inOwnFile(*value)) {
            const QByteArray bytes = value->toByteArray();
            const auto own = ownFiles_->find(key);
            if (own == ownFiles_->end() || own->second != bytes) {
                std::error_code error;
                std::filesystem::create_directory(valuesFolder_, error);
                ::chmod(valuesFolder_.c_str(), 0700);
                if (!writeOwnFile(valuesFolder_, ownFileName(key), bytes)) {
                    written = false;
                    continue;  // the settings file keeps what it had, so the key is not lost
                }
                (*ownFiles_)[key] = bytes;
            }
            settings_->remove(key);
            continue;
        }
        if (value)
            settings_->setValue(key, *value);
        else
            settings_->remove(key);
        if (ownFiles_->count(key)) leftOwnFiles.push_back(key);
    }
    keepFilePrivate();
    settings_->sync();
    keepFilePrivate();  // in case the file was made anew in place
    if (settings_->status() != QSettings::NoError) return false;
    // Only once the settings file holds the key's new value does its own file go.
    for (const QString& key : leftOwnFiles) {
        ::unlink((valuesFolder_ / ownFileName(key)).c_str());
        ownFiles_->erase(key);
    }
    return written;
}

void UserDefaults::flush() {
    SerialQueue* queue = nullptr;
    {
        std::lock_guard lock(pendingMutex_);
        queue = queue_.get();
    }
    if (!queue) return;
    // A pass may leave a write that came while it ran to a pass of its own.
    for (;;) {
        queue->sync([] {});
        std::lock_guard lock(pendingMutex_);
        if (pending_.empty() && changed_.empty()) return;
    }
}

std::filesystem::path UserDefaults::standardFile() {
    return xdgFolder(XdgFolder::config) / "zelvo" / "zelvo.conf";
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults store(standardFile());
    return store;
}

bool UserDefaults::contains(std::string_view key) const {
    if (key.empty()) return false;
    {
        std::lock_guard lock(pendingMutex_);
        if (pending_.find(key) != pending_.end()) return true;
    }
    std::lock_guard lock(mutex_);
    return values_->find(settingsKey(key)) != values_->end();
}

void UserDefaults::remove(std::string_view key) { write(key, nullptr); }

bool UserDefaults::boolValue(std::string_view key, bool fallback) const {
    if (key.empty()) return fallback;
    const std::optional<std::string> text = untagged(stored(key), kBoolTag);
    if (text == "true") return true;
    if (text == "false") return false;
    return fallback;
}

std::int64_t UserDefaults::intValue(std::string_view key, std::int64_t fallback) const {
    if (key.empty()) return fallback;
    const std::optional<std::string> text = untagged(stored(key), kIntTag);
    if (!text) return fallback;
    return parseNumber<std::int64_t>(*text).value_or(fallback);
}

double UserDefaults::doubleValue(std::string_view key, double fallback) const {
    if (key.empty()) return fallback;
    const QVariant value = stored(key);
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
    return untagged(stored(key), kStringTag).value_or(std::string(fallback));
}

UserDefaults::Bytes UserDefaults::bytesValue(std::string_view key, const Bytes& fallback) const {
    if (key.empty()) return fallback;
    const QVariant value = stored(key);
    if (value.typeId() != QMetaType::QByteArray) return fallback;
    const QByteArray bytes = value.toByteArray();
    return Bytes(bytes.begin(), bytes.end());
}

std::vector<std::string> UserDefaults::stringListValue(std::string_view key,
                                                       const std::vector<std::string>& fallback) const {
    if (key.empty()) return fallback;
    const std::optional<std::string> text = untagged(stored(key), kListTag);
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
    const QVariant held(tagged(kBoolTag, value ? "true" : "false"));
    write(key, &held);
}

void UserDefaults::setInt(std::string_view key, std::int64_t value) {
    const QVariant held(tagged(kIntTag, formatNumber(value)));
    write(key, &held);
}

void UserDefaults::setDouble(std::string_view key, double value) {
    if (!std::isfinite(value)) return;
    const QVariant held(tagged(kDoubleTag, formatNumber(value)));
    write(key, &held);
}

void UserDefaults::setString(std::string_view key, std::string_view value) {
    const QVariant held(tagged(kStringTag, value));
    write(key, &held);
}

void UserDefaults::setBytes(std::string_view key, const Bytes& value) {
    const QVariant held(
        QByteArray(reinterpret_cast<const char*>(value.data()), static_cast<qsizetype>(value.size())));
    write(key, &held);
}

void UserDefaults::setStringList(std::string_view key, const std::vector<std::string>& value) {
    // Invalid UTF-8 is replaced rather than refused, so the list always reads back whole.
    const std::string text =
        nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const QVariant held(tagged(kListTag, text));
    write(key, &held);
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

void UserDefaults::write(std::string_view key, const QVariant* value) {
    if (key.empty()) return;
    const QString name = settingsKey(key);
    // Reads see the value at once; the store's thread takes it to the file, so a setter never
    // waits for a write in progress.
    std::lock_guard lock(mutex_);
    std::lock_guard pendingLock(pendingMutex_);
    if (const auto found = pending_.find(key); found != pending_.end()) pending_.erase(found);
    if (value)
        (*values_)[name] = *value;
    else
        values_->erase(name);
    changed_.insert(std::string(key));
    queueWrite();
}

// Under pendingMutex_.
void UserDefaults::queueWrite() {
    if (writeQueued_) return;
    if (!queue_) queue_ = std::make_unique<SerialQueue>("defaults.write");
    writeQueued_ = queue_->async([this] { writePending(); });
}

}  // namespace zelvo
