// The product logo and the closing clip the build draws, as the program finds them, and what a fresh
// profile's "Logo" and "Closer" switches then draw on the canvas and in an export.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "compositor/ClosingClip.h"
#include "editor/canvas/CanvasView.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/panels/BrandPanel.h"
#include "editor/panels/tests/BrandFixture.h"
#include "export/ExportRender.h"
#include "platform/image/ImageDecoder.h"
#include "platform/image/LogoPictures.h"
#include "platform/media/Asset.h"
#include "platform/media/ImageGenerator.h"
#include "platform/media/tests/DecodedMedia.h"
#include "state/BundleResources.h"
#include "state/EditorExport.h"

#include <fstream>
#include <iterator>

namespace zelvo {
namespace {

// The folder the build drew into, where the program looks for its resources.
const std::filesystem::path kResources = ZELVO_RESOURCE_FOLDER;
constexpr int kWaitMs = 20000;

Data fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Data(std::istreambuf_iterator<char>(in), {});
}

// The mark's amber: warm and bright, far from the greys and blues around it.
bool amber(QRgb p) { return qRed(p) > 170 && qGreen(p) > 100 && qBlue(p) < 110 && qRed(p) - qBlue(p) > 100; }

int amberPixels(const QImage& image, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += amber(image.pixel(x, y));
    return count;
}

QImage qimageOf(const PixelBuffer& pixels) {
    return QImage(pixels.data(), pixels.width(), pixels.height(), qsizetype(pixels.bytesPerRow()),
                  QImage::Format_ARGB32)
        .copy();
}

TEST(BundledBrand, TheLogoIsTheMarkOnATransparentSquareWithinTheLogoLimits) {
    const auto file = kResources / "Logo.png";
    const Data bytes = fileBytes(file);
    ASSERT_FALSE(bytes.empty()) << file;
    // Kept as it is: it fits the logo limits.
    EXPECT_EQ(logoPictureFile(file), bytes);
    const QImage logo = decodeImage(bytes).toQImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(logo.size(), QSize(512, 512));
    for (const QPoint corner : {QPoint(2, 2), QPoint(509, 2), QPoint(2, 509), QPoint(509, 509)})
        EXPECT_EQ(qAlpha(logo.pixel(corner)), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(qAlpha(logo.pixel(256, 256)), 255);
    EXPECT_GT(amberPixels(logo, logo.rect()), 512 * 512 / 3);
}

TEST(BundledBrand, TheCloserIsATwoSecondMovieThatSettlesOnTheMark) {
    const auto closer = BundleResources(kResources).bundledCloserURL();
    ASSERT_TRUE(closer);
    EXPECT_EQ(closer->filename(), "Closer.mov");
    const AssetRef asset = Asset::open(*closer);
    const auto video = closingVideoTrack(*asset);
    ASSERT_TRUE(video);
    EXPECT_NEAR(video->timeRange.duration.seconds(), 2.0, 0.05);
    EXPECT_EQ(video->naturalSize.width, 1920);
    EXPECT_EQ(video->naturalSize.height, 1080);
    ImageGenerator frames(asset);
    const QImage first = qimageOf(*frames.copyImage(MediaTime::zero()).pixels);
    const QImage last = qimageOf(*frames.copyImage(MediaTime::fromSeconds(1.9)).pixels);
    // It starts on the dark field with the mark only faintly there, and ends on the whole mark.
    EXPECT_LT(amberPixels(first, first.rect()), amberPixels(last, last.rect()) / 4);
    EXPECT_TRUE(amber(last.pixel(960, 497)));
    EXPECT_LT(qGray(last.pixel(40, 40)), 48);
}

// A screen layer in grey on a blue field, four seconds long.
ProjectDocument plainProject(const std::filesystem::path& movie) {
    fixture::MovieSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.frameCount = 120;
    spec.firstIndex = 7;
    fixture::writeMovie(movie, spec);
    ProjectDocument d;
    d.background.type = BackgroundSettings::BackgroundType::color;
    d.background.color = {0.1, 0.2, 0.6, 1};
    d.background.contentPadding = 0.1;
    VideoLayer screen;
    screen.name = "Display";
    screen.source.type = CapturedSourceType::screen;
    screen.source.fileURL = movie;
    d.layers = {screen};
    d.timeline.duration = 4;
    d.closerSettings.fadeToBlack = false;
    return d;
}

struct FreshProfile : testing::BrandFixture {
    FreshProfile() {
        // The installed resources instead of the fixture's empty folder.
        resources = kResources;
        makeApp();
    }
};

// What a fresh profile gets from the two switches: the bundled mark at the top right of every frame
// and the bundled clip over the last two seconds, the canvas and the export alike.
TEST(BundledBrand, AFreshProfilesLogoAndCloserDrawTheBundledOnesOnTheCanvasAndInTheExport) {
    FreshProfile f;
    fixture::TestFolder folder;
    f.editor().setDocument(plainProject(folder.file("screen.mov")));
    {
        BrandPanel panel(f.editor(), f.services, {});
        panel.show();
        testing::settle();
        for (auto* row : {panel.logoRow(), panel.closerRow()}) {
            QTest::mouseClick(row->toggle(), Qt::LeftButton, {}, row->toggle()->rect().center());
            testing::settle();
        }
    }
    ASSERT_TRUE(f.editor().logoOverlay());
    EXPECT_EQ(f.editor().logoOverlay()->imageData, fileBytes(kResources / "Logo.png"));
    EXPECT_TRUE(f.editor().closerSettings().isEnabled);
    EXPECT_EQ(f.editor().closerSettings().videoURL, kResources / "Closer.mov");

    // The top-right corner, where the logo sits, and the middle, where the closer shows the mark.
    const auto corner = [](QSize size) {
        return QRect(size.width() * 3 / 4, 0, size.width() / 4, size.height() / 4);
    };
    // The clip covers the whole frame, the logo with it.
    const auto checkFrame = [&](const QImage& frame, bool closing, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(amber(frame.pixel(frame.width() / 2, frame.height() * 46 / 100)), closing);
        if (closing) {
            EXPECT_LT(qGray(frame.pixel(frame.width() / 20, frame.height() * 19 / 20)), 48);
        } else {
            EXPECT_GT(amberPixels(frame, corner(frame.size())), frame.width() * frame.height() / 400);
        }
    };

    struct Moment {
        double time;
        bool closing;
    };
    const Moment moments[] = {{1.0, false}, {3.9, true}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.time);
        f.editor().setPlayhead(m.time);
        editor::CanvasView view(f.editor(), {});
        view.resize(1360, 800);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (!view.isIdle() || view.composedFrame().generation != view.generation()) return false;
                const auto closing = view.closingStart();
                if (m.closing && !closing) return false;
                return !closing || m.time < *closing || view.composedFrame().closingPictureTime.has_value();
            },
            kWaitMs));
        view.repaint();
        const Rect canvas = view.canvasFrame();
        const QImage shot = view.grab()
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32)
                                .copy(int(canvas.x()) + 2, int(canvas.y()) + 2, int(canvas.width()) - 4,
                                      int(canvas.height()) - 4);
        checkFrame(shot, m.closing, "canvas");
    }

    const auto output = folder.file("export.mp4");
    ExportSettings settings;
    settings.format = VideoFormat::mp4;
    settings.resolution = {640, 360};
    settings.frameRate = 30;
    settings.outputURL = output;
    ExportCancellation cancellation;
    renderAndExport(exportSnapshot(f.editor(), f.preferences().bundle()), settings, output, cancellation, {});
    const decoded::Media movie = decoded::decode(output);
    ASSERT_FALSE(movie.pictures.empty());
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.time);
        const auto at = std::min_element(movie.pictures.begin(), movie.pictures.end(), [&](const auto& a, const auto& b) {
            return std::abs(a.time - m.time) < std::abs(b.time - m.time);
        });
        checkFrame(qimageOf(*at->pixels), m.closing, "export");
    }
}

}  // namespace
}  // namespace zelvo
