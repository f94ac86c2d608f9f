// The caption and transcript panels as a person uses them, offscreen over an application state
// with known captions, and one screenshot of each panel written to the test's folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextBlock>

#include "Screenshots.h"
#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/ToggleSwitch.h"
#include "platform/image/Fonts.h"
#include "state/testing/AppFixture.h"
#include "transcription/testing/Transcripts.h"
#include "transcription/views/CaptionFontPicker.h"
#include "transcription/views/CaptionPreviews.h"
#include "transcription/views/CaptionStylePanel.h"
#include "transcription/views/CaptionsPanel.h"
#include "transcription/views/TranscriptActionButton.h"
#include "transcription/views/TranscriptTextEditor.h"
#include "transcription/views/TranscriptionPanel.h"
#include "ui/Theme.h"

namespace zelvo {
namespace {

using Word = TranscriptionSegment::WordTiming;
using CaptionStyle = TranscriptionStyle::CaptionStyle;

using testing::segment;
using testing::word;

// A style held by the test, not by the project.
Binding<TranscriptionStyle> localStyle(EditorState& editor, TranscriptionStyle& style) {
    return Binding<TranscriptionStyle>(
        editor, [&style](const EditorState&) { return std::optional<TranscriptionStyle>(style); },
        [&style](EditorState&, const TranscriptionStyle& s) { style = s; }, {});
}

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

struct PanelFixture : testing::AppFixture {
    std::filesystem::path voiceFile = std::filesystem::path(dir.path().toStdString()) / "mic.wav";

    PanelFixture() {
        std::ofstream(voiceFile) << "RIFF";
        Track screen;
        screen.type = Track::TrackType::screenVideo;
        Clip clip;
        clip.duration = 10;
        screen.clips = {clip};
        Track voice;
        voice.type = Track::TrackType::voiceAudio;
        voice.sourceURL = voiceFile;
        clip.id = Uuid::random();
        voice.clips = {clip};
        editor().timeline().setTracks({screen, voice});
        editor().timeline().setDuration(10);
    }
    EditorState& editor() { return app->editorState(); }
    void setCaptions() {
        editor().setTranscriptionSegments({
            segment({word("Hello", 0.5, 0.4), word("um,", 1.0, 0.3), word("there.", 1.5, 0.4)}),
            segment({word("Bye.", 65.2, 0.5)}),
        });
    }
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const auto& e : analyticsClient.events) out.push_back(e.name);
        return out;
    }
    std::optional<std::string> toast() const { return app->toastMessage(); }
};

// ---- captions panel ----------------------------------------------------------------------------

