#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "documents/MediaReferences.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

// "Record.member" for every file location a record of the model declares, read from the headers
// themselves, so that a location added to a record shows up here.
std::set<std::string> declaredLocations() {
    std::set<std::string> found;
    const std::regex record(R"(^\s*(?:struct|class)\s+(\w+)\b[^;]*$)");
    const std::regex member(R"(^\s*(?:std::optional<)?std::filesystem::path>?\s+(\w+)\s*(?:=[^;]*)?;)");
    for (const auto& entry : fs::directory_iterator(fs::path(ZELVO_SOURCE_DIR) / "src/model")) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::string line, current;
        std::smatch match;
        while (std::getline(in, line)) {
            if (std::regex_search(line, match, record)) current = match[1];
            if (std::regex_search(line, match, member)) found.insert(current + "." + std::string(match[1]));
        }
    }
    return found;
}

// Each location of a document, set to a path of its own; the records' fields that are not part of a
// project (where an export is written) have none.
const std::map<std::string, std::function<void(ProjectDocument&, const fs::path&)>> kSetters = {
    {"CapturedSource.fileURL",
     [](ProjectDocument& d, const fs::path& p) { d.layers.at(0).source.fileURL = p; }},
    {"Track.sourceURL", [](ProjectDocument& d, const fs::path& p) { d.timeline.tracks.at(0).sourceURL = p; }},
    {"ProjectDocument.backgroundMusicURL",
     [](ProjectDocument& d, const fs::path& p) { d.backgroundMusicURL = p; }},
    {"BackgroundSettings.imageURL", [](ProjectDocument& d, const fs::path& p) { d.background.imageURL = p; }},
    {"LogoOverlay.imageURL", [](ProjectDocument& d, const fs::path& p) { d.logoOverlay->imageURL = p; }},
    {"ThumbnailSettings.videoURL",
     [](ProjectDocument& d, const fs::path& p) { d.thumbnailSettings.videoURL = p; }},
    {"CloserSettings.videoURL", [](ProjectDocument& d, const fs::path& p) { d.closerSettings.videoURL = p; }},
};
const std::set<std::string> kNotInADocument = {"ExportSettings.outputURL"};

// The one list that opening, saving, re-linking and the notices go through holds every location a
// document can carry: a new one in the records fails here until it is listed and checked.
TEST(MediaReferences, EveryLocationTheRecordsDeclareIsListed) {
    std::set<std::string> expected;
    for (const std::string& location : declaredLocations())
        if (!kNotInADocument.contains(location)) expected.insert(location);
    std::set<std::string> listed;
    for (const auto& [name, set] : kSetters) listed.insert(name);
    EXPECT_EQ(listed, expected) << "a record declares a location the document's references do not list";

    ProjectDocument document;
    document.layers.resize(1);
    document.timeline.tracks.resize(1);
    document.logoOverlay.emplace();
    std::map<fs::path, std::string> named;
    for (const auto& [name, set] : kSetters) {
        const fs::path path = "/outside/" + name;
        set(document, path);
        named[path] = name;
    }
    std::set<std::string> visited;
    forEachReference(document, [&](const ReferenceSite& site, ReferenceKind, const std::string&,
                                   std::optional<fs::path>& location) {
        ASSERT_TRUE(location);
        ASSERT_TRUE(named.contains(*location));
        visited.insert(named.at(*location));
        EXPECT_EQ(referenceAt(document, site), &location) << named.at(*location);
    });
    EXPECT_EQ(visited, listed);
}

// Held locations go back only into fields that are still there and still empty.
TEST(MediaReferences, HeldLocationsGoBackIntoTheirOwnEmptyFields) {
    ProjectDocument document;
    document.layers.resize(2);
    document.logoOverlay.emplace();
    document.closerSettings.videoURL = "/chosen/since.mov";
    const std::vector<HeldReference> held = {
        {{ReferenceField::layer, document.layers[1].id}, "/held/screen.mov"},
        {{ReferenceField::layer, Uuid::random()}, "/held/removed.mov"},
        {{ReferenceField::closer, {}}, "/held/closer.mov"},
        {{ReferenceField::logo, {}}, "/held/logo.png"},
    };
    restoreHeld(document, held);
    EXPECT_FALSE(document.layers[0].source.fileURL);
    EXPECT_EQ(document.layers[1].source.fileURL, fs::path("/held/screen.mov"));
    EXPECT_EQ(document.closerSettings.videoURL, fs::path("/chosen/since.mov"));
    EXPECT_EQ(document.logoOverlay->imageURL, fs::path("/held/logo.png"));
    document.logoOverlay.reset();
    EXPECT_EQ(referenceAt(document, {ReferenceField::logo, {}}), nullptr);
    EXPECT_EQ(kindAt(document, {ReferenceField::layer, document.layers[0].id}), ReferenceKind::movie);
    EXPECT_EQ(kindAt(document, {ReferenceField::backgroundMusic, {}}), ReferenceKind::sound);
}

}  // namespace
}  // namespace zelvo
