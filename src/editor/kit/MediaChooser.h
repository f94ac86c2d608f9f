#pragma once
// The seam through which panels ask the user for a media file: the kinds of file a panel takes, each
// with its dialog title and name filters, and the chooser that asks. The application passes the
// real one (FileDialogMediaChooser) to the panels; tests pass FakeMediaChooser.
// Thread: main thread.
//
//   chooser.choose(kit::MediaKind::maskImage, this, [this](std::optional<std::filesystem::path> file) {
//       if (file) useMask(*file);
//   });

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>

class QWidget;

namespace zelvo::kit {

enum class MediaKind { image, maskImage, cursorImage, logo, movie, sound };

struct MediaChoice {
    MediaKind kind;
    QString title;
    QStringList nameFilters;  // QFileDialog's form: "Images (*.png *.jpg)"
};

// Every kind, in the order of MediaKind.
std::span<const MediaChoice> mediaChoices();
const MediaChoice& mediaChoice(MediaKind kind);

class MediaChooser {
public:
    // The chosen file, or none when the user cancelled.
    using Chosen = std::function<void(std::optional<std::filesystem::path>)>;

    virtual ~MediaChooser() = default;
    // Asks over `over`'s window and returns at once. `chosen` runs once, later, on the main thread,
    // unless `over` is destroyed first: then it never runs.
    virtual void choose(MediaKind kind, QWidget* over, Chosen chosen) = 0;
};

// A window-modal QFileDialog for each question, opened without a nested event loop.
class FileDialogMediaChooser final : public MediaChooser {
public:
    void choose(MediaKind kind, QWidget* over, Chosen chosen) override;
};

}  // namespace zelvo::kit
