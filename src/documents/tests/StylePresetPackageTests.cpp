#include <gtest/gtest.h>

#include <filesystem>

#include "documents/StylePresetPackage.h"
#include "documents/tests/TempFolder.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::writeText;

TEST(StylePresetPackage, MissingOrMisplacedPresetFileIsReportedInItsOwnWords) {
    testing::TempFolder temp;
    const fs::path package = temp.path / "Brand.zelvostyle";
    auto expectMissing = [&](const fs::path& location) {
        try {
            readStylePresetPackage(location.string());
            ADD_FAILURE() << location;
        } catch (const StylePresetError& e) {
            EXPECT_EQ(e.description(), "The style preset file is missing or corrupt.");
        }
    };
    expectMissing(package);
    fs::create_directory(package);
    expectMissing(package);
    writeText(temp.path / "plain.zelvostyle", "{}");
    expectMissing(temp.path / "plain.zelvostyle");
    fs::create_symlink(temp.path / "plain.zelvostyle", package / "preset.json");
    expectMissing(package);
    fs::remove(package / "preset.json");
    writeText(package / "preset.json", R"({"cameraLook": "x"})");
    EXPECT_THROW(readStylePresetPackage(package.string()), DecodingError);
    writeText(package / "preset.json", R"({"name": "Brand"})");
    EXPECT_EQ(readStylePresetPackage(package.string()).name, "Brand");
}

TEST(StylePresetPackage, UnpacksOnlyMediaInsideThePackage) {
    testing::TempFolder temp;
    const fs::path package = temp.path / "Brand.zelvostyle";
    fs::create_directories(package / "media");
    fs::create_directory(temp.path / "into");
    writeText(package / "media/bg.png", "bg");
    writeText(temp.path / "secret.png", "secret");
    fs::create_symlink(temp.path / "secret.png", package / "media/link.png");
    const MediaMap map{{"/A/bg.png", "media/bg.png"},
                       {"/A/up.png", "media/../../secret.png"},
                       {"/A/link.png", "media/link.png"},
                       {"/A/gone.png", "media/gone.png"}};
    const auto opened = PackageFolder::open(package.string());
    const auto moved = unpackPresetMedia(*opened, map, (temp.path / "into").string());
    EXPECT_EQ(moved,
              (std::map<std::string, std::string>{{"/A/bg.png", (temp.path / "into/bg.png").string()}}));
    EXPECT_EQ(readText(temp.path / "into/bg.png"), "bg");
    EXPECT_FALSE(fs::exists(temp.path / "into/secret.png") || fs::exists(temp.path / "into/link.png"));
}

}  // namespace
}  // namespace zelvo
