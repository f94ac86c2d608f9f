// Writes the rich test project (every mask shape, view keyframes, speeds, a hidden layer, a clip that
// ends early, overlays, an opening slide and a closing clip) as a project package, for opening by
// hand or by the journeys from the command line:  zelvo-rich-project <folder>/Rich.orvana
// Its movies go into the package; the opening and closing movies stay beside it in "<name> media".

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
        zelvo::testing::writeRichProjectPackage(package);
        std::printf("%s\n", package.string().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
