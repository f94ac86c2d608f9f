#include "state/CloserClips.h"

#include <fcntl.h>

#include <functional>
#include <optional>
#include <string>

#include <QThreadPool>

#include "compositor/ClosingClip.h"
#include "documents/PackageFiles.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/PrivateFolders.h"
#include "platform/media/Asset.h"
#include "state/EditorState.h"

namespace zelvo {

struct CloserClips::Outcome {
    std::optional<std::filesystem::path> copy;
    std::string problem;  // why there is no copy
    bool ours = false;    // a copy in a folder of its own, made here; never the user's file
};

namespace {

constexpr const char* kChooseFailure = "This video can't be used as the closing clip. ";

std::string quotedName(const std::filesystem::path& file) { return "\"" + file.filename().string() + "\""; }

// A copy of stored bytes goes into a folder of its own under the movie's own name, which the closer
// section shows.
std::string copyName(const std::filesystem::path& original) {
    std::string name = original.filename().string();
    if (name.empty() || name == "." || name == ".." || name.front() == '.') name = "Closing Clip.mov";
    return name;
}

FileDescriptor openFolder(const std::filesystem::path& folder) {
    ensurePrivateFolder(folder);
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid()) throw fileSystemError("Cannot open " + folder.string(), errno);
    return fd;
}

// A movie whose picture the closing clip can show; `shown` is the file the user knows it as.
void checkClosingMovie(const std::filesystem::path& movie, const std::filesystem::path& shown) {
    if (!closingVideoTrack(*Asset::openChosen(movie)))
        throw Error("Zelvo.MediaError", 0,
                    "The file " + quotedName(shown) + " has no picture this program can play.");
}

// Both run on a worker and never throw.
template <bool kOurs, class Work>
auto guarded(Work work) {
    return [work = std::move(work)]() -> CloserClips::Outcome {
        try {
            return {work(), {}, kOurs};
        } catch (const Error& error) {
            return {std::nullopt, error.description()};
        } catch (const std::exception& error) {
            return {std::nullopt, userFacingText(error, "The file could not be read.")};
        }
    };
}

void removeOwnCopy(const CloserClips::Outcome& outcome) {
    if (!outcome.copy || !outcome.ours) return;
    std::error_code ignored;
    std::filesystem::remove_all(outcome.copy->parent_path(), ignored);
}

}  // namespace

CloserClips::CloserClips(EditorState& editor, std::filesystem::path folder, QObject* parent)
    : QObject(parent), editor_(editor), folder_(std::move(folder)) {}

CloserClips::~CloserClips() = default;

void CloserClips::start(std::function<Outcome()> work, std::function<void(Outcome)> done) {
    const std::uint64_t serial = ++serial_;
    ++running_;
    if (running_ == 1) emit busyChanged();
    std::weak_ptr<const void> token = token_;
    QThreadPool::globalInstance()->start([this, token, serial, work = std::move(work), done = std::move(done)] {
        Outcome outcome = work();
        postToMainThread(token, [this, serial, outcome = std::move(outcome), done] {
            finish(serial, outcome, done);
        });
    });
}

void CloserClips::finish(std::uint64_t serial, Outcome outcome, const std::function<void(Outcome)>& done) {
    --running_;
    if (serial == serial_) {
        done(std::move(outcome));
    } else {
        removeOwnCopy(outcome);  // a newer request replaced this one
    }
    if (running_ == 0) emit busyChanged();
}

void CloserClips::choose(const std::filesystem::path& source) {
    // The closer names the chosen file itself, as every other outside movie of a project: nothing is
    // copied, so a large clip costs no space and no copy outlives the choice.
    auto work = guarded<false>([source]() -> std::optional<std::filesystem::path> {
        std::error_code failed;
        std::filesystem::path chosen = std::filesystem::absolute(source, failed).lexically_normal();
        if (failed) chosen = source;
        checkClosingMovie(chosen, chosen);
        return chosen;
    });
    start(std::move(work), [this](Outcome outcome) {
        if (!outcome.copy) {
            emit failed(QString::fromStdString(kChooseFailure + outcome.problem));
            return;
        }
        CloserSettings closer = editor_.closerSettings();
        closer.videoURL = outcome.copy;
        closer.videoData.reset();
        // The user's choice is one step back.
        editor_.pushUndo(EditorState::UndoExtent::style);
        editor_.setCloserSettings(std::move(closer));
    });
}

void CloserClips::moveStoredBytesToFile() {
    const CloserSettings& stored = editor_.closerSettings();
    if (!stored.videoData) return;
    auto work = guarded<true>([bytes = *stored.videoData, original = stored.videoURL.value_or("closer.mov"),
                               folder = folder_]() -> std::optional<std::filesystem::path> {
        const std::filesystem::path own = createUniquePrivateFolder(ensurePrivateFolder(folder), "closer-");
        const std::string name = copyName(original);
        // The copy stays only when it is a movie whose picture the closing clip can show.
        try {
            const FileDescriptor into = openFolder(own);
            writeFileAtomically(into.get(), name,
                                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            checkClosingMovie(own / name, name);
        } catch (...) {
            std::error_code ignored;
            std::filesystem::remove_all(own, ignored);
            throw;
        }
        return own / name;
    });
    start(std::move(work), [this](Outcome outcome) {
        // Only while the closer still holds the bytes: a clip chosen meanwhile stays.
        CloserSettings closer = editor_.closerSettings();
        if (!closer.videoData) {
            removeOwnCopy(outcome);
            return;
        }
        if (outcome.copy) {
            closer.videoURL = outcome.copy;
        } else {
            log("[EditorState] The stored closing clip could not be kept: ", outcome.problem);
        }
        closer.videoData.reset();
        editor_.setCloserSettings(std::move(closer));
    });
}

}  // namespace zelvo
