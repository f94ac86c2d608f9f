#pragma once
// An editor over a fresh folder of its own that holds its preferences and resources, removed with
// it. Bench-only.

#include "platform/core/UserDefaults.h"
#include "state/BundleResources.h"
#include "state/EditorPreferences.h"
#include "state/EditorState.h"

#include <QTemporaryDir>

#include <filesystem>

namespace zelvo::bench {

class BenchEditor {
public:
    BenchEditor()
        : root_(prepared(folder_)), store_(root_ / "zelvo.conf"),
          editor_(EditorPreferences(store_, BundleResources(root_ / "resources"))) {}
    EditorState& editor() { return editor_; }
    const std::filesystem::path& root() const { return root_; }

private:
    static std::filesystem::path prepared(const QTemporaryDir& folder) {
        const std::filesystem::path root = folder.path().toStdString();
        std::filesystem::create_directories(root / "resources" / "Backgrounds");
        return root;
    }

    QTemporaryDir folder_;
    std::filesystem::path root_;
    UserDefaults store_;
    EditorState editor_;
};

}  // namespace zelvo::bench
