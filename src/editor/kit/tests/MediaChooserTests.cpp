#include "editor/kit/MediaChooser.h"
#include "editor/kit/testing/FakeMediaChooser.h"

#include "platform/image/ImageDecoder.h"
#include "platform/media/AudioFileReader.h"
#include "state/MediaKind.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QWidget>

#include <cstdint>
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
        KindCase{MediaKind::sound, {"*.m4a", "*.mp3", "*.wav", "*.aac", "*.flac", "*.ogg", "*.oga", "*.opus"},
                 {"*.aiff", "*.mp4", "*.mkv"}}));

// A FLAC file of one frame of 16 mono samples stored verbatim: what the smallest lossless music is.
std::vector<std::uint8_t> tinyFlac() {
    std::vector<std::uint8_t> out{'f', 'L', 'a', 'C', 0x80, 0, 0, 34};  // the last block: stream info
    const auto put = [&out](std::uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(value >> (8 * i)));
    };
    put(16, 2);  // smallest and largest block
    put(16, 2);
    put(0, 3);  // frame sizes unknown
    put(0, 3);
    // 44100 Hz (20 bits), one channel (3 bits: 0), 16 bits a sample (5 bits: 15), 16 samples (36 bits).
    put((std::uint64_t(44100) << 44) | (std::uint64_t(0) << 41) | (std::uint64_t(15) << 36) | 16, 8);
    for (int i = 0; i < 16; ++i) out.push_back(0);  // no MD5
    const std::size_t frame = out.size();
    // Sync, fixed blocks; block size from the byte after the header, 44.1 kHz; mono, 16 bits; frame 0.
    for (std::uint8_t b : {0xFF, 0xF8, 0x69, 0x08, 0x00, 0x0F}) out.push_back(b);
    std::uint8_t crc8 = 0;
    for (std::size_t i = frame; i < out.size(); ++i) {
        crc8 ^= out[i];
        for (int bit = 0; bit < 8; ++bit) crc8 = std::uint8_t((crc8 & 0x80) ? (crc8 << 1) ^ 0x07 : crc8 << 1);
    }
    out.push_back(crc8);
    out.push_back(0x02);  // a verbatim subframe
    for (int i = 0; i < 16; ++i) put(std::uint16_t(std::int16_t(i % 2 == 0 ? 1200 : -1200)), 2);
    std::uint16_t crc16 = 0;
    for (std::size_t i = frame; i < out.size(); ++i) {
        crc16 ^= std::uint16_t(out[i] << 8);
        for (int bit = 0; bit < 8; ++bit) crc16 = std::uint16_t((crc16 & 0x8000) ? (crc16 << 1) ^ 0x8005 : crc16 << 1);
    }
    put(crc16, 2);
    return out;
}

// The music chooser offers what the media layer opens as sound: a FLAC file is both.
TEST(MediaKindTable, AFlacFileIsOfferedAsMusicAndOpensAsSound) {
    QTemporaryDir dir;
    const fs::path flac = fs::path(dir.path().toStdString()) / "take.flac";
    const std::vector<std::uint8_t> bytes = tinyFlac();
    std::ofstream(flac, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_TRUE(::zelvo::opensAs(flac, ::zelvo::ReferenceKind::sound));
    // And its sound decodes, as the music's player and the export read it.
    const AudioSamples sound = AudioFileReader::readAll(flac, {.sampleRate = 44100, .channels = 1});
    ASSERT_EQ(sound.frameCount(), 16);
    EXPECT_NEAR(sound.samples[0], 1200.0 / 32768, 1e-3);
    EXPECT_NEAR(sound.samples[1], -1200.0 / 32768, 1e-3);
    EXPECT_TRUE(mediaChoice(MediaKind::sound).nameFilters.join(QLatin1Char(';')).contains("*.flac"));
}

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