TEST(CaptionsPanel, GeneratesFromTheVoiceTrackInTheChosenLanguage) {
    PanelFixture f;
    f.transcription.nextResult = {segment({word("Hola", 0.2, 0.3)})};
    CaptionsPanel panel(f.editor());
    EXPECT_EQ(panel.generateButton()->text().toStdString().find("Generate transcript") != std::string::npos, true);
    EXPECT_FALSE(panel.stylePanel()->parentWidget()->isVisibleTo(&panel));
    panel.languageMenu()->setCurrentIndex(7);  // Japanese
    QTest::mouseClick(panel.generateButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(f.transcription.made.size(), 1u);
    EXPECT_EQ(f.transcription.made[0]->file, f.voiceFile);
    EXPECT_EQ(f.transcription.made[0]->locale, "ja-JP");
    ASSERT_EQ(f.editor().transcriptionSegments().size(), 1u);
    EXPECT_EQ(f.editor().transcriptionSegments()[0].text, "Hola");
    const auto completed = f.analyticsClient.named("Transcription Completed");
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(std::get<std::string>(completed[0].properties.at("language")), "ja-JP");
    EXPECT_TRUE(panel.generateButton()->text().contains("Re-generate transcript"));
    EXPECT_EQ(panel.appearanceTitle()->text(), "1 segment \u00B7 Subtitle Appearance");
    EXPECT_TRUE(panel.stylePanel()->isVisibleTo(&panel));
}

TEST(CaptionsPanel, TheAppearanceTitleCountsTheSegmentsAndLinesUpWithThePanel) {
    PanelFixture f;
    CaptionsPanel panel(f.editor());
    panel.resize(250, 900);
    panel.show();
    for (const auto& [count, title] : std::vector<std::pair<int, QString>>{
             {1, "1 segment \u00B7 Subtitle Appearance"},
             {2, "2 segments \u00B7 Subtitle Appearance"},
             {12, "12 segments \u00B7 Subtitle Appearance"}}) {
        std::vector<TranscriptionSegment> segments;
        for (int i = 0; i < count; ++i) segments.push_back(segment({word("word", i * 2.0, 0.5)}));
        f.editor().setTranscriptionSegments(std::move(segments));
        settle();
        EXPECT_EQ(panel.appearanceTitle()->text(), title);
    }
    // The title's text starts where the style panel's captions do, 16 in from the panel's edge.
    const QLabel* title = panel.appearanceTitle();
    const QLabel* style = nullptr;
    for (const QLabel* label : panel.stylePanel()->findChildren<QLabel*>())
        if (label->text() == "Style") style = label;
    ASSERT_NE(style, nullptr);
    const int titleLeft = title->mapTo(&panel, title->contentsRect().topLeft()).x();
    EXPECT_EQ(titleLeft, style->mapTo(&panel, style->contentsRect().topLeft()).x());
    EXPECT_EQ(titleLeft, 16);
}

TEST(CaptionsPanel, SaysWhyNothingWasTranscribed) {
    {
        PanelFixture f;
        std::ofstream(f.voiceFile, std::ios::trunc);
        CaptionsPanel panel(f.editor());
        QTest::mouseClick(panel.generateButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(f.toast(), "Audio file is empty \u2014 check microphone permissions");
        EXPECT_TRUE(f.transcription.made.empty() || f.transcription.made[0]->file.empty());
    }
    {
        PanelFixture f;
        f.editor().timeline().setTracks({});
        CaptionsPanel panel(f.editor());
        QTest::mouseClick(panel.generateButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(f.toast(), "No audio found to transcribe");
    }
    {
        PanelFixture f;
        f.setCaptions();
        f.transcription.nextError = "Speech recognition not authorized.";
        CaptionsPanel panel(f.editor());
        QTest::mouseClick(panel.generateButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(f.toast(), "Transcription failed: Speech recognition not authorized.");
        EXPECT_EQ(f.editor().transcriptionSegments().size(), 2u);
        const auto errors = f.analyticsClient.named("Error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_FALSE(errors[0].properties.contains("error_message"));
    }
    {
        PanelFixture f;
        f.setCaptions();
        CaptionsPanel panel(f.editor());
        QTest::mouseClick(panel.generateButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(f.toast(), "No speech detected in recording");
        EXPECT_TRUE(f.editor().transcriptionSegments().empty());
        f.editor().undo();  // the replaced captions come back
        EXPECT_EQ(f.editor().transcriptionSegments().size(), 2u);
    }
}

TEST(CaptionsPanel, IsBusyWhileTheBackgroundTranscriptionRuns) {
    PanelFixture f;
    f.transcription.holdNext = true;
    f.editor().startBackgroundTranscription();
    settle();
    CaptionsPanel panel(f.editor());
    settle();
    EXPECT_FALSE(panel.generateButton()->isEnabled());
    EXPECT_TRUE(panel.backgroundProgress()->isVisibleTo(&panel));
    f.transcription.made[0]->latch.release();
    settle();
    EXPECT_TRUE(panel.generateButton()->isEnabled());
    EXPECT_FALSE(panel.backgroundProgress()->isVisibleTo(&panel));
}

TEST(CaptionsPanel, ItsEditsAreUndoStepsAndTheSwitchShowsWhatItSet) {
    PanelFixture f;
    f.setCaptions();
    CaptionsPanel panel(f.editor());
    QTest::mouseClick(panel.showCaptionsSwitch(), Qt::LeftButton);
    EXPECT_FALSE(f.editor().showCaptions());
    EXPECT_FALSE(panel.showCaptionsSwitch()->isChecked());
    // A drag of the size slider is one step, however many values it passes.
    QSlider* size = panel.stylePanel()->fontSizeSlider();
    size->setSliderDown(true);
    for (int v : {30, 34, 40}) size->setValue(v);
    size->setSliderDown(false);
    EXPECT_EQ(f.editor().transcriptionSegments().front().style.fontSize, 40);
    EXPECT_EQ(f.editor().undoDepth(), 2u);
    f.editor().undo();
    EXPECT_NE(f.editor().transcriptionSegments().front().style.fontSize, 40);
    f.editor().undo();
    settle();
    EXPECT_TRUE(f.editor().showCaptions());
    EXPECT_TRUE(panel.showCaptionsSwitch()->isChecked());
}

// The switch's track at the knob's far end: the accent when on, the elevated surface when off.
QColor switchTrack(controls::ToggleSwitch& toggle) {
    const QImage picture = toggle.grab().toImage();
    const int x = toggle.knobPosition() > 0.5 ? 6 : picture.width() - 6;
    return QColor(picture.pixel(x, picture.height() / 2));
}

TEST(CaptionsPanel, TheShowCaptionsSwitchRedrawsWhenClicked) {
    PanelFixture f;
    f.setCaptions();
    CaptionsPanel panel(f.editor());
    panel.resize(300, 700);
    panel.show();
    settle();
    controls::ToggleSwitch* toggle = panel.showCaptionsSwitch();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(toggle->knobPosition(), on ? 1.0 : 0.0);
        EXPECT_EQ(f.editor().showCaptions(), on);
        const QColor shown = switchTrack(*toggle);
        const QColor wanted = on ? Theme::brandPrimary() : Theme::surfaceElevated();
        EXPECT_LE(std::abs(shown.red() - wanted.red()) + std::abs(shown.green() - wanted.green()) +
                      std::abs(shown.blue() - wanted.blue()),
                  6)
            << shown.name().toStdString();
    }
}

TEST(CaptionsPanel, ItsLabelsAreInThePrimaryTextColourWithoutStrayGlyphs) {
    PanelFixture f;
    f.setCaptions();
    CaptionsPanel panel(f.editor());
    for (const char* text : {"Show Captions", "Highlight word by word"}) {
        SCOPED_TRACE(text);
        QLabel* found = nullptr;
        for (QLabel* label : panel.findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(text)) found = label;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->palette().color(QPalette::WindowText), Theme::textPrimary());
    }
    for (QLabel* label : panel.findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains(QChar(0x2423)));
}

TEST(CaptionsPanel, AFamilyLinuxLacksShowsTheOneItIsDrawnIn) {
    for (const QString& family : {QStringLiteral("SF Pro Display"), QStringLiteral("Menlo")}) {
        SCOPED_TRACE(family.toStdString());
        CaptionFontPicker picker(nullptr);
        picker.setSelectedFont(family);
        const QString drawn = resolvedFontFamily(family);
        EXPECT_EQ(picker.selectedFont(), family);
        EXPECT_EQ(picker.drawnFont(), drawn);
        EXPECT_EQ(picker.button()->text(), drawn);
        EXPECT_NE(drawn, family);
        EXPECT_TRUE(picker.button()->toolTip().contains(drawn));
    }
    CaptionFontPicker installed(nullptr);
    installed.setSelectedFont(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(installed.button()->text(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(installed.button()->toolTip().isEmpty());
}

TEST(CaptionsPanel, AStyleEditReachesEverySegment) {
    PanelFixture f;
    std::vector<TranscriptionSegment> many;
    for (int i = 0; i < 30; ++i) many.push_back(segment({word("w", i, 0.5)}));
    f.editor().setTranscriptionSegments(many);
    CaptionsPanel panel(f.editor());
    QTest::mouseClick(panel.stylePanel()->styleTiles()[1], Qt::LeftButton);  // Pill
    for (const auto& s : f.editor().transcriptionSegments()) EXPECT_EQ(s.style.style, CaptionStyle::pill);
    EXPECT_EQ(panel.preview()->captionStyle().style, CaptionStyle::pill);
    const auto changed = f.analyticsClient.named("Caption Style Changed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(std::get<std::string>(changed[0].properties.at("style")), "Pill");
}

// ---- caption style panel -------------------------------------------------------------------------

TEST(CaptionStylePanel, ValueLabelsTruncateAndNeverFail) {
    EXPECT_EQ(fontSizeLabel(32.0), "32 pt");
    EXPECT_EQ(fontSizeLabel(32.9), "32 pt");
    EXPECT_EQ(opacityLabel(0.6), "60%");
    EXPECT_EQ(opacityLabel(0.999), "99%");
    EXPECT_FALSE(fontSizeLabel(std::nan("")).isEmpty());
    EXPECT_FALSE(opacityLabel(1e300).isEmpty());
    EXPECT_EQ(wordsOnScreen(7.0), 7);
    EXPECT_EQ(wordsOnScreen(7.9), 7);
}

TEST(CaptionStylePanel, ShowsTheRowsTheStyleUses) {
    TranscriptionStyle style;
    testing::AppFixture f;
    CaptionStylePanel panel(localStyle(f.app->editorState(), style), &f.analytics);
    struct Case {
        CaptionStyle captionStyle;
        bool karaoke;
        bool backgroundShown;
    };
    for (const Case c : {Case{CaptionStyle::standard, true, true}, Case{CaptionStyle::outline, true, false},
                         Case{CaptionStyle::shadow, false, false}, Case{CaptionStyle::kinetic, false, true},
                         Case{CaptionStyle::pill, true, true}}) {
        style.style = c.captionStyle;
        style.isKaraokeEnabled = c.karaoke;
        panel.refresh();
        EXPECT_EQ(panel.backgroundRows()->isVisibleTo(&panel), c.backgroundShown);
        EXPECT_EQ(panel.karaokeRows()->isVisibleTo(&panel), c.karaoke);
    }
    // Switching highlighting off keeps its mode and colour.
    style.karaokeMode = TranscriptionStyle::KaraokeMode::progressive;
    panel.refresh();
    QTest::mouseClick(panel.karaokeSwitch(), Qt::LeftButton);
    EXPECT_EQ(style.karaokeMode, TranscriptionStyle::KaraokeMode::progressive);
    // A click on the mode already chosen writes it again and reports it.
    style.isKaraokeEnabled = true;
    panel.refresh();
    QTest::mouseClick(panel.karaokeButtons()[1], Qt::LeftButton);
    QTest::mouseClick(panel.karaokeButtons()[1], Qt::LeftButton);
    EXPECT_EQ(f.analyticsClient.named("Caption Karaoke Mode Changed").size(), 2u);
    panel.wordsSlider()->setValue(7);
    EXPECT_EQ(style.maxWordsPerLine, 7);
    EXPECT_EQ(panel.wordsValue()->text(), "7");
    panel.fontSizeSlider()->setValue(40);
    EXPECT_EQ(style.fontSize, 40);
    EXPECT_EQ(panel.fontSizeValue()->text(), "40 pt");
    panel.textColorWell()->choose({1, 0, 0, 0.5});
    EXPECT_EQ(style.textColor, (CodableColor{1, 0, 0, 0.5}));
}

TEST(CaptionStylePanel, SendsNothingWhenTheUserOptedOut) {
    TranscriptionStyle style;
    testing::AppFixture f;
    f.analytics.setOptOut(true);
    const auto before = f.analyticsClient.events.size();
    CaptionStylePanel panel(localStyle(f.app->editorState(), style), &f.analytics);
    QTest::mouseClick(panel.styleTiles()[3], Qt::LeftButton);
    EXPECT_EQ(style.style, CaptionStyle::shadow);
    EXPECT_EQ(f.analyticsClient.events.size(), before);
}

// ---- font pickers ----------------------------------------------------------------------------------

TEST(FontPickers, ChoosingAFamilySetsItAndReportsIt) {
    testing::AppFixture f;
    const auto families = [] { return std::vector<QString>{"DejaVu Sans", "Inter", "DejaVu Serif"}; };
    CaptionFontPicker picker(&f.analytics, families);
    picker.setSelectedFont("SF Pro Display");  // not installed: shown, no row selected
    picker.openList();
    ASSERT_EQ(picker.list()->count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NE(picker.list()->item(i)->foreground().color(), Theme::brandPrimary());
    picker.hoverFamily("Inter");
    EXPECT_EQ(picker.hoveredFont(), "Inter");
    picker.chooseFamily("Inter");
    EXPECT_EQ(picker.selectedFont(), "Inter");
    EXPECT_FALSE(picker.isListOpen());
    EXPECT_EQ(f.analyticsClient.named("Caption Font Picker Opened").size(), 1u);
    const auto changed = f.analyticsClient.named("Caption Font Changed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(std::get<std::string>(changed[0].properties.at("font")), "Inter");

    FontPickerWithPreview preview(families);
    preview.setSelectedFont("Inter");
    preview.openList();
    preview.hoverFamily("DejaVu Serif");
    EXPECT_EQ(preview.previewFont(), "DejaVu Serif");
    preview.hoverFamily(std::nullopt);
    EXPECT_EQ(preview.previewFont(), "Inter");
    preview.chooseFamily("DejaVu Sans");
    EXPECT_EQ(preview.previewFont(), "DejaVu Sans");
    EXPECT_EQ(preview.selectedFont(), "DejaVu Sans");
}

// ---- previews ----------------------------------------------------------------------------------------

TEST(CaptionPreviews, TheSampleFollowsTheStyle) {
    TranscriptionStyle style;
    struct Case {
        double fontSize;
        CaptionStyle captionStyle;
        double pixels;
        bool box;
        double radius;
        bool shadow;
    };
    for (const Case c : {Case{32, CaptionStyle::standard, 16, true, 4, false}, Case{40, CaptionStyle::pill, 20, true, 20, false},
                         Case{12, CaptionStyle::kinetic, 6, true, 4, false}, Case{80, CaptionStyle::outline, 20, false, 4, false},
                         Case{32, CaptionStyle::shadow, 16, false, 4, true}}) {
        style.fontSize = c.fontSize;
        style.style = c.captionStyle;
        const auto look = captionSampleLook(style);
        EXPECT_DOUBLE_EQ(look.fontPixels, c.pixels);
        EXPECT_EQ(look.hasBox, c.box);
        if (c.box) {
            EXPECT_DOUBLE_EQ(look.boxRadius, c.radius);
        }
        EXPECT_EQ(look.hasShadow, c.shadow);
    }
    style.style = CaptionStyle::standard;
    style.backgroundOpacity = 0;
    EXPECT_EQ(captionSampleLook(style).boxColor.alpha(), 0);
}

TEST(CaptionPreviews, AnOutlineSampleHasNoBoxBehindItsText) {
    TranscriptionStyle style;
    style.textColor = {1, 1, 1, 0};  // leave only the box to see
    CaptionPreviewBadge badge(style);
    badge.resize(240, 60);
    const QColor base = QColor(badge.grab().toImage().pixel(120, 30));
    style.style = CaptionStyle::outline;
    badge.setStyle(style);
    EXPECT_NEAR(QColor(badge.grab().toImage().pixel(120, 30)).red(), Theme::surfaceElevated().red(), 1);
    EXPECT_LT(base.lightness(), Theme::surfaceElevated().lightness());
}

// ---- transcript editor ---------------------------------------------------------------------------

TEST(TranscriptEditor, WordRulesAsTables) {
    EXPECT_EQ(transcriptTimestamp(59.99), "0:59");
    EXPECT_EQ(transcriptTimestamp(60.0), "1:00");
    EXPECT_EQ(transcriptTimestamp(3725.4), "62:05");
    const std::set<std::string> keys{"um", "you know"};
    EXPECT_TRUE(isFillerWord("Um,", keys));
    EXPECT_TRUE(isFillerWord("UM", keys));
    EXPECT_FALSE(isFillerWord("you", keys));
    const Word w = word("a", 1, 0.5);
    EXPECT_TRUE(isActiveWord(w, 1.0));
    EXPECT_FALSE(isActiveWord(w, 1.5));
}

struct EditorHarness {
    std::vector<double> seeks;
    std::vector<std::set<Uuid>> deletions;
    std::vector<std::pair<Uuid, std::string>> edits;
    std::optional<std::optional<TimeSpan>> lastSelection;
    std::vector<TranscriptionSegment> segments{
        segment({word("Hello", 0.5, 0.4), word("um,", 1.0, 0.3), word("there.", 1.5, 0.4)}),
        segment({word("Bye.", 65.2, 0.5)}),
    };
    TranscriptTextEditor editor{{
                                    .seek = [this](double t) { seeks.push_back(t); },
                                    .deleteWords = [this](const std::set<Uuid>& ids) { deletions.push_back(ids); },
                                    .editWord = [this](const Uuid& id, const std::string& t) { edits.emplace_back(id, t); },
                                    .selectionChanged = [this](std::optional<TimeSpan> r) { lastSelection = r; },
                                },
                                {"um"}};
    // "0:00\nHello um, there.\n1:05\nBye."
    void select(int from, int to) {
        QTextCursor c(editor.document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
    }
};

TEST(TranscriptEditor, ShowsTimestampsAndWordsAndSeeksOnAClick) {
    EditorHarness h;
    h.editor.update(h.segments, 0, false);
    EXPECT_EQ(h.editor.toPlainText(), "0:00\nHello um, there.\n1:05\nBye.");
    h.editor.clickAt(6);  // in "Hello"
    h.editor.clickAt(11);  // "um,"
    h.editor.clickAt(2);  // the timestamp
    EXPECT_EQ(h.seeks, (std::vector<double>{0.5, 1.0}));
}

TEST(TranscriptEditor, ASelectionOfTheTrailingSpaceIsItsWord) {
    EditorHarness h;
    h.editor.update(h.segments, 0, false);
    h.select(10, 11);  // the space after "Hello"
    ASSERT_TRUE(h.lastSelection && *h.lastSelection);
    EXPECT_EQ(**h.lastSelection, (TimeSpan{0.5, 0.9}));
    QTest::keyClick(&h.editor, Qt::Key_Backspace);
    ASSERT_EQ(h.deletions.size(), 1u);
    EXPECT_EQ(h.deletions[0], (std::set<Uuid>{h.segments[0].words[0].id}));
    h.select(0, 4);  // the timestamp only
    EXPECT_EQ(*h.lastSelection, std::nullopt);
    QTest::keyClick(&h.editor, Qt::Key_Delete);
    EXPECT_EQ(h.deletions.size(), 1u);
    EXPECT_EQ(h.editor.toPlainText(), "0:00\nHello um, there.\n1:05\nBye.");
}

TEST(TranscriptEditor, APlayheadTickRestylesOnlyTheWordsThatChanged) {
    EditorHarness h;
    h.editor.update(h.segments, 0, false);
    h.editor.update(h.segments, 0.6, false);  // "Hello" lights up
    EXPECT_EQ(h.editor.lastRestyledWords(), 1);
    h.editor.update(h.segments, 0.7, false);
    EXPECT_EQ(h.editor.lastRestyledWords(), 0);
    h.editor.update(h.segments, 1.1, false);  // "Hello" off, "um," on
    EXPECT_EQ(h.editor.lastRestyledWords(), 2);
    QTextCursor probe(h.editor.document());
    probe.setPosition(12);
    EXPECT_TRUE(probe.charFormat().font().bold());
    // While a selection is held the highlight waits.
    h.select(5, 8);
    h.editor.update(h.segments, 1.6, false);
    probe.setPosition(12);
    EXPECT_TRUE(probe.charFormat().font().bold());
}

TEST(TranscriptEditor, CorrectionModeReportsRetypedWords) {
    EditorHarness h;
    h.editor.update(h.segments, 0, true);
    QTextCursor c(h.editor.document());
    c.setPosition(7);  // inside "Hello"
    h.editor.setTextCursor(c);
    QTest::keyClicks(&h.editor, "x");
    ASSERT_FALSE(h.edits.empty());
    EXPECT_EQ(h.edits.back(), (std::pair{h.segments[0].words[0].id, std::string("Hexllo")}));
    // Typed at the start of a word, the text joins that word.
    h.edits.clear();
    c.setPosition(12);  // the start of "um," after "Hexllo "
    h.editor.setTextCursor(c);
    QTest::keyClicks(&h.editor, "y");
    ASSERT_FALSE(h.edits.empty());
    EXPECT_EQ(h.edits.back().first, h.segments[0].words[1].id);
    EXPECT_EQ(h.edits.back().second, "yum,");
}

// ---- transcription panel -------------------------------------------------------------------------

TEST(TranscriptionPanel, ShowsTranscribeAloneUntilThereAreCaptions) {
    PanelFixture f;
    f.transcription.nextResult = {segment({word("Hello", 0.2, 0.3)})};
    f.transcription.holdNext = true;
    TranscriptionPanel panel(f.editor());
    settle();
    EXPECT_TRUE(panel.transcribeButton()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.actionGrid()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.emptyState()->isVisibleTo(&panel));
    QTest::mouseClick(panel.transcribeButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(panel.progressBar()->isVisibleTo(&panel));
    f.transcription.made[0]->latch.release();
    settle();
    EXPECT_EQ(f.toast(), "Transcription ready");
    EXPECT_FALSE(panel.transcribeButton()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.actionGrid()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.textEditor()->isVisibleTo(&panel));
}

TEST(TranscriptionPanel, TranscribesTheLayersMovieWhenTheVoiceTrackHasNoFile) {
    PanelFixture f;
    auto tracks = f.editor().timeline().tracks();
    tracks[1].sourceURL.reset();
    f.editor().timeline().setTracks(tracks);
    VideoLayer layer;
    layer.source.fileURL = std::filesystem::path(f.dir.path().toStdString()) / "screen.mov";
    f.editor().setLayers({layer});
    TranscriptionPanel panel(f.editor());
    auto run = panel.runTranscription("en-US");
    settle();
    ASSERT_EQ(f.transcription.made.size(), 1u);
    EXPECT_EQ(f.transcription.made[0]->file, *layer.source.fileURL);
}

TEST(TranscriptionPanel, CopiesTheTextAndTogglesCorrectionMode) {
    PanelFixture f;
    f.editor().setTranscriptionSegments({segment({word("Hello", 0, 0.3), word("there.", 0.4, 0.3)}),
                                         segment({word("Bye.", 3, 0.3)})});
    TranscriptionPanel panel(f.editor());
    settle();
    QTest::mouseClick(panel.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Hello there.\nBye.");
    EXPECT_EQ(f.toast(), "Transcript copied");
    QTest::mouseClick(panel.correctionButton(), Qt::LeftButton);
    EXPECT_TRUE(f.editor().transcriptCorrectionMode());
    EXPECT_EQ(panel.correctionButton()->label(), "Editing subs");
    EXPECT_TRUE(panel.correctionButton()->isActive());
    const auto mode = f.analyticsClient.named("Transcript Correction Mode");
    ASSERT_EQ(mode.size(), 1u);
    EXPECT_EQ(std::get<bool>(mode[0].properties.at("enabled")), true);
    // In correction mode a delete over a selection changes nothing.
    settle();
    QTextCursor c(panel.textEditor()->document());
    c.setPosition(5);
    c.setPosition(10, QTextCursor::KeepAnchor);
    panel.textEditor()->setTextCursor(c);
    QTest::keyClick(panel.textEditor(), Qt::Key_Delete);
    EXPECT_EQ(f.editor().transcriptionSegments()[0].words.size(), 2u);
    EXPECT_EQ(f.editor().undoDepth(), 0u);
}

TEST(TranscriptionPanel, DeletingWordsAndRemovingFillersAreOneUndoStepEach) {
    PanelFixture f;
    f.setCaptions();
    TranscriptionPanel panel(f.editor());
    settle();
    EXPECT_EQ(panel.aggressivenessLabel()->text(), "Medium");
    panel.aggressivenessSlider()->setValue(600);
    EXPECT_EQ(panel.aggressivenessLabel()->text(), "High");
    panel.aggressivenessSlider()->setValue(850);
    EXPECT_EQ(panel.aggressivenessLabel()->text(), "Maximum");
    panel.aggressivenessSlider()->setValue(500);
    QTest::mouseClick(panel.removeFillersButton(), Qt::LeftButton);
    EXPECT_EQ(f.editor().transcriptionSegments()[0].text, "Hello there.");
    EXPECT_EQ(f.editor().undoDepth(), 1u);
    const auto removed = f.analyticsClient.named("Filler Words Removed");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_DOUBLE_EQ(std::get<double>(removed[0].properties.at("aggressiveness")), 0.5);
    settle();
    QTextCursor c(panel.textEditor()->document());
    c.setPosition(5);
    c.setPosition(8, QTextCursor::KeepAnchor);  // in "Hello"
    panel.textEditor()->setTextCursor(c);
    QTest::keyClick(panel.textEditor(), Qt::Key_Backspace);
    EXPECT_EQ(f.editor().transcriptionSegments()[0].text, "there.");
    EXPECT_EQ(f.editor().undoDepth(), 2u);
}

TEST(TranscriptionPanel, RemovingFillersFromATranscriptWithoutAnySaysSo) {
    struct Case {
        bool withFiller;
        std::optional<std::string> toast;
    };
    for (const Case& c : {Case{false, "No filler words found"}, Case{true, std::nullopt}}) {
        SCOPED_TRACE(c.withFiller);
        PanelFixture f;
        if (c.withFiller)
            f.setCaptions();
        else
            f.editor().setTranscriptionSegments({segment({word("Hello", 0.5, 0.4), word("there.", 1.5, 0.4)})});
        TranscriptionPanel panel(f.editor());
        settle();
        QTest::mouseClick(panel.removeFillersButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(f.toast(), c.toast);
    }
}

TEST(TranscriptionPanel, RemovesSilenceWithAToast) {
    PanelFixture f;
    f.setCaptions();
    std::vector<VoiceActivityWindow> windows;
    for (int i = 0; i < 200; ++i) windows.push_back({i * 0.02, i < 50 || i >= 75});
    f.processing.activity = windows;
    TranscriptionPanel panel(f.editor());
    settle();
    QTest::mouseClick(panel.silenceButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.toast(), "Removed 1 silence gaps");
    EXPECT_FALSE(panel.isRemovingSilence());
    EXPECT_EQ(f.analyticsClient.named("Silence Removed").size(), 1u);
}

TEST(CaptionStylePanel, AllFiveTilesShowWholeInTheEditorsPanelWidthAndItsControlsTakeTheBrandAccent) {
    PanelFixture f;
    TranscriptionStyle style;
    CaptionStylePanel panel(localStyle(f.editor(), style), nullptr);
    for (const int width : {282, 300}) {  // the editor's right panel, and wider
        panel.resize(width, 700);
        panel.show();
        settle();
        ASSERT_EQ(panel.styleTiles().size(), 5u);
        const QWidget* strip = panel.styleTiles().front()->parentWidget()->parentWidget();  // the scroll viewport
        for (const QAbstractButton* tile : panel.styleTiles()) {
            const QRect inStrip(tile->mapTo(strip, QPoint(0, 0)), tile->size());
            EXPECT_TRUE(strip->rect().contains(inStrip)) << width << " " << tile->text().toStdString();
            EXPECT_GE(tile->width(), 46) << tile->text().toStdString();
        }
    }
    const auto switches = panel.findChildren<controls::ToggleSwitch*>();
    ASSERT_FALSE(switches.empty());
    for (const auto* toggle : switches) EXPECT_EQ(toggle->palette().color(QPalette::Highlight), Theme::brandPrimary());
    for (const auto* slider : panel.findChildren<QSlider*>())
        EXPECT_EQ(slider->palette().color(QPalette::Highlight), Theme::brandPrimary());
}

// ---- screenshots ---------------------------------------------------------------------------------

// The panel's background reaches the bottom corner: the picture shows the whole panel.
void expectDarkCorner(const QImage& picture) {
    EXPECT_LT(QColor(picture.pixel(picture.width() - 3, picture.height() - 3)).lightness(), 60);
}

TEST(PanelScreenshots, CaptionsPanel) {
    PanelFixture f;
    f.setCaptions();
    CaptionsPanel panel(f.editor());
    expectDarkCorner(test::writeScreenshot(panel, {300, 880}, "captions-panel.png"));
    EXPECT_TRUE(test::noLabelCutOff(panel));
}

TEST(PanelScreenshots, TranscriptionPanel) {
    PanelFixture f;
    f.setCaptions();
    f.editor().setPlayhead(1.6);
    TranscriptionPanel panel(f.editor());
    expectDarkCorner(test::writeScreenshot(panel, {300, 420}, "transcription-panel.png"));
    EXPECT_TRUE(test::noLabelCutOff(panel));
}

TEST(PanelScreenshots, CaptionStylePanelWithItsPreviews) {
    PanelFixture f;
    TranscriptionStyle style;
    style.style = CaptionStyle::pill;
    CaptionStylePanel panel(localStyle(f.editor(), style), nullptr);
    expectDarkCorner(test::writeScreenshot(panel, {300, 560}, "caption-style-panel.png"));
    EXPECT_TRUE(test::noLabelCutOff(panel));
}

TEST(PanelScreenshots, FontPickerList) {
    CaptionFontPicker picker(nullptr);
    picker.setSelectedFont("Inter");
    expectDarkCorner(test::writeScreenshot(picker, {260, 40}, "caption-font-picker.png"));
    picker.openList();
    settle();
    ASSERT_TRUE(test::saveScreenshot(picker.list()->window()->grab().toImage(), "caption-font-list.png"));
}

}  // namespace
}  // namespace zelvo
