#include "editor/kit/MediaChooser.h"

#include "platform/image/ImageDecoder.h"
#include "platform/media/MediaInput.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QFileDialog>

#include <map>
#include <string>
#include <vector>

namespace zelvo::kit {

namespace {

// The file name endings of each picture format platform/image decodes, by Qt's format name.
const std::map<std::string, QStringList>& pictureEndings() {
    static const std::map<std::string, QStringList> endings{
        {"png", {"png"}},   {"jpeg", {"jpg", "jpeg"}}, {"tiff", {"tif", "tiff"}},
        {"webp", {"webp"}}, {"bmp", {"bmp"}},          {"gif", {"gif"}},
        {"heic", {"heic", "heif"}},
    };
    return endings;
}

QStringList picturePatterns(const std::vector<std::string>& formats) {
    QStringList patterns;
    for (const std::string& format : formats) {
        const auto found = pictureEndings().find(format);
        if (found == pictureEndings().end()) continue;
        for (const QString& ending : found->second) patterns << QStringLiteral("*.") + ending;
    }
    return patterns;
}

// The file name endings of the sound containers platform/media opens, by demuxer name; movies
// with sound are chosen as movies, but an MPEG-4 file of sound alone is music.
QStringList soundPatterns() {
    static const std::map<std::string, QStringList> endings{
        {"wav", {"wav"}},   {"mp3", {"mp3"}}, {"aac", {"aac"}},
        {"flac", {"flac"}}, {"ogg", {"ogg", "oga", "opus"}},
    };
    QStringList patterns{QStringLiteral("*.m4a")};
    const QString opened = QString::fromStdString(mediaFormatWhitelist(MediaKinds::Audio));
    for (const QString& demuxer : opened.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto found = endings.find(demuxer.toStdString());
        if (found == endings.end()) continue;
        for (const QString& ending : found->second) patterns << QStringLiteral("*.") + ending;
    }
    return patterns;
}

QString filter(const QString& label, const QStringList& patterns) {
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::vector<MediaChoice> makeChoices() {
    const QStringList pictures = picturePatterns(acceptedImageFormats());
    // Masks and cursor images come as the common still formats only.
    const QStringList stills = picturePatterns({"png", "jpeg", "tiff", "heic"});
    const QString images = QStringLiteral("Images");
    return {
        {MediaKind::image, QStringLiteral("Choose Image"), {filter(images, pictures)}},
        {MediaKind::maskImage, QStringLiteral("Choose Image Mask"), {filter(images, stills)}},
        {MediaKind::cursorImage, QStringLiteral("Choose Cursor Image"), {filter(images, stills)}},
        {MediaKind::logo, QStringLiteral("Choose Logo"), {filter(images, pictures + QStringList{"*.svg"})}},
        {MediaKind::movie, QStringLiteral("Choose Video"), {filter(QStringLiteral("Movies"), {"*.mp4", "*.mov", "*.m4v"})}},
        // What platform/media opens as sound.
        {MediaKind::sound, QStringLiteral("Choose Audio"), {filter(QStringLiteral("Audio"), soundPatterns())}},
    };
}

}  // namespace

std::span<const MediaChoice> mediaChoices() {
    static const std::vector<MediaChoice> choices = makeChoices();
    return choices;
}

const MediaChoice& mediaChoice(MediaKind kind) { return mediaChoices()[static_cast<std::size_t>(kind)]; }

void FileDialogMediaChooser::choose(MediaKind kind, QWidget* over, Chosen chosen) {
    if (over == nullptr || !chosen) return;
    const MediaChoice& choice = mediaChoice(kind);
    auto* dialog = new QFileDialog(over, choice.title);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(choice.nameFilters);
    // The dialog is `over`'s child: when `over` goes first, so do the dialog and this answer.
    QObject::connect(dialog, &QDialog::finished, over, [dialog, chosen = std::move(chosen)](int result) {
        std::optional<std::filesystem::path> file;
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            file = std::filesystem::path(QFile::encodeName(QDir::cleanPath(dialog->selectedFiles().constFirst())).toStdString());
        dialog->deleteLater();
        chosen(std::move(file));
    });
    dialog->open();
}

}  // namespace zelvo::kit
