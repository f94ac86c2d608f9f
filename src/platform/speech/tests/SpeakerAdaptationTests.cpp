// Speaker adaptation's tools and their fallbacks, with stand-in tools (small scripts) and a stand-in
// model folder; the real tools on real speech are in PocketSphinxTests.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/speech/SpeakerAdaptation.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

struct ToolFolder {
    PrivateFolder root;
    fs::path tools = root.path() / "tools";
    fs::path ran = root.path() / "ran";  // each tool run appends its name
    PocketSphinxModelFiles model{root.path() / "model", root.path() / "lm.bin", root.path() / "dict"};

    ToolFolder() {
        fs::create_directories(tools);
        fs::create_directories(model.acousticModel);
        std::ofstream(model.acousticModel / "mdef") << "0.3\n";
        std::ofstream(model.acousticModel / "mixture_weights") << "weights";
        std::ofstream(model.acousticModel / "feat.params") << "-feat 1s_c_d_dd\n-model ptm\n";
        for (const char* name : {"sphinx_fe", "pocketsphinx_mdef_convert", "bw"}) write(name, "exit 0");
        // mllr_solve writes the file after -outmllrfn.
        write("mllr_solve", "while [ \"$1\" != -outmllrfn ]; do shift; done\necho 1 0 > \"$2\"");
    }

    void write(const std::string& name, const std::string& body) {
        const fs::path file = tools / name;
        std::ofstream(file) << "#!/bin/sh\necho " << name << " >> '" << ran.string() << "'\n" << body << "\n";
        ::chmod(file.c_str(), 0755);
    }

    std::string toolsRun() const {
        std::ifstream in(ran);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

std::vector<SpeechWord> wordsOf(int count) {
    std::vector<SpeechWord> words;
    for (int i = 0; i < count; ++i) words.push_back({"word", 0.1 + 0.4 * i, 0.3});
    return words;
}

TEST(SpeakerAdaptation, FindsEachToolInTheFirstFolderThatHasItAndNoneWhenOneIsMissing) {
    ToolFolder first, second;
    fs::remove(first.tools / "bw");
    std::ofstream(first.tools / "mllr_solve.txt") << "";
    const std::vector<fs::path> folders{first.tools, second.tools};
    const auto tools = findSpeakerAdaptationTools(folders);
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->sphinxFe, first.tools / "sphinx_fe");
    EXPECT_EQ(tools->bw, second.tools / "bw");

    // A file that cannot be run is not a tool.
    ::chmod((second.tools / "bw").c_str(), 0644);
    EXPECT_FALSE(findSpeakerAdaptationTools(folders));
    EXPECT_FALSE(findSpeakerAdaptationTools(std::vector<fs::path>{}));
}

TEST(SpeakerAdaptation, RunsAToolWithItsArgumentsAsGivenAndTellsHowItEnded) {
    ToolFolder f;
    f.write("echo-args", "for a in \"$@\"; do echo \"[$a]\"; done");
    f.write("fails", "exit 3");
    f.write("lingers", "exec sleep 30");
    const fs::path log = f.root.path() / "log";
    const struct {
        std::string tool;
        std::chrono::milliseconds limit;
        ToolOutcome outcome;
    } cases[] = {
        {"echo-args", std::chrono::seconds(30), ToolOutcome::finished},
        {"fails", std::chrono::seconds(30), ToolOutcome::failed},
        {"lingers", std::chrono::milliseconds(0), ToolOutcome::timedOut},
        {"missing", std::chrono::seconds(30), ToolOutcome::notStarted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(runTool({(f.tools / c.tool).string(), "a b; rm -rf /", "$HOME"}, log, c.limit), c.outcome);
    }
    // No shell reads the arguments.
    runTool({(f.tools / "echo-args").string(), "a b; rm -rf /", "$HOME"}, log, std::chrono::seconds(30));
    std::ifstream again(log);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "[a b; rm -rf /]\n[$HOME]\n");
}

TEST(SpeakerAdaptation, FallsBackWithoutATransformWhenTheFirstHearingIsTooShortOrAToolFails) {
    // Two utterances of 40 s each; with `quiet`, the second has no words.
    const std::vector<std::int16_t> sound(kSpeechSampleRate * 40, 100);
    const struct {
        const char* name;
        int words;
        const char* breakTool;  // nullptr: all work
        const char* body;
        std::chrono::milliseconds limit;
        bool transform;
        const char* ran;  // nullptr: whatever began before the time ran out
    } cases[] = {
        {"all tools work", 20, nullptr, "", std::chrono::seconds(30), true, "sphinx_fe\nbw\nmllr_solve\n"},
        {"too few words", 19, nullptr, "", std::chrono::seconds(30), false, ""},
        {"no words", 0, nullptr, "", std::chrono::seconds(30), false, ""},
        {"words in too little sound", -20, nullptr, "", std::chrono::seconds(30), false, ""},
        {"sphinx_fe fails", 20, "sphinx_fe", "exit 1", std::chrono::seconds(30), false, "sphinx_fe\n"},
        {"bw fails", 20, "bw", "exit 1", std::chrono::seconds(30), false, "sphinx_fe\nbw\n"},
        {"mllr_solve writes nothing", 20, "mllr_solve", "exit 0", std::chrono::seconds(30), false,
         "sphinx_fe\nbw\nmllr_solve\n"},
        {"no time left", 20, nullptr, "", std::chrono::milliseconds(0), false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolFolder f;
        if (c.breakTool) f.write(c.breakTool, c.body);
        const auto tools = findSpeakerAdaptationTools(std::vector<fs::path>{f.tools});
        ASSERT_TRUE(tools);
        // Split into two utterances, or all in the first with a negative count.
        const int count = std::abs(c.words), first = c.words < 0 ? count : count / 2;
        std::vector<SpeechWord> words = wordsOf(count);
        std::vector<SpeechWord> later(words.begin() + first, words.end());
        words.resize(static_cast<std::size_t>(first));
        const std::vector<HeardUtterance> heard{{sound, words}, {sound, later}};
        auto transform = estimateSpeakerTransform(f.model, *tools, heard, c.limit);
        EXPECT_EQ(transform.has_value(), c.transform);
        if (c.ran) {
            EXPECT_EQ(f.toolsRun(), c.ran);
        }
        if (!transform) continue;
        EXPECT_TRUE(fs::is_regular_file(transform->matrix));
        const fs::path folder = transform->folder->path();
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        transform.reset();
        EXPECT_FALSE(fs::exists(folder));
    }
}

TEST(SpeakerAdaptation, AToolRemovedAfterItWasFoundIsAFallbackToo) {
    ToolFolder f;
    const auto tools = findSpeakerAdaptationTools(std::vector<fs::path>{f.tools});
    ASSERT_TRUE(tools);
    fs::remove(f.tools / "bw");
    const std::vector<std::int16_t> sound(kSpeechSampleRate * 60, 100);
    const std::vector<HeardUtterance> heard{{sound, wordsOf(20)}};
    EXPECT_FALSE(estimateSpeakerTransform(f.model, *tools, heard, std::chrono::seconds(30)));
}

// A sendump of `senones` × `codewords` for one feature, each byte as given.
void writeSendump(const fs::path& file, std::uint32_t codewords, std::uint32_t senones,
                  const std::vector<std::uint8_t>& bytes, bool truncated = false) {
    std::ofstream out(file, std::ios::binary);
    const auto integer = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto text = [&](const std::string& s) {
        integer(static_cast<std::uint32_t>(s.size() + 1));
        out.write(s.c_str(), static_cast<std::streamsize>(s.size() + 1));
    };
    text("title");
    text("feature_count 1");
    text("mixw_shift 10");
    integer(0);
    integer(codewords);
    integer(senones);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() - (truncated ? 1 : 0)));
}

