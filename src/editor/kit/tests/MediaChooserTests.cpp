#include "editor/kit/MediaChooser.h"
#include "editor/kit/testing/FakeMediaChooser.h"

#include "platform/image/ImageDecoder.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QWidget>

#include <fstream>
#include <memory>
#include <optional>

namespace zelvo::kit {
namespace {

namespace fs = std::filesystem;
using Answer = std::optional<std::optional<fs::path>>;  // none: not answered yet

struct KindCase {
    MediaKind kind;
    QStringList patterns;  // each must be offered
    QStringList refused;   // none may be
};

class MediaKindTable : public ::testing::TestWithParam<KindCase> {};

TEST_P(MediaKindTable, OffersTheFilesThePanelsCanOpen) {
    const KindCase& c = GetParam();
    const MediaChoice& choice = mediaChoice(c.kind);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_FALSE(choice.title.isEmpty());
    const QString filters = choice.nameFilters.join(QLatin1Char(';'));
    for (const QString& pattern : c.patterns) EXPECT_TRUE(filters.contains(pattern)) << pattern.toStdString();
    for (const QString& pattern : c.refused) EXPECT_FALSE(filters.contains(pattern)) << pattern.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MediaKindTable,
    ::testing::Values(
        KindCase{MediaKind::image,
                 {"*.png", "*.jpg", "*.jpeg", "*.tif", "*.tiff", "*.webp", "*.bmp", "*.gif", "*.heic", "*.heif"},
                 {"*.svg"}},
        KindCase{MediaKind::maskImage, {"*.png", "*.jpg", "*.jpeg", "*.tif", "*.tiff", "*.heic"}, {"*.gif"}},
        KindCase{MediaKind::cursorImage, {"*.png", "*.jpg", "*.jpeg", "*.tif", "*.tiff", "*.heic"}, {"*.svg"}},
        KindCase{MediaKind::logo, {"*.png", "*.jpg", "*.tiff", "*.svg", "*.heic"}, {"*.mov"}},
        KindCase{MediaKind::movie, {"*.mp4", "*.mov", "*.m4v"}, {"*.mkv", "*.png"}},
        KindCase{MediaKind::sound, {"*.m4a", "*.mp3", "*.wav", "*.aac"}, {"*.flac", "*.aiff", "*.mp4"}}));

TEST(MediaKindTable, ListsEveryKindInOrderAndEveryDecodablePictureFormatForImages) {
    const auto choices = mediaChoices();
    ASSERT_EQ(choices.size(), 6u);
    for (std::size_t i = 0; i < choices.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(choices[i].kind), i);
    // Each format platform/image decodes has an ending in the image filter.
    const QString image = mediaChoice(MediaKind::image).nameFilters.join(QLatin1Char(';'));
    const QStringList expected{"png", "jpg", "tif", "webp", "bmp", "gif", "heic"};
    ASSERT_EQ(acceptedImageFormats().size(), static_cast<std::size_t>(expected.size()));
    for (const QString& ending : expected) EXPECT_TRUE(image.contains("*." + ending)) << ending.toStdString();
}

TEST(FakeMediaChooser, AnswersFromItsQueueLaterAndRecordsWhatItWasAsked) {
    FakeMediaChooser chooser;
    chooser.queueAnswer(fs::path("/pictures/mask.png"));
    QWidget panel;
    Answer first;
    Answer second;
    chooser.choose(MediaKind::maskImage, &panel, [&](std::optional<fs::path> file) { first = file; });
    chooser.choose(MediaKind::movie, &panel, [&](std::optional<fs::path> file) { second = file; });
    EXPECT_FALSE(first || second);  // answered later, as the dialog would
    ASSERT_TRUE(QTest::qWaitFor([&] { return first && second; }, 5000));
    EXPECT_EQ(*first, fs::path("/pictures/mask.png"));
    EXPECT_EQ(*second, std::nullopt);  // nothing queued: a cancel
    ASSERT_EQ(chooser.questions().size(), 2u);
    EXPECT_EQ(chooser.questions()[0].kind, MediaKind::maskImage);
    EXPECT_EQ(chooser.questions()[0].over, &panel);
    EXPECT_EQ(chooser.questions()[1].kind, MediaKind::movie);
    EXPECT_EQ(chooser.answersLeft(), 0u);
}

TEST(FakeMediaChooser, NeverAnswersAPanelThatIsGone) {
    FakeMediaChooser chooser;
    chooser.queueAnswer(fs::path("/pictures/logo.svg"));
    auto panel = std::make_unique<QWidget>();
    bool called = false;
    chooser.choose(MediaKind::logo, panel.get(), [&](std::optional<fs::path>) { called = true; });
    panel.reset();
    QTest::qWait(10);
    EXPECT_FALSE(called);
    EXPECT_EQ(chooser.questions().size(), 1u);
}

QFileDialog* openDialog(QWidget& panel) {
    QFileDialog* dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = panel.findChild<QFileDialog*>()) != nullptr && dialog->isVisible(); }, 5000);
    return dialog;
}

TEST(FileDialogMediaChooser, AsksInAWindowModalDialogWithoutBlockingAndAnswersTheChoice) {
    QTemporaryDir folder;
    const QString picture = folder.filePath("wall.png");
    std::ofstream(picture.toStdString()) << "x";
    FileDialogMediaChooser chooser;
    QWidget panel;
    panel.show();
    Answer answer;
    chooser.choose(MediaKind::image, &panel, [&](std::optional<fs::path> file) { answer = file; });
    QFileDialog* dialog = openDialog(panel);  // choose() has returned: no nested loop held it
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), mediaChoice(MediaKind::image).title);
    EXPECT_EQ(dialog->nameFilters(), mediaChoice(MediaKind::image).nameFilters);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_FALSE(answer);
    dialog->setDirectory(folder.path());
    dialog->selectFile(picture);
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, fs::path(picture.toStdString()));
    // The dialog goes once answered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.findChild<QFileDialog*>() == nullptr; }, 5000));
}

TEST(FileDialogMediaChooser, AnswersNoneOnCancelAndNothingWhenThePanelGoes) {
    FileDialogMediaChooser chooser;
    QWidget panel;
    panel.show();
    Answer answer;
    chooser.choose(MediaKind::sound, &panel, [&](std::optional<fs::path> file) { answer = file; });
    QFileDialog* dialog = openDialog(panel);
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::nullopt);

    auto closing = std::make_unique<QWidget>();
    closing->show();
    bool called = false;
    chooser.choose(MediaKind::movie, closing.get(), [&](std::optional<fs::path>) { called = true; });
    ASSERT_NE(openDialog(*closing), nullptr);
    closing.reset();
    QTest::qWait(10);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace zelvo::kit
