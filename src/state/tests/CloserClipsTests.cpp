#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>

#include "model/Coding.h"
#include "platform/media/tests/FixtureMedia.h"
#include "state/CloserClips.h"
#include "state/testing/StateFixture.h"

namespace zelvo {
namespace {

using testing::StateFixture;

constexpr int kWorkTimeoutMs = 20000;

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    return file.parent_path() == folder;
}

std::size_t filesIn(const std::filesystem::path& folder) {
    std::error_code ignored;
    if (!std::filesystem::exists(folder, ignored)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Turns the event loop until the copy is done, bounded.
void waitUntilIdle(const CloserClips& clips) {
    const QDeadlineTimer bound(kWorkTimeoutMs);
    while (clips.isBusy() && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(clips.isBusy());
}

TEST(CloserClips, AChosenMovieIsCopiedInAndOnlyItsPathIsStored) {
    StateFixture f;
    fixture::TestFolder media;
    const auto movie = media.file("Outro.MP4");
    fixture::MovieSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.frameCount = 90;
    spec.container = "mp4";
    fixture::writeMovie(movie, spec);
    ASSERT_GT(std::filesystem::file_size(movie), 2048u);

    auto editor = f.editor();
    CloserSettings before;
    before.isEnabled = true;
    before.fadeToBlack = false;
    editor->setCloserSettings(before);
    QSignalSpy changes(editor.get(), &EditorState::closerSettingsChanged);
    QSignalSpy failures(&editor->closerClips(), &CloserClips::failed);

    editor->closerClips().choose(movie);
    EXPECT_TRUE(editor->closerClips().isBusy());
    EXPECT_EQ(changes.count(), 0);  // nothing changes before the copy is checked
    waitUntilIdle(editor->closerClips());

    EXPECT_EQ(failures.count(), 0);
    EXPECT_EQ(changes.count(), 1);  // one assignment
    const CloserSettings& closer = editor->closerSettings();
    ASSERT_TRUE(closer.videoURL);
    EXPECT_TRUE(isInside(*closer.videoURL, f.closerClips)) << closer.videoURL->string();
    EXPECT_EQ(closer.videoURL->extension(), ".mp4");
    EXPECT_EQ(fixture::readBytes(*closer.videoURL), fixture::readBytes(movie));
    EXPECT_FALSE(closer.videoData);
    EXPECT_TRUE(closer.isEnabled);
    EXPECT_FALSE(closer.fadeToBlack);

    // The fade switch afterwards rewrites a record of a few hundred bytes, not the movie.
    CloserSettings faded = closer;
    faded.fadeToBlack = true;
    editor->setCloserSettings(faded);
    const std::string stored = f.storeText();
    EXPECT_LT(stored.size(), 2048u);
    const auto record = f.store->record(PreferenceKey::closer);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->contains("videoData"));
    EXPECT_EQ(fromJson<CloserSettings>(*record).videoURL, closer.videoURL);

    const auto path = closer.videoURL;
    editor.reset();
    f.reopenStore();
    EXPECT_EQ(f.preferences().loadCloser().videoURL, path);
}

TEST(CloserClips, AFileThatIsNoPlayableMovieIsRefusedAndChangesNothing) {
    fixture::TestFolder media;
    const auto text = media.file("notes.mov");
    fixture::writeBytes(text, std::vector<std::uint8_t>(5000, 'a'));
    const auto audioOnly = media.file("tone.mov");
    fixture::MovieSpec tone;
    tone.video = fixture::VideoCodec::None;
    tone.audio = {fixture::ToneTrack{}};
    tone.audioSeconds = 1;
    fixture::writeMovie(audioOnly, tone);
    const auto folder = media.file("a folder.mov");
    std::filesystem::create_directory(folder);

    struct Case {
        const char* name;
        std::filesystem::path source;
    };
    const Case cases[] = {
        {"not a movie", text},
        {"no picture", audioOnly},
        {"missing", media.file("gone.mov")},
        {"a folder", folder},
    };
    for (const auto& c : cases) {
        StateFixture f;
        auto editor = f.editor();
        CloserSettings before;
        before.isEnabled = true;
        before.videoURL = "/earlier/clip.mov";
        editor->setCloserSettings(before);
        QSignalSpy changes(editor.get(), &EditorState::closerSettingsChanged);
        QSignalSpy failures(&editor->closerClips(), &CloserClips::failed);

        editor->closerClips().choose(c.source);
        waitUntilIdle(editor->closerClips());

        ASSERT_EQ(failures.count(), 1) << c.name;
        EXPECT_TRUE(failures.front().front().toString().startsWith(
            "This video can't be used as the closing clip: "))
            << c.name;
        EXPECT_EQ(changes.count(), 0) << c.name;
        EXPECT_EQ(editor->closerSettings(), before) << c.name;
        EXPECT_EQ(filesIn(f.closerClips), 0u) << c.name;  // no copy left behind
    }
}

TEST(CloserClips, OnlyTheLatestChoiceIsKept) {
    StateFixture f;
    fixture::TestFolder media;
    fixture::MovieSpec spec;
    fixture::writeMovie(media.file("first.mov"), spec);
    spec.firstIndex = 40;
    fixture::writeMovie(media.file("second.mov"), spec);

    auto editor = f.editor();
    QSignalSpy changes(editor.get(), &EditorState::closerSettingsChanged);
    editor->closerClips().choose(media.file("first.mov"));
    editor->closerClips().choose(media.file("second.mov"));
    waitUntilIdle(editor->closerClips());

    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(editor->closerSettings().videoURL);
    EXPECT_EQ(fixture::readBytes(*editor->closerSettings().videoURL), fixture::readBytes(media.file("second.mov")));
    EXPECT_EQ(filesIn(f.closerClips), 1u);  // the superseded copy is gone
}

TEST(CloserClips, AnOldStoredCloserWithTheMovieBytesMovesThemToAFileOnce) {
    StateFixture f;
    fixture::TestFolder media;
    fixture::writeMovie(media.file("old.mov"), fixture::MovieSpec{});
    CloserSettings old;
    old.isEnabled = true;
    old.fadeToBlack = false;
    old.videoURL = "/home/someone/old.mov";
    old.videoData = fixture::readBytes(media.file("old.mov"));
    f.store->setRecord(PreferenceKey::closer, toJson(old));

    {
        auto editor = f.editor();
        EXPECT_EQ(editor->closerSettings().videoData, old.videoData);  // usable at once
        waitUntilIdle(editor->closerClips());
        const CloserSettings& closer = editor->closerSettings();
        EXPECT_FALSE(closer.videoData);
        ASSERT_TRUE(closer.videoURL);
        EXPECT_TRUE(isInside(*closer.videoURL, f.closerClips));
        EXPECT_EQ(fixture::readBytes(*closer.videoURL), *old.videoData);
        EXPECT_TRUE(closer.isEnabled);
        EXPECT_FALSE(closer.fadeToBlack);
    }
    EXPECT_EQ(f.storeText().find("videoData"), std::string::npos);

    f.reopenStore();
    auto again = f.editor();
    EXPECT_FALSE(again->closerClips().isBusy());  // nothing left to move
    EXPECT_EQ(filesIn(f.closerClips), 1u);
    EXPECT_TRUE(isInside(again->closerSettings().videoURL.value_or(""), f.closerClips));
}

}  // namespace
}  // namespace zelvo
