// Writes the rich test project (every mask shape, view keyframes, speeds, a hidden layer, a clip that
// ends early, overlays, an opening slide and a closing clip) as a project package, for opening by
// hand or by the journeys from the command line:  zelvo-rich-project <folder>/Rich.orvana
// Its movies go into the package; the opening and closing movies stay beside it in "<name> media".

#include "documents/ProjectFile.h"
#include "documents/ProjectPackage.h"
#include "editor/canvas/tests/RichProject.h"

#include <QtGui/QGuiApplication>

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <package>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    try {
        const std::filesystem::path package = std::filesystem::absolute(argv[1]);
        const std::filesystem::path media = package.parent_path() / (package.stem().string() + " media");
        std::filesystem::create_directories(media);
        const zelvo::testing::RichProject project = zelvo::testing::richProject(media);
        zelvo::ProjectPackageWriter writer(package.string());
        for (const zelvo::VideoLayer& layer : project.document.layers) writer.copyMediaUrl(layer.source.fileURL);
        writer.commit(zelvo::projectFileOf(project.document, writer.mediaFiles(), zelvo::VideoResolution{1280, 720}));
        std::printf("%s\n", package.string().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
