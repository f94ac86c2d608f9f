// The Content Shadow group as a person uses it, offscreen over an editor with a known background.

#include <gtest/gtest.h>

#include <cmath>

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include "editor/controls/ValueSlider.h"
#include "editor/panels/tests/SliderDrag.h"
#include "editor/panels/ContentShadowSection.h"
#include "model/Coding.h"
#include "state/testing/StateFixture.h"

namespace zelvo {
namespace {

struct SectionFixture : testing::StateFixture {
    std::unique_ptr<EditorState> editor = StateFixture::editor();
    std::unique_ptr<ContentShadowSection> section;
    BackgroundSettings start;

    SectionFixture() {
        start.type = BackgroundSettings::BackgroundType::color;
        start.contentPadding = 0.07;
        start.contentCornerRadius = 14;
        start.backgroundBlur = 3;
        editor->setBackground(start);
        section = std::make_unique<ContentShadowSection>(*editor);
        section->resize(296, 80);
    }
    const BackgroundSettings& now() const { return editor->background(); }
};

using testing::drag;

TEST(ContentShadowSection, ShowsTheStoredShadowWithoutAReset) {
    SectionFixture f;
    EXPECT_EQ(f.section->opacityRow()->readoutText(), "85%");
    EXPECT_EQ(f.section->radiusRow()->readoutText(), "45");
    EXPECT_EQ(f.section->opacityRow()->resetButton(), nullptr);
    EXPECT_EQ(f.section->radiusRow()->resetButton(), nullptr);
}

TEST(ContentShadowSection, ADragChangesOnlyItsFieldInOneUndoStep) {
    struct Case {
        const char* name;
        controls::ValueSlider* (ContentShadowSection::*row)() const;
        std::vector<double> positions;
        double BackgroundSettings::*field;
        double expected;
        QString readout;
    };
    const Case cases[] = {
        {"opacity to the left end", &ContentShadowSection::opacityRow, {0.5, 0.2, 0.0},
         &BackgroundSettings::contentShadowOpacity, 0, "0%"},
        {"radius to the right end", &ContentShadowSection::radiusRow, {0.6, 1.0},
         &BackgroundSettings::contentShadowRadius, 60, "60"},
        {"radius within", &ContentShadowSection::radiusRow, {0.25}, &BackgroundSettings::contentShadowRadius, 15, "15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionFixture f;
        controls::ValueSlider* row = (f.section.get()->*c.row)();
        drag(row, c.positions);
        QCoreApplication::processEvents();
        EXPECT_NEAR(f.now().*c.field, c.expected, 1e-9);
        EXPECT_EQ(row->readoutText(), c.readout);
        BackgroundSettings rest = f.now();
        rest.*c.field = f.start.*c.field;
        EXPECT_EQ(rest, f.start);  // type, colours, image, blur, padding and corners untouched
        EXPECT_EQ(f.editor->undoDepth(), 1u);
        f.editor->undo();
        EXPECT_EQ(f.now(), f.start);
    }
}

TEST(ContentShadowSection, AStoredRadiusOutOfRangeIsShownAndLeftAlone) {
    SectionFixture f;
    BackgroundSettings wide = f.now();
    wide.contentShadowRadius = 80;
    f.editor->setBackground(wide);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.section->radiusRow()->readoutText(), "80");
    EXPECT_EQ(f.now().contentShadowRadius, 80);
    EXPECT_EQ(f.editor->undoDepth(), 0u);
}

TEST(ContentShadowSection, ChangesReachTheEditorButNotTheStoreWhilePersistenceIsSuppressed) {
    for (bool suppressed : {false, true}) {
        SCOPED_TRACE(suppressed ? "suppressed" : "stored");
        SectionFixture f;
        f.editor->setSuppressPreferencePersistence(suppressed);
        drag(f.section->opacityRow(), {0.5});
        EXPECT_NEAR(f.now().contentShadowOpacity, 0.5, 1e-9);
        const auto stored = f.store->record(PreferenceKey::background);
        ASSERT_TRUE(stored);
        EXPECT_EQ(std::abs(fromJson<BackgroundSettings>(*stored).contentShadowOpacity - 0.5) < 1e-9, !suppressed);
    }
}

}  // namespace
}  // namespace zelvo
