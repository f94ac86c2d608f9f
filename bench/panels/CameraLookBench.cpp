// The Camera panel's size slider dragged while the camera wears a 5 MB image mask: every tick
// stores the camera's look (mask, roundness, padding) as the preference for new recordings. Prints
// the main thread's median and 95th percentile per tick with the look stored, beside the same ticks
// with nothing stored (preference writing suppressed, as while a project is applied) and with a
// plain circle mask; the difference is what storing costs (goal under 1 ms). Then waits for the
// store's thread and gives the preferences file's size, and what one small setting then costs the
// store's thread to write, beside the same write in a store that holds no picture (the peer).
// Offscreen; no files needed.

#include "support/Timing.h"
#include "editor/controls/ValueSlider.h"
#include "editor/inspectors/CameraPanel.h"
#include "platform/core/UserDefaults.h"
#include "state/BundleResources.h"
#include "state/EditorPreferences.h"
#include "state/EditorState.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QSlider>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using namespace zelvo;

namespace {

constexpr int kTicks = 200;

// A noisy picture, so that PNG cannot shrink it below the size asked for.
Data noisyPng(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = random.generate() | 0xff000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG", 0);
    return Data(bytes.begin(), bytes.end());
}

std::vector<double> drag(EditorState& editor, const MaskShape& mask, bool store) {
    VideoLayer camera;
    camera.name = "Camera";
    camera.source.type = CapturedSourceType::camera;
    camera.size = {0.25, 0.25};
    camera.position = {0.8, 0.8};
    camera.mask = mask;
    editor.setLayers({camera});
    editor.setSuppressPreferencePersistence(!store);
    CameraPanel panel(editor);
    panel.resize(296, 1200);
    panel.show();
    QApplication::processEvents();
    QSlider* slider = panel.sizeRow()->slider();
    const int span = slider->maximum() - slider->minimum();
    slider->setSliderDown(true);
    const std::vector<double> ticks = bench::timed(kTicks, [&](int i) {
        slider->setValue(slider->minimum() + span * (20 + (i % 50)) / 100 + i / 50);
        QApplication::processEvents();  // the panel's refresh of its controls
    });
    slider->setSliderDown(false);
    editor.setSuppressPreferencePersistence(false);
    return ticks;
}

void report(const char* what, const std::vector<double>& ticks) {
    std::printf("  %-34s median %.3f ms, 95th percentile %.3f ms\n", what, 1000 * bench::percentile(ticks, 0.5),
                1000 * bench::percentile(ticks, 0.95));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const fs::path root = folder.path().toStdString();
    fs::create_directories(root / "resources" / "Backgrounds");
    const fs::path file = root / "zelvo.conf";
    UserDefaults store(file);
    EditorState editor(EditorPreferences(store, BundleResources(root / "resources")));

    const MaskShape image = MaskShape::image(noisyPng(1500, 1150));
    std::printf("camera size drag, %d ticks, image mask of %.1f MB:\n", kTicks,
                image.imageData ? double(image.imageData->size()) / 1e6 : 0.0);
    const std::vector<double> stored = drag(editor, image, true);
    const std::vector<double> notStored = drag(editor, image, false);
    const std::vector<double> circle = drag(editor, MaskShape(MaskShape::Kind::circle), true);
    report("look stored (image mask):", stored);
    report("nothing stored (image mask):", notStored);
    report("look stored (circle mask):", circle);
    std::printf("  storing costs %.3f ms a tick on the main thread (goal < 1)\n",
                1000 * (bench::percentile(stored, 0.5) - bench::percentile(notStored, 0.5)));
    drag(editor, image, true);  // the image mask stored last
    const double start = bench::now();
    store.flush();
    std::uintmax_t values = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(store.valuesFolder(), error)) values += entry.file_size();
    std::printf("  the store's thread finished %.1f ms after the drag; preferences file %.1f kB, "
                "pictures beside it %.1f MB\n",
                1000 * (bench::now() - start), double(fs::file_size(file)) / 1e3, double(values) / 1e6);

    const auto smallWrites = [](UserDefaults& defaults) {
        return bench::timed(40, [&](int i) {
            defaults.setBool("showMenuBarIcon", i % 2 == 0);
            defaults.flush();
        });
    };
    UserDefaults empty(root / "peer" / "zelvo.conf");
    empty.setBool("showMenuBarIcon", true);
    empty.flush();
    const std::vector<double> withPictures = smallWrites(store);
    const std::vector<double> without = smallWrites(empty);
    report("one small setting, picture stored:", withPictures);
    report("one small setting, no picture:", without);
    std::printf("  ratio of medians %.2f (goal: the setting's own cost, about 1)\n",
                bench::percentile(withPictures, 0.5) / bench::percentile(without, 0.5));
    return 0;
}
