// The real libvosk.so that scripts/setup installs: it loads, and a folder without a model is
// reported in our words.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "IntegrationEnvironment.h"
#include "platform/core/Error.h"
#include "platform/speech/SpeechRecognizerVosk.h"
#include "platform/speech/VoskLibrary.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<const VoskApi> library() { return loadVoskLibrary(voskLibraryCandidates()); }

TEST(VoskLibrary, LoadsWithEveryFunctionWeCall) {
    const auto api = library();
    if (!api) {
        if (test::integrationRequired()) FAIL() << "libvosk.so is not installed; scripts/setup installs it";
        GTEST_SKIP() << "libvosk.so is not installed";
    }
    EXPECT_NE(api->modelNew, nullptr);
    EXPECT_NE(api->acceptWaveformS, nullptr);
    // Loaded once: a second look finds the same library.
    EXPECT_EQ(library(), api);
    EXPECT_EQ(loadVoskLibrary({"/nonexistent/libvosk.so"}), nullptr);
}

TEST(VoskLibrary, ACopyWhoseChecksumDiffersIsNotLoaded) {
    const auto candidates = voskLibraryCandidates();
    const auto real = std::find_if(candidates.begin(), candidates.end(),
                                   [](const fs::path& p) { return !p.empty() && fs::is_regular_file(p); });
    if (real == candidates.end()) {
        if (test::integrationRequired()) FAIL() << "libvosk.so is not installed; scripts/setup installs it";
        GTEST_SKIP() << "libvosk.so is not installed";
    }
    const fs::path root = fs::path(::testing::TempDir()) / "zelvo-vosk-altered";
    fs::remove_all(root);
    fs::create_directories(root);
    // One byte more at the end: the library would still load, but it is not the pinned one.
    fs::copy_file(*real, root / "libvosk.so");
    std::ofstream(root / "libvosk.so", std::ios::app) << '\0';
    EXPECT_EQ(loadVoskLibrary({root / "libvosk.so"}), nullptr);
    fs::remove_all(root);
}

TEST(VoskLibrary, AFolderWithoutAModelIsReportedInOurWords) {
    const auto api = library();
    if (!api) {
        if (test::integrationRequired()) FAIL() << "libvosk.so is not installed; scripts/setup installs it";
        GTEST_SKIP() << "libvosk.so is not installed";
    }
    const fs::path root = fs::path(::testing::TempDir()) / "zelvo-vosk-models";
    fs::remove_all(root);
    fs::create_directories(root / "broken" / "am");
    std::ofstream(root / "broken" / "am" / "final.mdl") << "not a model";
    for (const fs::path& folder : {root / "missing", root / "broken"}) {
        try {
            loadVoskModel(api, folder);
            ADD_FAILURE() << "loaded " << folder;
        } catch (const Error& e) {
            EXPECT_EQ(e.domain(), "Zelvo.SpeechError");
            EXPECT_EQ(e.code(), 1);
            EXPECT_EQ(e.description(), "No speech model could be loaded from " + folder.string() + ".");
        }
    }
    EXPECT_TRUE(isVoskModelFolder(root / "broken"));
    EXPECT_FALSE(isVoskModelFolder(root / "missing"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace zelvo
