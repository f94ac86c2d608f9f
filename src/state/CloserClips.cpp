#include "state/CloserClips.h"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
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
#include "platform/core/Uuid.h"
#include "platform/media/Asset.h"
#include "platform/media/OutsideFile.h"
#include "state/EditorState.h"

namespace zelvo {

struct CloserClips::Outcome {
    std::optional<std::filesystem::path> copy;
    std::string problem;  // why there is no copy
};

namespace {

constexpr const char* kChooseFailure = "This video can't be used as the closing clip: ";
constexpr const char* kNoPicture = "it has no picture this program can play.";

std::string copyName(const std::filesystem::path& source) {
    std::string extension = source.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".mp4" && extension != ".m4v") extension = ".mov";
    return "closer-" + Uuid::random().toString() + extension;
}

FileDescriptor openFolder(const std::filesystem::path& folder) {
    ensurePrivateFolder(folder);
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid()) throw fileSystemError("Cannot open " + folder.string(), errno);
    return fd;
}

// The copy stays only when it is a movie whose picture the closing clip can show.
void keepOnlyAMovie(const std::filesystem::path& copy) {
    bool playable = false;
    try {
        playable = closingVideoTrack(*Asset::open(copy)).has_value();
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
        throw;
    }
    if (!playable) {
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
        throw Error("Zelvo.MediaError", 0, kNoPicture);
    }
}

// Both run on a worker and never throw.
template <class Work>
auto guarded(Work work) {
    return [work = std::move(work)]() -> CloserClips::Outcome {
        try {
            return {work(), {}};
        } catch (const Error& error) {
            return {std::nullopt, error.description()};
        } catch (const std::exception& error) {
            return {std::nullopt, error.what()};
        }
    };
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
    } else if (outcome.copy) {
        std::error_code ignored;  // a newer request replaced this one
        std::filesystem::remove(*outcome.copy, ignored);
    }
    if (running_ == 0) emit busyChanged();
}

void CloserClips::choose(const std::filesystem::path& source) {
    auto work = guarded([source, folder = folder_]() -> std::optional<std::filesystem::path> {
        checkOutsideFile(source, kMaxBytes);
        const FileDescriptor into = openFolder(folder);
        const std::string name = copyName(source);
        copyFileInto(source.string(), into.get(), name);
        keepOnlyAMovie(folder / name);
        return folder / name;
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
    auto work = guarded([bytes = *stored.videoData, original = stored.videoURL.value_or("closer.mov"),
                         folder = folder_]() -> std::optional<std::filesystem::path> {
        const FileDescriptor into = openFolder(folder);
        const std::string name = copyName(original);
        writeFileAtomically(into.get(), name,
                            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        keepOnlyAMovie(folder / name);
        return folder / name;
    });
    start(std::move(work), [this](Outcome outcome) {
        // Only while the closer still holds the bytes: a clip chosen meanwhile stays.
        CloserSettings closer = editor_.closerSettings();
        if (!closer.videoData) {
            std::error_code ignored;
            if (outcome.copy) std::filesystem::remove(*outcome.copy, ignored);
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
