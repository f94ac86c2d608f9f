// The Animation group as a person uses it, offscreen over an editor with known animation settings:
// style presses, the sliders' drags and "Reset", each with its undo step.

#include <gtest/gtest.h>

#include <cmath>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include "editor/controls/DisclosureGroup.h"
#include "editor/controls/ValueSlider.h"
#include "editor/panels/tests/SliderDrag.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/AnimationSettingsSection.h"
#include "model/Coding.h"
#include "state/testing/StateFixture.h"

namespace zelvo {
namespace {

using Screen = AnimationSettings::ScreenAnimationStyle;
using Cursor = AnimationSettings::CursorAnimationStyle;

struct SectionFixture : testing::StateFixture {
    std::unique_ptr<EditorState> editor = StateFixture::editor();
    std::unique_ptr<AnimationSettingsSection> section;
    AnimationSettings start;

    explicit SectionFixture(AnimationSettings settings = {}) : start(settings) {
        start.cursorSmoothingLevel = 0.73;  // never shown here; must survive every change
        editor->setAnimationSettings(start);
        section = std::make_unique<AnimationSettingsSection>(*editor);
        section->resize(296, 400);
    }
    const AnimationSettings& now() const { return editor->animationSettings(); }
    // Settles the panel's refresh of the turn.
    void settle() { QCoreApplication::processEvents(); }
};

using testing::drag;

TEST(AnimationSettingsSection, EachStyleButtonSetsItsStyleInOneUndoStep) {
    struct Case {
        const char* name;
        bool screen;
        int index;
        Screen screenStyle;
        Cursor cursorStyle;
    };
    const Case cases[] = {
        {"Focused", true, 0, Screen::focused, Cursor::smooth},
        {"Smooth screen", true, 1, Screen::smooth, Cursor::smooth},
        {"Medium", false, 1, Screen::smooth, Cursor::medium},
        {"Rapid", false, 2, Screen::smooth, Cursor::rapid},
        {"None", false, 3, Screen::smooth, Cursor::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionFixture f;
        const auto& buttons = c.screen ? f.section->screenStyleButtons() : f.section->cursorStyleButtons();
        QAbstractButton* button = buttons[static_cast<std::size_t>(c.index)];
        QTest::mouseClick(button, Qt::LeftButton);
        f.settle();

        EXPECT_EQ(f.now().screenStyle, c.screenStyle);
        EXPECT_EQ(f.now().cursorStyle, c.cursorStyle);
        EXPECT_EQ(f.now().cursorSmoothingLevel, 0.73);
        EXPECT_TRUE(button->isChecked());
        for (QAbstractButton* other : buttons) {
            if (other != button) {
                EXPECT_FALSE(other->isChecked()) << other->text().toStdString();
            }
        }
        // Kept out of the history.
        EXPECT_EQ(f.editor->undoDepth(), 0u);
    }
}

TEST(AnimationSettingsSection, ButtonTitlesAndTheAdvancedGroupStartClosed) {
    SectionFixture f;
    QStringList screen, cursor;
    for (auto* b : f.section->screenStyleButtons()) screen << b->text();
    for (auto* b : f.section->cursorStyleButtons()) cursor << b->text();
    EXPECT_EQ(screen, (QStringList{"Focused", "Smooth"}));
    EXPECT_EQ(cursor, (QStringList{"Smooth", "Medium", "Rapid", "None"}));
    EXPECT_FALSE(f.section->advancedGroup()->isExpanded());
    EXPECT_EQ(f.section->advancedGroup()->title(), "Advanced motion blur");
}

TEST(AnimationSettingsSection, ResetPutsBackItsOwnValueAndTheReadoutFollows) {
    AnimationSettings stored;
    stored.motionBlur = 0.2;
    stored.motionBlurAngle = -45;
    stored.motionBlurSamples = 5;
    struct Case {
        const char* name;
        controls::ValueSlider* (AnimationSettingsSection::*row)() const;
        QString before;
        QString after;
        std::function<double(const AnimationSettings&)> field;
        double reset;
    };
    const Case cases[] = {
        {"blur is turned off, not set to the start value", &AnimationSettingsSection::motionBlurRow, "20%", "0%",
         [](const AnimationSettings& a) { return a.motionBlur; }, 0},
        {"angle", &AnimationSettingsSection::angleRow, "-45°", "0°",
         [](const AnimationSettings& a) { return a.motionBlurAngle; }, 0},
        {"samples", &AnimationSettingsSection::samplesRow, "5", "8",
         [](const AnimationSettings& a) { return double(a.motionBlurSamples); }, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionFixture f(stored);
        controls::ValueSlider* row = (f.section.get()->*c.row)();
        EXPECT_EQ(row->readoutText(), c.before);
        QTest::mouseClick(row->resetButton(), Qt::LeftButton);
        f.settle();
        EXPECT_EQ(c.field(f.now()), c.reset);
        EXPECT_EQ(row->readoutText(), c.after);
        EXPECT_EQ(f.now().cursorSmoothingLevel, 0.73);
        EXPECT_EQ(f.editor->undoDepth(), 0u);
    }
}

TEST(AnimationSettingsSection, ADragIsOneUndoStepAndSamplesAreStoredWhole) {
    struct Case {
        const char* name;
        controls::ValueSlider* (AnimationSettingsSection::*row)() const;
        std::vector<double> positions;
        std::function<double(const AnimationSettings&)> field;
        double expected;
        QString readout;
    };
    const Case cases[] = {
        {"blur", &AnimationSettingsSection::motionBlurRow, {0.1, 0.3, 0.55}, [](const AnimationSettings& a) { return a.motionBlur; },
         0.55, "55%"},
        {"angle to the left end", &AnimationSettingsSection::angleRow, {0.4, 0.0},
         [](const AnimationSettings& a) { return a.motionBlurAngle; }, -180, "-180°"},
        // 2 + 0.4215 × 14 = 7.9: the integer part is kept
        {"samples", &AnimationSettingsSection::samplesRow, {0.9, 0.4215},
         [](const AnimationSettings& a) { return double(a.motionBlurSamples); }, 7, "7"},
        {"samples at the right end", &AnimationSettingsSection::samplesRow, {1.0},
         [](const AnimationSettings& a) { return double(a.motionBlurSamples); }, 16, "16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionFixture f;
        controls::ValueSlider* row = (f.section.get()->*c.row)();
        drag(row, c.positions);
        f.settle();
        EXPECT_NEAR(c.field(f.now()), c.expected, 1e-9);
        EXPECT_EQ(row->readoutText(), c.readout);
        EXPECT_EQ(f.now().cursorSmoothingLevel, 0.73);
        EXPECT_EQ(f.editor->undoDepth(), 0u);
    }
}

TEST(AnimationSettingsSection, AStoredValueOutOfRangeIsShownAndLeftAlone) {
    SectionFixture f;
    AnimationSettings odd = f.now();
    odd.motionBlurAngle = 270;
    odd.motionBlurSamples = 40;
    odd.screenStyle = Screen::focused;
    f.editor->setAnimationSettings(odd);  // from elsewhere: a preset, an opened project
    f.settle();
    EXPECT_EQ(f.section->angleRow()->readoutText(), "270°");
    EXPECT_EQ(f.section->samplesRow()->readoutText(), "40");
    EXPECT_TRUE(f.section->screenStyleButtons()[0]->isChecked());
    EXPECT_FALSE(f.section->screenStyleButtons()[1]->isChecked());
    EXPECT_EQ(f.now(), odd);
    EXPECT_EQ(f.editor->undoDepth(), 0u);
}

TEST(AnimationSettingsSection, ChangesReachTheEditorButNotTheStoreWhilePersistenceIsSuppressed) {
    for (bool suppressed : {false, true}) {
        SCOPED_TRACE(suppressed ? "suppressed" : "stored");
        SectionFixture f;
        f.editor->setSuppressPreferencePersistence(suppressed);
        QTest::mouseClick(f.section->cursorStyleButtons()[2], Qt::LeftButton);
        EXPECT_EQ(f.now().cursorStyle, Cursor::rapid);
        const auto stored = f.store->record(PreferenceKey::animation);
        ASSERT_TRUE(stored);
        EXPECT_EQ(fromJson<AnimationSettings>(*stored).cursorStyle == Cursor::rapid, !suppressed);
    }
}

}  // namespace
}  // namespace zelvo
