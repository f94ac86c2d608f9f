#pragma once
// The user-defaults store: one settings file (INI) of typed values under dotted keys such as
// "editor.prefs.cursorSettings", "hasCompletedOnboarding" or "rc.systemAudioMode". Keys are kept
// whole: dots and slashes never turn into groups. A large value (a record holding pictures) is kept
// in a file of its own, named from its key, in the values folder beside the settings file
// ("zelvo.values" beside "zelvo.conf"), and written only when it changes; so writing a setting
// costs what that setting is. A value that is missing, damaged or of another
// type reads as the caller's default. Reads come from the values held in memory (read from the file
// when the store is made) and see every write at once; the store's own thread takes the writes to
// the file, so neither a read nor a write waits for it. flush() and the store's end wait until the
// file holds them.
// Thread: usable from any thread; the soon writes on the store's own queue.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class QSettings;
class QString;
class QVariant;

namespace zelvo {

class SerialQueue;

class UserDefaults {
public:
    using Bytes = std::vector<std::uint8_t>;

    // A store on `file`; the file and its folder are made on the first write.
    explicit UserDefaults(const std::filesystem::path& file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // $XDG_CONFIG_HOME/zelvo/zelvo.conf (~/.config when the variable is unset or relative).
    static std::filesystem::path standardFile();
    // The program's store on standardFile().
    static UserDefaults& standard();

    const std::filesystem::path& file() const { return file_; }
    const std::filesystem::path& valuesFolder() const { return valuesFolder_; }

    bool contains(std::string_view key) const;
    void remove(std::string_view key);

    bool boolValue(std::string_view key, bool fallback) const;
    std::int64_t intValue(std::string_view key, std::int64_t fallback) const;
    // An integer value reads as a double too.
    double doubleValue(std::string_view key, double fallback) const;
    std::string stringValue(std::string_view key, std::string_view fallback) const;
    Bytes bytesValue(std::string_view key, const Bytes& fallback) const;
    std::vector<std::string> stringListValue(std::string_view key,
                                             const std::vector<std::string>& fallback) const;

    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, std::int64_t value);
    // Non-finite numbers are not stored (the key is left as it was).
    void setDouble(std::string_view key, double value);
    void setString(std::string_view key, std::string_view value);
    void setBytes(std::string_view key, const Bytes& value);
    void setStringList(std::string_view key, const std::vector<std::string>& value);

    // A settings record: compact JSON held as a bytes value. Reading gives nothing when the key is
    // missing, not bytes or not JSON.
    void setRecord(std::string_view key, const nlohmann::json& record);
    std::optional<nlohmann::json> record(std::string_view key) const;

    // The same, returning at once: the file is written on the store's own thread, several soon
    // writes in a row once, the newest value of a key winning. Reads see the value at once; a later
    // write or remove of the key at once replaces it. For writes on the main thread that must not
    // wait for the file.
    void setRecordSoon(std::string_view key, const nlohmann::json& record);
    // The same for a record too large to encode on the caller's thread: `makeRecord` runs on the
    // store's thread (or in a read that comes first), only for the newest write of the key. A
    // record it cannot make (it throws) leaves the stored value.
    void setRecordSoon(std::string_view key, std::function<nlohmann::json()> makeRecord);
    // setDouble's soon form, for a number stored on every tick of a slider.
    void setDoubleSoon(std::string_view key, double value);
    // Waits until every soon write is in the file (the store's end waits too).
    void flush();

private:
    // A soon write's value, made at most once, when first needed.
    struct Lazy {
        std::once_flag made;
        std::function<nlohmann::json()> make;
        std::shared_ptr<const QVariant> value;  // null: the record could not be made
        std::shared_ptr<const QVariant> get();
    };
    void queue(std::string_view key, std::shared_ptr<Lazy> value);
    void queueMade(std::string_view key, QVariant value);
    // Sets (or, with none, removes) the value at once; the file follows on the store's thread.
    void write(std::string_view key, const QVariant* value);
    void queueWrite();
    // The stored value of `key`, a soon write not yet in the file first.
    QVariant stored(std::string_view key) const;
    void writePending();
    void makeFolder();
    void keepFilePrivate();
    // Under fileMutex_: the file takes the held value of each of `keys` (their absence removes
    // them); false when it could not be written.
    bool writeFile(const std::vector<QString>& keys);

    std::filesystem::path file_;
    std::filesystem::path valuesFolder_;
    // Taken first when more than one is held. Only writers of the file take it.
    std::mutex fileMutex_;  // settings_ and the file
    std::unique_ptr<QSettings> settings_;
    mutable std::mutex mutex_;  // values_
    struct Values;
    std::unique_ptr<Values> values_;  // under their keys in the file
    struct OwnFiles;
    std::unique_ptr<OwnFiles> ownFiles_;  // under fileMutex_: what each own file holds
    mutable std::mutex pendingMutex_;  // taken after mutex_ when both are held
    std::map<std::string, std::shared_ptr<Lazy>, std::less<>> pending_;
    std::set<std::string, std::less<>> changed_;  // held values the file does not have yet
    bool writeQueued_ = false;
    std::unique_ptr<SerialQueue> queue_;  // made by the first soon write
};

}  // namespace zelvo
