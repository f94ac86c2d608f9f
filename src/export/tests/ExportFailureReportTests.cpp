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

// What a failed export shows carries the words alone; the domain and code stay in the report.
TEST(ExportFailureReportTest, TheShownTextCarriesNoCode) {
    struct Case {
        Error error;
        std::string shown;
    } cases[] = {
        {Error("Zelvo.WriterError", 5, "The disk is full."), "The disk is full."},
        {Error("Zelvo.MediaError", 9, "The file \"a.mov\" could not be decoded."),
         "The file \"a.mov\" could not be decoded."},
        {Error("Zelvo.MediaError", -11841, "Invalid composition."),
         "Export failed: the source video format is not compatible with the current export settings. Try "
         "changing the canvas size or re-recording."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exportFailureText(c.error), c.shown);
        EXPECT_NE(exportFailureReport(c.error, {}, [](const auto&) { return ReportedFile{}; })
                      .find("[" + c.error.domain() + " " + std::to_string(c.error.code()) + "]"),
                  std::string::npos);
    }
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
