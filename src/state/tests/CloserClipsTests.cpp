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

// A private copy lies in a folder of its own in `folder`.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    return file.parent_path().parent_path() == folder;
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

// The chosen movie is named where it is: nothing is copied, so neither a large clip nor a choice
// undone leaves anything behind, and the closer shows the file's own name.
TEST(CloserClips, AChosenMovieIsNamedWhereItIsAndNothingIsCopied) {
    StateFixture f;
    fixture::TestFolder media;
    const auto movie = media.file("Outro.MP4");
    fixture::MovieSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.frameCount = 90;
    spec.container = "mp4";
    fixture::writeMovie(movie, spec);
    // A clip of 5 GiB (a long sparse tail): taken at once, as nothing is copied.
    std::filesystem::resize_file(movie, 5ull << 30);

    auto editor = f.editor();
    CloserSettings before;
    before.isEnabled = true;
    before.fadeToBlack = false;
    editor->setCloserSettings(before);
    QSignalSpy changes(editor.get(), &EditorState::closerSettingsChanged);
    QSignalSpy failures(&editor->closerClips(), &CloserClips::failed);

    editor->closerClips().choose(movie);
    EXPECT_TRUE(editor->closerClips().isBusy());
    EXPECT_EQ(changes.count(), 0);  // nothing changes before the movie is checked
    waitUntilIdle(editor->closerClips());

    EXPECT_EQ(failures.count(), 0);
    EXPECT_EQ(changes.count(), 1);  // one assignment
    const CloserSettings& closer = editor->closerSettings();
    ASSERT_TRUE(closer.videoURL);
    EXPECT_EQ(*closer.videoURL, movie);
    EXPECT_EQ(closer.videoURL->filename(), "Outro.MP4");
    EXPECT_EQ(filesIn(f.closerClips), 0u);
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
    // A faststart movie whose data stops at 40 %: its index still promises ten seconds.
    fixture::MovieSpec tenSeconds;
    tenSeconds.frameCount = 100;
    tenSeconds.fps = 10;
    tenSeconds.indexFirst = true;
    const auto cut = media.file("html.mp4");
    fixture::writeMovie(cut, tenSeconds);
    fixture::cutMediaData(cut, 0.4);

    struct Case {
        const char* name;
        std::filesystem::path source;
    };
    const Case cases[] = {
        {"not a movie", text}, {"no picture", audioOnly}, {"missing", media.file("gone.mov")},
        {"a folder", folder},  {"cut off", cut},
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
        // The words name the user's file, never a copy of it.
        const QString message = failures.front().front().toString();
        EXPECT_TRUE(message.startsWith("This video can't be used as the closing clip. The file \"" +
                                       QString::fromStdString(c.source.filename().string()) + "\" "))
            << c.name << ": " << message.toStdString();
        EXPECT_FALSE(message.contains("closer-")) << c.name;
        EXPECT_FALSE(message.contains("[Zelvo")) << c.name;
        EXPECT_EQ(changes.count(), 0) << c.name;
        EXPECT_EQ(editor->closerSettings(), before) << c.name;
        EXPECT_EQ(filesIn(f.closerClips), 0u) << c.name;
    }
}

TEST(CloserClips, OnlyTheLatestChoiceIsKeptAndNoChosenFileIsTouched) {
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
    EXPECT_EQ(*editor->closerSettings().videoURL, media.file("second.mov"));
    // The superseded choice is dropped, its file left as it was.
    EXPECT_TRUE(std::filesystem::exists(media.file("first.mov")));
    EXPECT_TRUE(std::filesystem::exists(media.file("second.mov")));
    EXPECT_EQ(filesIn(f.closerClips), 0u);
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
        EXPECT_TRUE(isInside(*closer.videoURL, f.closerClips)) << closer.videoURL->string();
        EXPECT_EQ(closer.videoURL->filename(), "old.mov");  // the name the closer section shows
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
