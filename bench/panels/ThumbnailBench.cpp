// A wallpaper grid's thumbnails: 40 pictures of 6000x4000 (20 JPEG, 20 PNG, gradients with noise,
// made here in a private temporary folder) loaded through the panels' ThumbnailLoader into a grid of
// 40 tiles 160 px wide (8 x 5, shown on Qt's offscreen platform), each tile repainted as its
// thumbnail arrives. Prints the time until all 40 are painted and the longest main-thread stall
// (the lateness of a 1 ms timer; goal under 16 ms), beside the peer
//   ffmpeg -loglevel error -i pic -vf scale=160:-2 -frames:v 1 out.png
// run for each of the 40 pictures, two at a time as the loader decodes on two threads; the two
// sides take turns each round and the ratio of the medians is printed. Then the same grid again
// with the loader's cache warm.
// Usage: zelvo_bench_panels_thumbnails [rounds=3] [cores=0]
// cores > 0 pins the benchmark and its ffmpeg runs to the first that many processors.

#include "support/StallProbe.h"
#include "editor/kit/ThumbnailLoader.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/ThreadReaper.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QWidget>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zelvo;

namespace {

constexpr int kPictures = 40;
constexpr int kColumns = 8;
constexpr QSize kPictureSize(6000, 4000);
constexpr QSize kTileSize(160, 100);

// A diagonal gradient of its own colours, soft rings and per-pixel noise: detail a codec must keep.
QImage picture(int index) {
    QImage image(kPictureSize, QImage::Format_RGB32);
    std::minstd_rand random(std::uint32_t(index) * 7919u + 1u);
    const int r0 = int(random() % 200), g0 = int(random() % 200), b0 = int(random() % 200);
    const int w = kPictureSize.width(), h = kPictureSize.height();
    std::uint32_t noise = std::uint32_t(random()) | 1u;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int n = int(noise & 31) - 16;
            const int ring = ((x - w / 2) * (x - w / 2) + (y - h / 3) * (y - h / 3)) / 40000 % 40;
            const int t = (x + y) * 255 / (w + h);
            line[x] = qRgb(std::clamp(r0 + t / 3 + ring + n, 0, 255), std::clamp(g0 + (255 - t) / 4 + n, 0, 255),
                           std::clamp(b0 + t / 5 - ring + n, 0, 255));
        }
    }
    return image;
}

std::vector<fs::path> makePictures(const fs::path& folder) {
    std::vector<int> indices(kPictures);
    for (int i = 0; i < kPictures; ++i) indices[i] = i;
    std::vector<fs::path> files(kPictures);
    for (int i = 0; i < kPictures; ++i)
        files[i] = folder / (std::string("pic") + std::to_string(i) + (i % 2 ? ".png" : ".jpg"));
    QtConcurrent::blockingMap(indices, [&](int i) {
        // PNG at a light compression, as cameras and screenshot tools write them; JPEG at 90.
        picture(i).save(QString::fromStdString(files[i].string()), i % 2 ? "PNG" : "JPEG", i % 2 ? 80 : 90);
    });
    return files;
}

class Tile final : public QWidget {
public:
    explicit Tile(QWidget* parent) : QWidget(parent) { setFixedSize(kTileSize); }
    void show(const QImage& image) {
        image_ = image;
        update();
    }
    bool painted() const { return painted_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (image_.isNull()) {
            p.fillRect(rect(), QColor(40, 40, 40));
            return;
        }
        // Centred, clipped to the tile: the thumbnail covers it.
        p.drawImage(QPoint((width() - image_.width()) / 2, (height() - image_.height()) / 2), image_);
        painted_ = true;
    }

private:
    QImage image_;
    bool painted_ = false;
};

struct GridRun {
    double seconds = 0;
    double worstStallMs = 0;
    int failed = 0;
};

// One grid of 40 tiles filled through `loader`.
GridRun fillGrid(kit::ThumbnailLoader& loader, const std::vector<fs::path>& files) {
    QWidget grid;
    auto* layout = new QGridLayout(&grid);
    layout->setSpacing(4);
    std::vector<Tile*> tiles;
    for (int i = 0; i < kPictures; ++i) {
        tiles.push_back(new Tile(&grid));
        layout->addWidget(tiles.back(), i / kColumns, i % kColumns);
    }
    grid.show();
    QCoreApplication::processEvents();

    GridRun run;
    bench::StallProbe probe;
    probe.start();
    const qreal ratio = grid.devicePixelRatioF();
    for (int i = 0; i < kPictures; ++i) {
        Tile* tile = tiles[i];
        loader.request({files[i], kTileSize * ratio}, tile, [tile, &run](const kit::Thumbnail& t) {
            if (!t.ok()) {
                ++run.failed;
                std::fprintf(stderr, "%s\n", t.error.toUtf8().constData());
            }
            tile->show(t.image);
        });
    }
    const auto allShown = [&] {
        return std::all_of(tiles.begin(), tiles.end(), [](const Tile* t) { return t->painted(); });
    };
    while (!allShown() && run.failed == 0 && probe.seconds() < 600)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.stop();
    run.seconds = probe.seconds();
    run.worstStallMs = probe.worstStallMs();
    return run;
}