TEST(SpeakerAdaptation, MixtureWeightsComeFromTheCompressedOnesNormalisedPerSenone) {
    PrivateFolder folder;
    const fs::path sendump = folder.path() / "sendump", out = folder.path() / "mixture_weights";
    // By codeword, then senone: senone 0 weighs its codewords alike; senone 1 weighs codeword 1 by
    // 1.0001^-1024 of codeword 0.
    writeSendump(sendump, 2, 2, {0, 0, 0, 1});
    ASSERT_TRUE(writeMixtureWeights(sendump, out));
    std::ifstream in(out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string header = "s3\nversion 1.0\nendhdr\n";
    ASSERT_EQ(bytes.size(), header.size() + 5 * 4 + 4 * 4);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    std::uint32_t dims[5];
    std::memcpy(dims, bytes.data() + header.size(), sizeof dims);
    EXPECT_EQ(dims[0], 0x11223344u);
    EXPECT_EQ(dims[1], 2u);  // senones
    EXPECT_EQ(dims[2], 1u);  // features
    EXPECT_EQ(dims[3], 2u);  // codewords
    EXPECT_EQ(dims[4], 4u);
    float weights[4];
    std::memcpy(weights, bytes.data() + header.size() + sizeof dims, sizeof weights);
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);
    const double ratio = std::pow(1.0001, -1024.0);
    EXPECT_NEAR(weights[2], 1 / (1 + ratio), 1e-6);
    EXPECT_NEAR(weights[3], ratio / (1 + ratio), 1e-6);

    writeSendump(sendump, 2, 2, {0, 0, 0, 1}, true);
    EXPECT_FALSE(writeMixtureWeights(sendump, out));
    EXPECT_FALSE(writeMixtureWeights(folder.path() / "none", out));
}

}  // namespace
}  // namespace zelvo
