#include "editor/kit/ThumbnailLoader.h"

#include "MainThreadStallWatchdog.h"
#include "platform/core/ThreadReaper.h"
#include "platform/media/tests/FixtureMedia.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::kit {
namespace {

namespace fs = std::filesystem;
using fixture::TestFolder;

constexpr int kWaitMs = 30'000;

// Left half `left`, right half `right`, with a band of finer detail across the middle.
QImage twoColours(QSize size, QColor left, QColor right) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, size.width() / 2, size.height(), left);
    p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    for (int x = 0; x < size.width(); x += 7) p.fillRect(x, size.height() / 2 - 2, 3, 4, Qt::gray);
    return image;
}

fs::path writePicture(const fs::path& file, QSize size, const char* format, QColor left = Qt::red,
                      QColor right = Qt::blue) {
    if (!twoColours(size, left, right).save(QString::fromStdString(file.string()), format, 95))
        throw std::runtime_error("could not write " + file.string());
    return file;
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// Asks and spins the event loop until the answer comes (bounded).
std::optional<Thumbnail> load(ThumbnailLoader& loader, const ThumbnailRequest& request) {
    QObject requester;
    std::optional<Thumbnail> answer;
    loader.request(request, &requester, [&](const Thumbnail& t) { answer = t; });
    EXPECT_FALSE(answer) << "answered inside the request";
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs);
    return answer;
}

ThumbnailLoaderOptions settledClock() {
    ThumbnailLoaderOptions options;
    options.now = [] { return std::chrono::system_clock::now() + std::chrono::minutes(1); };
    return options;
}

struct SizeCase {
    const char* name;
    ThumbnailSource source;
    const char* format;  // picture format, or null for a movie
    QSize fileSize;
    QSize asked;
    Qt::AspectRatioMode fill;
    int rotation = 0;  // a movie's display matrix
};

class ThumbnailSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ThumbnailSize, ArrivesAtTheAskedSizeWithTheFilesPictureUpright) {
    const SizeCase& c = GetParam();
    TestFolder folder;
    fs::path file;
    if (c.source == ThumbnailSource::picture) {
        file = writePicture(folder.file(std::string("pic.") + c.format), c.fileSize, c.format);
    } else {
        file = folder.file("clip.mov");
        fixture::MovieSpec spec;
        spec.width = c.fileSize.width();
        spec.height = c.fileSize.height();
        spec.frameCount = 3;
        spec.firstIndex = 40;
        spec.rotationDegrees = c.rotation;
        fixture::writeMovie(file, spec);
    }
    ThumbnailLoader loader;
    const std::optional<Thumbnail> answer = load(loader, {file, c.asked, c.fill, c.source});
    ASSERT_TRUE(answer);
    ASSERT_TRUE(answer->ok()) << answer->error.toStdString();
    EXPECT_TRUE(answer->error.isEmpty());
    // One side as asked, the other within a pixel of the file's proportions: covering or inside.
    const QSize got = answer->image.size();
    const QSize upright = c.rotation % 180 ? c.fileSize.transposed() : c.fileSize;
    const QSize exact = upright.scaled(c.asked, c.fill);
    EXPECT_TRUE(got.width() == c.asked.width() || got.height() == c.asked.height()) << got.width() << "x" << got.height();
    EXPECT_LE(std::abs(got.width() - exact.width()) + std::abs(got.height() - exact.height()), 1);
    if (c.fill == Qt::KeepAspectRatioByExpanding)
        EXPECT_TRUE(got.width() >= c.asked.width() && got.height() >= c.asked.height());
    else
        EXPECT_TRUE(got.width() <= c.asked.width() && got.height() <= c.asked.height());
    const QImage& image = answer->image;
    if (c.source == ThumbnailSource::picture) {
        EXPECT_TRUE(near(image.pixelColor(image.width() / 8, image.height() / 8), Qt::red));
        EXPECT_TRUE(near(image.pixelColor(image.width() * 7 / 8, image.height() / 8), Qt::blue));
    } else {
        EXPECT_TRUE(near(image.pixelColor(image.width() / 2, image.height() / 2), QColor::fromRgb(fixture::frameColour(40))));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ThumbnailSize,
    ::testing::Values(
        SizeCase{"jpegCover", ThumbnailSource::picture, "jpeg", {2400, 1600}, {160, 100}, Qt::KeepAspectRatioByExpanding},
        SizeCase{"jpegFit", ThumbnailSource::picture, "jpeg", {2400, 1600}, {160, 100}, Qt::KeepAspectRatio},
        SizeCase{"pngCover", ThumbnailSource::picture, "png", {1200, 1800}, {60, 40}, Qt::KeepAspectRatioByExpanding},
        SizeCase{"pngLargerThanTheFile", ThumbnailSource::picture, "png", {50, 30}, {100, 60}, Qt::KeepAspectRatio},
        SizeCase{"movieCover", ThumbnailSource::movie, nullptr, {320, 180}, {48, 36}, Qt::KeepAspectRatioByExpanding},
        SizeCase{"movieFit", ThumbnailSource::movie, nullptr, {320, 180}, {96, 72}, Qt::KeepAspectRatio},
        SizeCase{"movieTurned", ThumbnailSource::movie, nullptr, {320, 180}, {96, 72}, Qt::KeepAspectRatio, 90}),
    [](const auto& tp) { return std::string(tp.param.name); });

struct RepeatCase {
    const char* name;
    bool settled;  // the file's last change lies well before it was read
    bool copy;     // the second request names a copy of the file
    int reads;
    int decodes;
};

class ThumbnailRepeat : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(ThumbnailRepeat, IsAnsweredFromTheCacheWithoutDecodingAgain) {
    const RepeatCase& c = GetParam();
    TestFolder folder;
    const fs::path file = writePicture(folder.file("a.jpg"), {1600, 1000}, "jpeg");
    fs::path second = file;
    if (c.copy) {
        second = folder.file("copy.jpg");
        fs::copy_file(file, second);
    }
    ThumbnailLoader loader(c.settled ? settledClock() : ThumbnailLoaderOptions{});
    const std::optional<Thumbnail> first = load(loader, {file, {160, 100}});
    const std::optional<Thumbnail> again = load(loader, {second, {160, 100}});
    ASSERT_TRUE(first && again);
    ASSERT_TRUE(again->ok()) << again->error.toStdString();
    EXPECT_EQ(again->image, first->image);
    EXPECT_EQ(loader.countsForTesting().reads, c.reads);
    EXPECT_EQ(loader.countsForTesting().decodes, c.decodes);
    EXPECT_GT(loader.cachedBytes(), 0u);
    // Another size is another thumbnail.
    ASSERT_TRUE(load(loader, {second, {80, 50}}));
    EXPECT_EQ(loader.countsForTesting().decodes, c.decodes + 1);
}

INSTANTIATE_TEST_SUITE_P(Files, ThumbnailRepeat,
                         ::testing::Values(
                             // Just written: the stamp cannot vouch for the content, which is read again.
                             RepeatCase{"justWritten", false, false, 2, 1},
                             RepeatCase{"settled", true, false, 1, 1},
                             RepeatCase{"copyUnderAnotherName", true, true, 2, 1}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(ThumbnailLoader, DecodesAFileAgainWhenItsContentChanged) {
    TestFolder folder;
    const fs::path file = writePicture(folder.file("a.png"), {400, 300}, "png", Qt::red, Qt::blue);
    ThumbnailLoader loader;
    const std::optional<Thumbnail> before = load(loader, {file, {40, 30}});
    ASSERT_TRUE(before && before->ok());
    // The same path and size, new content, likely within the same tick of the file system's clock.
    const fs::path other = writePicture(folder.file("b.png"), {400, 300}, "png", Qt::green, Qt::yellow);
    writeBytes(file, bytesOf(other));
    const std::optional<Thumbnail> after = load(loader, {file, {40, 30}});
    ASSERT_TRUE(after && after->ok()) << (after ? after->error.toStdString() : "");
    EXPECT_EQ(loader.countsForTesting().decodes, 2);
    EXPECT_TRUE(near(after->image.pixelColor(2, 2), Qt::green));
}

struct DamageCase {
    const char* name;
    ThumbnailSource source;
    const char* expected;  // part of the error text
};

class ThumbnailDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ThumbnailDamage, AnswersANullPictureWithTheReasonInPlainWords) {
    const DamageCase& c = GetParam();
    TestFolder folder;
    const fs::path good = writePicture(folder.file("good.png"), {300, 200}, "png");
    const fs::path file = folder.file("bad");
    const std::string name = c.name;
    if (name == "notAPicture" || name == "notAMovie") writeBytes(file, "This is a note, not a picture.\n");
    if (name == "cutShort") writeBytes(file, bytesOf(good).substr(0, 200));
    if (name == "symbolicLink") fs::create_symlink(good, file);
    if (name == "folder") fs::create_directory(file);
    ThumbnailLoader loader;
    const std::optional<Thumbnail> answer = load(loader, {file, {64, 64}, Qt::KeepAspectRatio, c.source});
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->image.isNull());
    EXPECT_FALSE(answer->ok());
    EXPECT_NE(answer->error.indexOf(QString::fromUtf8(c.expected)), -1) << answer->error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ThumbnailDamage,
    ::testing::Values(DamageCase{"notAPicture", ThumbnailSource::picture, "not an image in a supported format"},
                      DamageCase{"cutShort", ThumbnailSource::picture, "The image could not be read"},
                      DamageCase{"missing", ThumbnailSource::picture, "does not exist"},
                      DamageCase{"symbolicLink", ThumbnailSource::picture, "is a symbolic link and was not opened"},
                      DamageCase{"folder", ThumbnailSource::picture, "is a folder"},
                      DamageCase{"notAMovie", ThumbnailSource::movie, "bad"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(ThumbnailLoader, AnswersAnEmptyRequestWithAnError) {
    ThumbnailLoader loader;
    const std::optional<Thumbnail> noFile = load(loader, {{}, {10, 10}});
    const std::optional<Thumbnail> noSize = load(loader, {"/nonexistent.png", {0, 10}});
    ASSERT_TRUE(noFile && noSize);
    EXPECT_EQ(noFile->error, QStringLiteral("No file was named."));
    EXPECT_EQ(noSize->error, QStringLiteral("The thumbnail has no size."));
}

TEST(ThumbnailLoader, SharesOneDecodeBetweenTheRequestsInFlight) {
    TestFolder folder;
    const fs::path file = writePicture(folder.file("a.jpg"), {1600, 1000}, "jpeg");
    ThumbnailLoader loader;
    QObject first;
    QObject second;
    std::vector<QImage> answers;
    loader.request({file, {160, 100}}, &first, [&](const Thumbnail& t) { answers.push_back(t.image); });
    loader.request({file, {160, 100}}, &second, [&](const Thumbnail& t) { answers.push_back(t.image); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, kWaitMs));
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(loader.countsForTesting().decodes, 1);
}

TEST(ThumbnailLoader, NeverCallsARequesterDestroyedBeforeItsAnswer) {
    TestFolder folder;
    const fs::path gone = writePicture(folder.file("gone.jpg"), {1600, 1000}, "jpeg");
    const fs::path kept = writePicture(folder.file("kept.jpg"), {1600, 1000}, "jpeg", Qt::green, Qt::green);
    // One worker: the work runs in the order asked, so once the later answer is in, the earlier
    // request has been dealt with.
    ThumbnailLoaderOptions options;
    options.threads = 1;
    ThumbnailLoader loader(options);
    bool calledGone = false;
    bool calledShared = false;
    bool calledKept = false;
    auto requester = std::make_unique<QObject>();
    QObject stays;
    loader.request({gone, {160, 100}}, requester.get(), [&](const Thumbnail&) { calledGone = true; });
    // A request merged with another keeps its own guard.
    loader.request({kept, {160, 100}}, requester.get(), [&](const Thumbnail&) { calledShared = true; });
    requester.reset();
    loader.request({kept, {160, 100}}, &stays, [&](const Thumbnail&) { calledKept = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calledKept; }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_FALSE(calledGone);
    EXPECT_FALSE(calledShared);
    // The request nobody waits for any more was dropped before its decode.
    EXPECT_EQ(loader.countsForTesting().decodes, 1);
}

TEST(ThumbnailLoader, KeepsTheMainThreadFreeAndEndsWithoutWaitingForItsWorkers) {
    TestFolder folder;
    std::vector<fs::path> files;
    for (int i = 0; i < 6; ++i) {
        const QColor colour = QColor::fromHsv(i * 50, 200, 200);
        files.push_back(writePicture(folder.file("p" + std::to_string(i) + (i % 2 ? ".png" : ".jpg")), {3000, 2000},
                                     i % 2 ? "png" : "jpeg", colour, colour));
    }
    {
        const test::ScopedStallCheck stallCheck;
        auto loader = std::make_unique<ThumbnailLoader>();
        QObject requester;
        int answered = 0;
        for (const fs::path& file : files)
            loader->request({file, {160, 100}}, &requester, [&](const Thumbnail& t) {
                EXPECT_TRUE(t.ok()) << t.error.toStdString();
                ++answered;
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered == int(files.size()); }, kWaitMs));
        // Again, ended while the decodes run: late answers must not arrive.
        int late = 0;
        for (const fs::path& file : files)
            loader->request({file, {320, 200}}, &requester, [&](const Thumbnail&) { ++late; });
        QTest::qWait(5);
        const int answeredBeforeTheEnd = late;
        loader.reset();
        QTest::qWait(50);
        EXPECT_EQ(late, answeredBeforeTheEnd);
    }
    awaitEndings();
}

}  // namespace
}  // namespace zelvo::kit