// The peer: one ffmpeg per picture, two running at a time.
double ffmpegRun(const std::vector<fs::path>& files, const fs::path& folder) {
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> running;
    std::size_t next = 0;
    int failures = 0;
    while (next < files.size() || !running.empty()) {
        while (running.size() < 2 && next < files.size()) {
            auto process = std::make_unique<QProcess>();
            const fs::path out = folder / ("out" + std::to_string(next) + ".png");
            process->start("ffmpeg", {"-y", "-loglevel", "error", "-i", QString::fromStdString(files[next].string()),
                                      "-vf", "scale=160:-2", "-frames:v", "1", QString::fromStdString(out.string())});
            running.push_back(std::move(process));
            ++next;
        }
        running.front()->waitForFinished(-1);
        if (running.front()->exitCode() != 0) ++failures;
        running.erase(running.begin());
    }
    if (failures > 0) std::fprintf(stderr, "ffmpeg failed %d times\n", failures);
    return clock.nsecsElapsed() / 1e9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int cores = argc > 2 ? std::atoi(argv[2]) : 0;
    if (cores > 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c = 0; c < cores; ++c) CPU_SET(c, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    QApplication app(argc, argv);

    const fs::path folder = createUniquePrivateFolder(
        ensurePrivateFolder(PrivateFolderRoots::fromEnvironment().temporary), "bench-thumbnails-");
    std::printf("making %d pictures of %dx%d in %s ...\n", kPictures, kPictureSize.width(), kPictureSize.height(),
                folder.c_str());
    std::fflush(stdout);
    const std::vector<fs::path> files = makePictures(folder);
    std::uintmax_t bytes = 0;
    for (const fs::path& f : files) bytes += fs::file_size(f);
    std::printf("%.0f MB of pictures; tiles %dx%d; %d rounds%s\n\n", bytes / 1e6, kTileSize.width(),
                kTileSize.height(), rounds, cores > 0 ? (", on " + std::to_string(cores) + " cores").c_str() : "");

    std::vector<double> cold, coldStall, warm, warmStall, peer;
    for (int round = 0; round < rounds; ++round) {
        // Turns alternate which side goes first.
        const auto loaderTurn = [&] {
            kit::ThumbnailLoader loader;
            const GridRun first = fillGrid(loader, files);
            const GridRun again = fillGrid(loader, files);
            cold.push_back(first.seconds);
            coldStall.push_back(first.worstStallMs);
            warm.push_back(again.seconds);
            warmStall.push_back(again.worstStallMs);
            std::printf("round %d  loader: cold %.3f s (stall %.1f ms)  warm %.4f s (stall %.1f ms)%s\n", round + 1,
                        first.seconds, first.worstStallMs, again.seconds, again.worstStallMs,
                        first.failed + again.failed > 0 ? "  FAILURES" : "");
        };
        const auto peerTurn = [&] {
            peer.push_back(ffmpegRun(files, folder));
            std::printf("round %d  ffmpeg: %.3f s\n", round + 1, peer.back());
        };
        if (round % 2 == 0) {
            peerTurn();
            loaderTurn();
        } else {
            loaderTurn();
            peerTurn();
        }
        std::fflush(stdout);
    }
    awaitEndings();

    std::printf("\n40 thumbnails of 6000x4000 (20 JPEG + 20 PNG) at 160 px, medians of %d rounds\n", rounds);
    std::printf("  loader, cold cache: %8.3f s until all shown, longest main-thread stall %.1f ms (goal < 16 ms)\n",
                median(cold), *std::max_element(coldStall.begin(), coldStall.end()));
    std::printf("  loader, warm cache: %8.4f s until all shown, longest main-thread stall %.1f ms\n", median(warm),
                *std::max_element(warmStall.begin(), warmStall.end()));
    std::printf("  ffmpeg x 40 (2 at a time): %.3f s\n", median(peer));
    std::printf("  ratio loader cold / ffmpeg: %.2f\n", median(cold) / median(peer));
    std::printf("  ratio loader warm / ffmpeg: %.4f\n", median(warm) / median(peer));

    std::error_code error;
    fs::remove_all(folder, error);
    return 0;
}
