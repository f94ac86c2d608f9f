#pragma once
// The closing clip's movie: the closer holds the location of the movie the user chose, checked
// (a picture this program plays, its data all there) but not copied. A closer stored by an older
// version with the movie's bytes has them moved once into a private file, in a folder of its own
// under the movie's own name. Probing and writing run on a worker; the one assignment of the closer
// happens back on the main thread. Thread: main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>

namespace zelvo {

class EditorState;

class CloserClips : public QObject {
    Q_OBJECT

public:
    CloserClips(EditorState& editor, std::filesystem::path folder, QObject* parent = nullptr);
    ~CloserClips() override;

    const std::filesystem::path& folder() const { return folder_; }
    bool isBusy() const { return running_ > 0; }

    // When `source` is a movie with a picture this program plays and all its data, makes it the
    // closer's clip in one assignment (the switch and the fade keep their values). A later choice
    // wins over an earlier one still running; a failure changes nothing and is reported through
    // `failed`, naming the user's file.
    void choose(const std::filesystem::path& source);
    // A closer stored by an older version carries the movie's bytes: they are written to a file once
    // and the closer then holds only its path.
    void moveStoredBytesToFile();

    // What a worker hands back: the copy, or why there is none.
    struct Outcome;

signals:
    void busyChanged();
    // The user-facing sentence.
    void failed(const QString& message);

private:
    void start(std::function<Outcome()> work, std::function<void(Outcome)> done);
    void finish(std::uint64_t serial, Outcome outcome, const std::function<void(Outcome)>& done);

    EditorState& editor_;
    std::filesystem::path folder_;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
    std::uint64_t serial_ = 0;
    int running_ = 0;
};

}  // namespace zelvo
