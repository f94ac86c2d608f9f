#pragma once
// A user-defaults file and a resource folder in a temporary directory, for the tests of the state
// and of the views over it. Thread: the test's thread.

#include <fstream>
#include <memory>

#include <QtCore/QTemporaryDir>

#include "platform/core/PrivateFolders.h"
#include "platform/core/UserDefaults.h"
#include "state/EditorPreferences.h"
#include "state/EditorState.h"

namespace zelvo::testing {

inline CloserSettings closer(bool enabled, std::optional<Data> data = {},
                             std::optional<std::filesystem::path> url = {}) {
    CloserSettings c;
    c.isEnabled = enabled;
    c.videoData = std::move(data);
    c.videoURL = std::move(url);
    return c;
}

inline LogoVariantSet logoSet(std::string name, bool bundled = false, std::optional<Data> image = {}) {
    LogoVariantSet s;
    s.name = std::move(name);
    s.isBundled = bundled;
    s.darkImageData = image;
    s.lightImageData = image;
    s.colorImageData = image;
    return s;
}

inline ViewKeyframe keyframe(double time, std::string name) {
    ViewKeyframe k;
    k.time = time;
    k.name = std::move(name);
    return k;
}

struct StateFixture {
    QTemporaryDir dir;
    std::filesystem::path storeFile = std::filesystem::path(dir.path().toStdString()) / "zelvo.conf";
    std::filesystem::path resources = std::filesystem::path(dir.path().toStdString()) / "resources";
    std::filesystem::path closerClips = std::filesystem::path(dir.path().toStdString()) / "support" / "Closing clips";
    std::unique_ptr<UserDefaults> store = std::make_unique<UserDefaults>(storeFile);
    // The private folders, in the test's folder.
    PrivateFolders privateFolders{PrivateFolderRoots{std::filesystem::path(dir.path().toStdString()) / "tmp",
                                                     std::filesystem::path(dir.path().toStdString()) / "support",
                                                     std::filesystem::path(dir.path().toStdString()) / "logs",
                                                     {}}};

    StateFixture() { std::filesystem::create_directories(resources / "Backgrounds"); }

    void addResource(const std::filesystem::path& relative) { std::ofstream(resources / relative) << "x"; }
    EditorPreferences preferences() { return EditorPreferences(*store, BundleResources(resources), closerClips); }
    std::unique_ptr<EditorState> editor() { return std::make_unique<EditorState>(preferences()); }
    // A second store on the same file, as a new process would open it.
    void reopenStore() {
        store.reset();
        store = std::make_unique<UserDefaults>(storeFile);
    }
    // The file once the records written soon are in.
    std::string storeText() const {
        store->flush();
        std::ifstream in(storeFile);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

}  // namespace zelvo::testing
