#include "export/ExportFailureReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zelvo {
namespace {

VideoLayer layerWith(std::string name, std::optional<std::filesystem::path> fileURL, bool visible,
                     CapturedSourceType type = CapturedSourceType::screen) {
    VideoLayer layer;
    layer.name = std::move(name);
    layer.source.fileURL = std::move(fileURL);
    layer.source.type = type;
    layer.isVisible = visible;
    return layer;
}

TEST(ExportFailureReportTest, LinesForErrorUnderlyingAndLayersWithFiles) {
    const Error error("Zelvo.ExportError", 1, "Cannot create export session.",
                      std::make_shared<Error>("Zelvo.MediaError", 6, "The file is damaged."));
    const std::vector<VideoLayer> layers{
        layerWith("Screen", "/tmp/rec/screen.mp4", true),
        layerWith("No file", std::nullopt, true),
        layerWith("Camera", "/tmp/rec/camera one.mov", false, CapturedSourceType::camera),
    };
    const auto probe = [](const std::filesystem::path& file) {
        return file.filename() == "screen.mp4" ? ReportedFile{true, 1234} : ReportedFile{};
    };
    EXPECT_EQ(exportFailureReport(error, layers, probe),
              "EXPORT FAILED: Cannot create export session. [Zelvo.ExportError 1]\n"
              "underlying: The file is damaged. [Zelvo.MediaError 6]\n"
              "layer 'Screen' type=screen visible=true exists=true size=1234 file=screen.mp4\n"
              "layer 'Camera' type=camera visible=false exists=false size=-1 file=camera one.mov\n");
}

TEST(ExportFailureReportTest, ProbeReadsTheFileSystem) {
    const auto path =
        std::filesystem::temp_directory_path() / ("zelvo-export-probe-" + Uuid::random().toString());
    std::ofstream(path) << "12345";
    const ReportedFile present = probeReportedFile(path);
    EXPECT_TRUE(present.exists);
    EXPECT_EQ(present.size, 5);
    std::filesystem::remove(path);
    const ReportedFile missing = probeReportedFile(path);
    EXPECT_FALSE(missing.exists);
    EXPECT_FALSE(missing.size);
}

}  // namespace
}  // namespace zelvo
