// The cursor panel as a person uses it, offscreen over an editor with known values: what shows and
// hides, what each control writes, its undo steps, usage events and stored preferences, the cursor
// set made custom at its first edit, the custom picture taken from a file, and the selected click
// zoom's start and length.

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <fstream>
#include <functional>
#include <regex>

#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/MenuPicker.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/inspectors/CursorPanel.h"
#include "editor/inspectors/CursorSetViews.h"
#include "editor/inspectors/InspectorPanels.h"
#include "editor/inspectors/SelectedZoomEditor.h"
#include "editor/kit/testing/PanelFixture.h"
#include "editor/panels/tests/PanelInput.h"
#include "editor/panels/tests/SliderDrag.h"
#include "platform/image/ImageDecoder.h"
#include "state/EditorPreferences.h"

namespace zelvo {
namespace {

using controls::PanelToggleRow;
using controls::SliderOptions;
using controls::ValueSlider;
using testing::settle;
using Slot = CursorVariantSlot;
using Kind = CursorVariantKind;

struct CursorFixture : testing::PanelFixture {
    PanelRegistry registry;
    CursorPanel* panel = nullptr;

    CursorFixture() {
        registerInspectorPanels(registry);
        panel = qobject_cast<CursorPanel*>(mount(*registry.panel(RightPanelMode::cursor)));
        settle();
    }
    const CursorSettings& cursor() const { return editor->cursorSettings(); }
    void set(const std::function<void(CursorSettings&)>& change) {
        CursorSettings s = cursor();
        change(s);
        editor->setCursorSettings(s);
        settle();
    }
    std::vector<testing::RecordingAnalyticsClient::Event> events(const std::string& name) const {
        return analyticsClient.named(name);
    }
    CursorSettings stored() { return preferences().loadPreferredCursor(); }
    void chooseKind(Kind kind) {
        const auto options = cursorKindOptions();
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i].kind == kind) emit panel->variantEditor()->kindPicker()->indexChosen(int(i));
        settle();
    }
    void chooseSet(const std::string& id) {
        const QStringList names = menuTitles(panel->setMenu());
        const CursorSet* set = nullptr;
        for (const CursorSet& s : CursorSet::builtInSets())
            if (s.id == id) set = &s;
        for (const CursorSet& s : cursor().customSets)
            if (s.id == id) set = &s;
        ASSERT_TRUE(set);
        emit panel->setMenu()->indexChosen(int(names.indexOf(QString::fromStdString(set->name))));
        settle();
    }
    static QStringList menuTitles(const controls::MenuPicker* menu) {
        QStringList titles;
        for (int i = 0; i < menu->count(); ++i) titles << menu->menu()->itemText(i);
        return titles;
    }
    std::filesystem::path picture(const std::string& name, int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(QColor(200, 40, 40));
        const std::filesystem::path file = resources / name;
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
        return file;
    }
    // The picture chosen in the open editor, read on the worker, written back on the main thread.
    void choosePicture(const std::filesystem::path& file) {
        media.queueAnswer(file);
        testing::click(panel->variantEditor()->chooseImageButton());
        QTRY_VERIFY(panel->variantEditor()->chooseImageButton()->isEnabled());
        settle();
    }
};

TEST(CursorPanel, ShowsNothingWhileTheCursorIsHiddenEvenWithAZoomSelected) {
    CursorFixture f;
    ASSERT_TRUE(f.panel);
    f.editor->setSelectedZoomEventID(f.editor->timeline().cursorEvents()[30].id);
    f.set([](CursorSettings& s) { s.isVisible = false; });
    EXPECT_FALSE(f.panel->content()->isVisibleTo(f.panel));

    f.set([](CursorSettings& s) { s.isVisible = true; });
    EXPECT_TRUE(f.panel->content()->isVisibleTo(f.panel));
    EXPECT_TRUE(f.panel->selectedZoomBlock()->isVisibleTo(f.panel));
    EXPECT_EQ(f.panel->scaleRow()->readoutText(), QStringLiteral("150%"));  // the known project's 1.5
}

TEST(CursorPanel, TheSetMenuListsTheBuiltInSetsThenTheCustomOnes) {
    CursorFixture f;
    QStringList expected;
    for (const CursorSet& set : CursorSet::builtInSets()) expected << QString::fromStdString(set.name);
    EXPECT_EQ(CursorFixture::menuTitles(f.panel->setMenu()), expected);
    EXPECT_EQ(expected.front(), QStringLiteral("Classic Black"));
    EXPECT_EQ(expected.back(), QStringLiteral("Ring"));

    CursorSet mine = CursorSet::builtInSets()[2];
    mine.id = "custom-0000000A";
    mine.name = "Mine";
    mine.isBuiltIn = false;
    f.set([&](CursorSettings& s) { s.customSets = {mine}; s.selectedSetID = "nowhere"; });
    EXPECT_EQ(CursorFixture::menuTitles(f.panel->setMenu()), expected + QStringList{QStringLiteral("Mine")});
    // An id of no set marks no entry; the views show the fallback set.
    EXPECT_EQ(f.panel->setMenu()->currentIndex(), -1);
    EXPECT_EQ(f.panel->variantBox(Slot::pointer)->symbol(), QStringLiteral("cursorarrow"));
}

TEST(CursorPanel, ChoosingASetWritesItClosesTheEditorAndSaysWhichSet) {
    CursorFixture f;
    testing::click(f.panel->variantBox(Slot::iBeam));
    ASSERT_EQ(f.panel->editingVariantSlot(), Slot::iBeam);
    const std::size_t depth = f.editor->undoDepth();

    f.chooseSet("ring");
    EXPECT_EQ(f.cursor().selectedSetID, "ring");
    EXPECT_FALSE(f.panel->editingVariantSlot());
    EXPECT_FALSE(f.panel->variantEditor()->isVisibleTo(f.panel));
    EXPECT_EQ(f.editor->undoDepth(), depth + 1);
    ASSERT_EQ(f.events("Cursor Set Selected").size(), 1u);
    EXPECT_EQ(f.events("Cursor Set Selected")[0].properties.at("set"), AnalyticsValue(std::string("ring")));
    EXPECT_EQ(f.panel->variantBox(Slot::pointer)->symbol(), QStringLiteral("circle.circle"));
    EXPECT_EQ(f.stored().selectedSetID, "ring");

    // The next tap opens the editor for the newly active set.
    testing::click(f.panel->variantBox(Slot::pointer));
    EXPECT_EQ(f.panel->variantEditor()->title()->text(), QStringLiteral("Edit Pointer"));
    EXPECT_EQ(f.panel->variantEditor()->symbolField()->text(), QStringLiteral("circle.circle"));
}

TEST(CursorPanel, BoxesOpenSwitchAndCloseTheVariantEditor) {
    CursorFixture f;
    struct Tap {
        Slot tapped;
        std::optional<Slot> open;
        const char* title;
    };
    const Tap taps[] = {{Slot::pointer, Slot::pointer, "Edit Pointer"},
                        {Slot::handHover, Slot::handHover, "Edit Hand"},
                        {Slot::handClick, Slot::handClick, "Edit Grab"},
                        {Slot::handClick, std::nullopt, nullptr},
                        {Slot::iBeam, Slot::iBeam, "Edit Text"}};
    for (const Tap& tap : taps) {
        testing::click(f.panel->variantBox(tap.tapped));
        EXPECT_EQ(f.panel->editingVariantSlot(), tap.open);
        EXPECT_EQ(f.panel->variantEditor()->isVisibleTo(f.panel), tap.open.has_value());
        for (Slot slot : kCursorVariantSlots) EXPECT_EQ(f.panel->variantBox(slot)->isEditing(), tap.open == slot);
        if (tap.title) {
            EXPECT_EQ(f.panel->variantEditor()->title()->text(), QString::fromUtf8(tap.title));
        }
    }
    // Opening and closing the editor changes nothing in the project.
    EXPECT_EQ(f.cursor().customSets.size(), 0u);
}

TEST(CursorPanel, TheReadoutsPrintEachRowsFormat) {
    CursorFixture f;
    f.set([](CursorSettings& s) {
        s.cameraCursorEnabled = true;
        s.clickZoomEnabled = true;
        s.clickZoomShrinkCamera = true;
    });
    struct Case {
        ValueSlider* row;
        double CursorSettings::*field;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {f.panel->cameraSizeRow(), &CursorSettings::cameraCursorSize, 0.5, "50%"},
        {f.panel->cameraSizeRow(), &CursorSettings::cameraCursorSize, 4.0, "400%"},
        {f.panel->cameraDistanceRow(), &CursorSettings::cameraCursorDistance, 1.4, "1.4"},
        {f.panel->zoomScaleRow(), &CursorSettings::clickZoomScale, 1.7, "1.7×"},
        {f.panel->zoomDurationRow(), &CursorSettings::clickZoomDuration, 3.0, "3.0s"},
        {f.panel->shrinkScaleRow(), &CursorSettings::clickZoomCameraShrinkScale, 0.1, "10%"},
        {f.panel->shrinkScaleRow(), &CursorSettings::clickZoomCameraShrinkScale, 0.9, "90%"},
        {f.panel->scaleRow(), &CursorSettings::scale, 1.2, "120%"},
    };
    for (const Case& c : cases) {
        f.set([&](CursorSettings& s) { s.*c.field = c.value; });
        EXPECT_EQ(c.row->readoutText(), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(CursorPanel, EachSwitchWritesItsFieldAsOneUndoStep) {
    CursorFixture f;
    struct Case {
        PanelToggleRow* row;
        bool CursorSettings::*field;
    };
    const Case cases[] = {
        {f.panel->touchCursorRow(), &CursorSettings::touchCursorMode},
        {f.panel->cameraCursorRow(), &CursorSettings::cameraCursorEnabled},
        {f.panel->pointerOnlyRow(), &CursorSettings::alwaysUsePointerCursor},
        {f.panel->hideStillRow(), &CursorSettings::hideIfNotMoving},
        {f.panel->loopRow(), &CursorSettings::loopCursorPosition},
        {f.panel->zoomOnClickRow(), &CursorSettings::clickZoomEnabled},
        {f.panel->shrinkCameraRow(), &CursorSettings::clickZoomShrinkCamera},
    };
    for (const Case& c : cases) {
        if (!c.row->isVisibleTo(f.panel)) f.set([](CursorSettings& s) { s.clickZoomEnabled = true; });
        const bool before = f.cursor().*c.field;
        const CursorSettings was = f.cursor();
        const std::size_t depth = f.editor->undoDepth();
        testing::click(c.row->toggle());
        EXPECT_EQ(f.cursor().*c.field, !before) << c.row->label()->text().toStdString();
        EXPECT_EQ(f.stored().*c.field, !before);
        EXPECT_EQ(f.editor->undoDepth(), depth + 1);
        f.editor->undo();
        settle();
        EXPECT_EQ(f.cursor(), was);
        EXPECT_EQ(c.row->toggle()->isChecked(), before);
    }
    // Only the touch cursor tells of its flips.
    ASSERT_EQ(f.events("Touch Cursor Mode Toggled").size(), 1u);
    EXPECT_EQ(f.events("Touch Cursor Mode Toggled")[0].properties.at("enabled"), AnalyticsValue(true));
}

TEST(CursorPanel, SwitchesOffHideTheirRowsAndKeepTheirValues) {
    CursorFixture f;
    f.set([](CursorSettings& s) {
        s.cameraCursorEnabled = true;
        s.cameraCursorSize = 3.0;
        s.clickZoomEnabled = true;
        s.clickZoomShrinkCamera = true;
        s.clickZoomCameraShrinkScale = 0.3;
    });
    EXPECT_TRUE(f.panel->cameraSizeRow()->isVisibleTo(f.panel));
    EXPECT_TRUE(f.panel->shrinkScaleRow()->isVisibleTo(f.panel));

    testing::click(f.panel->cameraCursorRow()->toggle());
    testing::click(f.panel->zoomOnClickRow()->toggle());
    EXPECT_FALSE(f.panel->cameraSizeRow()->isVisibleTo(f.panel));
    EXPECT_FALSE(f.panel->hideOnExitRow()->isVisibleTo(f.panel));
    // Zoom off hides the camera size under it, whatever the shrink switch holds.
    EXPECT_FALSE(f.panel->zoomScaleRow()->isVisibleTo(f.panel));
    EXPECT_FALSE(f.panel->shrinkScaleRow()->isVisibleTo(f.panel));

    testing::click(f.panel->zoomOnClickRow()->toggle());
    EXPECT_TRUE(f.panel->shrinkScaleRow()->isVisibleTo(f.panel));
    EXPECT_EQ(f.panel->shrinkScaleRow()->readoutText(), QStringLiteral("30%"));
    testing::click(f.panel->shrinkCameraRow()->toggle());
    EXPECT_FALSE(f.panel->shrinkScaleRow()->isVisibleTo(f.panel));
    EXPECT_EQ(f.cursor().cameraCursorSize, 3.0);
    EXPECT_EQ(f.cursor().clickZoomCameraShrinkScale, 0.3);
}

TEST(CursorPanel, ASliderDragIsOneUndoStepAndStoresAsItGoes) {
    CursorFixture f;
    const CursorSettings before = f.cursor();
    const std::size_t depth = f.editor->undoDepth();
    ValueSlider* size = f.panel->scaleRow();
    size->slider()->setSliderDown(true);
    size->slider()->setValue(SliderOptions::kResolution / 5);  // 1.0
    EXPECT_NEAR(f.stored().scale, 1.0, 1e-9);
    size->slider()->setValue(SliderOptions::kResolution * 3 / 5);  // 2.0
    EXPECT_NEAR(f.stored().scale, 2.0, 1e-9);
    EXPECT_TRUE(f.editor->isDraggingControl());
    size->slider()->setSliderDown(false);
    settle();
    EXPECT_NEAR(f.cursor().scale, 2.0, 1e-9);
    EXPECT_EQ(size->readoutText(), QStringLiteral("200%"));
    EXPECT_EQ(f.editor->undoDepth(), depth + 1);
    f.editor->undo();
    settle();
    EXPECT_EQ(f.cursor(), before);
    EXPECT_EQ(size->readoutText(), QStringLiteral("150%"));
}

TEST(CursorPanel, ResetPutsTheSizeBackAndStoresItAlsoWhenItIsThereAlready) {
    CursorFixture f;
    testing::click(f.panel->scaleRow()->resetButton());
    EXPECT_EQ(f.cursor().scale, 1.2);
    EXPECT_EQ(f.stored().scale, 1.2);

    // The stored record differs from the project's; a reset at 1.2 stores the project's again.
    CursorSettings other = f.cursor();
    other.clickSound = "Pop";
    f.preferences().persistCursor(other);
    ASSERT_EQ(f.stored().clickSound, "Pop");
    const std::size_t depth = f.editor->undoDepth();
    testing::click(f.panel->scaleRow()->resetButton());
    EXPECT_EQ(f.stored().clickSound, f.cursor().clickSound);
    EXPECT_EQ(f.editor->undoDepth(), depth);  // nothing to undo
}

TEST(CursorPanel, WithPersistenceSuppressedChangesStayInTheProject) {
    CursorFixture f;
    const double storedScale = f.stored().scale;
    f.editor->setSuppressPreferencePersistence(true);
    testing::drag(f.panel->scaleRow(), {0.4, 1.0});
    testing::click(f.panel->loopRow()->toggle());
    settle();
    EXPECT_EQ(f.cursor().scale, 3.0);
    EXPECT_TRUE(f.cursor().loopCursorPosition);
    EXPECT_EQ(f.stored().scale, storedScale);
    EXPECT_FALSE(f.stored().loopCursorPosition);
}

TEST(CursorPanel, ClickMenusWriteTheirTextAndKeepAnUnknownOneUntilChosen) {
    CursorFixture f;
    struct Case {
        controls::MenuPicker* menu;
        std::string CursorSettings::*field;
        QStringList titles;
        int chosen;
        std::string text;
    };
    const Case cases[] = {
        {f.panel->clickEffectMenu(), &CursorSettings::clickEffect,
         {"None", "Spotlight", "Ripple", "Arrow Flash"}, 2, "Ripple"},
        {f.panel->clickSoundMenu(), &CursorSettings::clickSound,
         {"None", "Click", "Clack", "Pop", "Soft Click"}, 4, "Soft Click"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CursorFixture::menuTitles(c.menu), c.titles);
        f.set([&](CursorSettings& s) { s.*c.field = "Fanfare"; });
        EXPECT_EQ(c.menu->currentIndex(), -1);
        EXPECT_EQ(f.cursor().*c.field, "Fanfare");
        emit c.menu->indexChosen(c.chosen);
        settle();
        EXPECT_EQ(f.cursor().*c.field, c.text);
        EXPECT_EQ(c.menu->currentIndex(), c.chosen);
    }
}

// ---- the cursor set made custom at its first edit -----------------------------------------------

TEST(CursorPanel, TheFirstEditOfABuiltInSetMakesACustomCopyOnce) {
    CursorFixture f;
    ASSERT_EQ(f.cursor().activeSet().id, "macClassic");
    testing::click(f.panel->variantBox(Slot::pointer));
    const std::size_t depth = f.editor->undoDepth();

    f.chooseKind(Kind::sfSymbol);
    ASSERT_EQ(f.cursor().customSets.size(), 1u);
    const CursorSet& clone = f.cursor().customSets[0];
    EXPECT_TRUE(std::regex_match(clone.id, std::regex("custom-[0-9A-F]{8}"))) << clone.id;
    EXPECT_EQ(clone.name, "Classic Black (Custom)");
    EXPECT_FALSE(clone.isBuiltIn);
    EXPECT_EQ(f.cursor().selectedSetID, clone.id);
    EXPECT_EQ(clone.pointer.kind, Kind::sfSymbol);
    EXPECT_EQ(clone.pointer.sfSymbolName, "cursorarrow");
    EXPECT_EQ(clone.iBeam, CursorSet::macClassic().iBeam);
    EXPECT_EQ(CursorSet::macClassic().pointer.kind, Kind::vectorArrow);
    EXPECT_EQ(f.editor->undoDepth(), depth + 1);  // the copy and the edit are one step
    ASSERT_EQ(f.events("Cursor Set Customized").size(), 1u);
    EXPECT_EQ(f.events("Cursor Set Customized")[0].properties.at("base"), AnalyticsValue(std::string("macClassic")));
    EXPECT_EQ(f.panel->setMenu()->currentTitle(), QStringLiteral("Classic Black (Custom)"));
    EXPECT_TRUE(f.panel->variantEditor()->symbolRow()->isVisibleTo(f.panel));

    // The next edit changes the copy alone.
    QLineEdit* name = f.panel->variantEditor()->symbolField();
    name->setText(QStringLiteral("star.fill"));
    emit name->editingFinished();
    settle();
    EXPECT_EQ(f.cursor().customSets.size(), 1u);
    EXPECT_EQ(f.cursor().customSets[0].pointer.sfSymbolName, "star.fill");
    EXPECT_EQ(f.events("Cursor Set Customized").size(), 1u);
    EXPECT_EQ(f.panel->variantBox(Slot::pointer)->symbol(), QStringLiteral("star.fill"));

    // Cleared, the variant has no name and its box asks.
    name->clear();
    emit name->editingFinished();
    settle();
    EXPECT_FALSE(f.cursor().customSets[0].pointer.sfSymbolName);
    EXPECT_EQ(f.panel->variantBox(Slot::pointer)->symbol(), QStringLiteral("questionmark"));

    // Undo takes the edits back one by one, the copy with the first.
    f.editor->undo();
    f.editor->undo();
    f.editor->undo();
    settle();
    EXPECT_TRUE(f.cursor().customSets.empty());
    EXPECT_EQ(f.cursor().selectedSetID, "macClassic");
}

TEST(CursorPanel, AnIdOfNoSetCopiesTheFallbackAtTheFirstEdit) {
    CursorFixture f;
    f.set([](CursorSettings& s) { s.selectedSetID = "gone"; });
    testing::click(f.panel->variantBox(Slot::handClick));
    f.panel->variantEditor()->fillWell()->choose({0.2, 0.4, 0.6, 0.5});
    settle();
    ASSERT_EQ(f.cursor().customSets.size(), 1u);
    EXPECT_EQ(f.cursor().customSets[0].name, "Classic Black (Custom)");
    EXPECT_EQ(f.cursor().customSets[0].handClick.fillColor, (CodableColor{0.2, 0.4, 0.6, 0.5}));  // alpha kept
    EXPECT_EQ(f.events("Cursor Set Customized")[0].properties.at("base"), AnalyticsValue(std::string("macClassic")));
}

TEST(CursorPanel, TheColourRowSaysMixedAndColoursAllFour) {
    CursorFixture f;
    EXPECT_EQ(f.panel->colorRow()->fillLabel()->text(), QStringLiteral("Fill"));
    testing::click(f.panel->variantBox(Slot::iBeam));
    f.panel->variantEditor()->fillWell()->choose({1, 0, 0, 1});
    settle();
    EXPECT_EQ(f.panel->colorRow()->fillLabel()->text(), QStringLiteral("Fill (mixed)"));
    EXPECT_EQ(f.panel->colorRow()->strokeLabel()->text(), QStringLiteral("Stroke"));
    EXPECT_EQ(f.panel->colorRow()->fillWell()->color(), CursorSet::macClassic().pointer.fillColor);

    // The pointer's own colour still reaches the other three.
    const std::size_t depth = f.editor->undoDepth();
    f.panel->colorRow()->fillWell()->choose(CursorSet::macClassic().pointer.fillColor);
    settle();
    const CursorSet& set = f.cursor().customSets.at(0);
    for (Slot slot : kCursorVariantSlots) EXPECT_EQ(variantOf(set, slot).fillColor, CursorSet::macClassic().pointer.fillColor);
    EXPECT_EQ(f.panel->colorRow()->fillLabel()->text(), QStringLiteral("Fill"));
    EXPECT_EQ(f.editor->undoDepth(), depth + 1);
    EXPECT_EQ(f.cursor().customSets.size(), 1u);
}

TEST(CursorPanel, ABoxShowsItsKindsSymbolAndOnlyNamesTheTableHolds) {
    CursorFixture f;
    struct Case {
        Kind kind;
        std::optional<std::string> name;
        double alpha;
        const char* symbol;
        double tintAlpha;
    };
    const Case cases[] = {
        {Kind::vectorArrow, std::nullopt, 1, "cursorarrow", 1},
        {Kind::vectorIBeam, std::nullopt, 1, "character.cursor.ibeam", 1},
        {Kind::vectorHand, std::nullopt, 1, "hand.point.up.fill", 1},
        {Kind::vectorGrab, std::nullopt, 0.1, "hand.raised.fill", 0.06},
        {Kind::custom, std::nullopt, 0.5, "photo", 0.5},
        {Kind::sfSymbol, "viewfinder", 1, "viewfinder", 1},
        {Kind::sfSymbol, std::nullopt, 1, "questionmark", 1},
        // Names from a project file that no table holds, or that could name a path.
        {Kind::sfSymbol, "../../icons/evil", 1, "questionmark", 1},
        {Kind::sfSymbol, "no.such.symbol.here", 1, "questionmark", 1},
    };
    for (const Case& c : cases) {
        CursorVariant v;
        v.kind = c.kind;
        v.sfSymbolName = c.name;
        v.fillColor = {1, 0, 0, c.alpha};
        CursorVariantBox box(Slot::pointer);
        box.showVariant(v, false);
        EXPECT_EQ(box.symbol(), QString::fromUtf8(c.symbol));
        EXPECT_NEAR(box.tint().alphaF(), c.tintAlpha, 0.01) << c.symbol;
    }
}

TEST(CursorPanel, AChosenPictureIsStoredShrunkAndABadFileIsRefusedInWords) {
    CursorFixture f;
    testing::click(f.panel->variantBox(Slot::handHover));
    f.chooseKind(Kind::custom);
    EXPECT_TRUE(f.panel->variantEditor()->imageRow()->isVisibleTo(f.panel));
    ASSERT_EQ(f.media.questions().size(), 0u);

    f.choosePicture(f.picture("big.png", 1200, 600));
    ASSERT_EQ(f.media.questions().size(), 1u);
    EXPECT_EQ(f.media.questions()[0].kind, kit::MediaKind::cursorImage);
    const auto& bytes = f.cursor().customSets.at(0).handHover.customImageData;
    ASSERT_TRUE(bytes);
    const Image stored = decodeImage(bytes->bytes());
    EXPECT_EQ(stored.extent().width(), 256);
    EXPECT_EQ(stored.extent().height(), 128);
    QTRY_VERIFY(f.panel->variantEditor()->thumbnail()->isVisible());

    struct Bad {
        std::string name;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Bad bad[] = {
        {"notes.png", [](const std::filesystem::path& p) { std::ofstream(p) << "no picture at all"; }},
        {"huge.png",
         [](const std::filesystem::path& p) {
             std::ofstream(p) << "x";
             std::filesystem::resize_file(p, kCursorImageMaxFileBytes + 1);
         }},
    };
    for (const Bad& b : bad) {
        const std::filesystem::path file = f.resources / b.name;
        b.make(file);
        const CursorSettings before = f.cursor();
        f.choosePicture(file);
        EXPECT_EQ(f.cursor(), before) << b.name;
        EXPECT_TRUE(f.panel->variantEditor()->message()->isVisibleTo(f.panel)) << b.name;
        EXPECT_FALSE(f.panel->variantEditor()->message()->text().isEmpty());
        std::filesystem::remove(file);
    }
    // A cancelled choice changes nothing either.
    const CursorSettings before = f.cursor();
    testing::click(f.panel->variantEditor()->chooseImageButton());
    settle();
    EXPECT_EQ(f.cursor(), before);
}

TEST(CursorPanel, PicturesAreStoredOnceApartFromTheSettingsEachTickStores) {
    CursorFixture f;
    testing::click(f.panel->variantBox(Slot::pointer));
    f.chooseKind(Kind::custom);
    f.choosePicture(f.picture("cursor.png", 64, 64));
    const ImageBytes picture = *f.cursor().customSets.at(0).pointer.customImageData;

    // The cursor record carries no picture; the pictures' own key carries it.
    const auto record = f.store->record(PreferenceKey::cursor);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->at("customSets").at(0).at("pointer").contains("customImageData"));
    const auto pictures = f.store->record(PreferenceKey::cursorPictures);
    ASSERT_TRUE(pictures);
    ASSERT_EQ(pictures->size(), 1u);

    // Slider ticks leave the pictures' key alone.
    f.store->remove(PreferenceKey::cursorPictures);
    testing::drag(f.panel->scaleRow(), {0.1, 0.2, 0.3});
    settle();
    EXPECT_FALSE(f.store->record(PreferenceKey::cursorPictures));

    // Nor does an edit of the picture's variant that keeps the picture.
    f.panel->variantEditor()->fillWell()->choose({0, 1, 0, 1});
    settle();
    EXPECT_FALSE(f.store->record(PreferenceKey::cursorPictures));

    // The next run's preferences write the pictures anew and read the settings back with them.
    f.preferences().persistCursor(f.cursor());
    f.store->flush();
    const CursorSettings loaded = f.preferences().loadPreferredCursor();
    ASSERT_EQ(loaded.customSets.size(), 1u);
    EXPECT_EQ(loaded.customSets[0].pointer.customImageData, picture);
    EXPECT_EQ(loaded.customSets[0].pointer.fillColor, (CodableColor{0, 1, 0, 1}));
    EXPECT_EQ(loaded, f.cursor());

    // A picture of megabytes, as an older project may hold, stays in the project.
    f.set([](CursorSettings& s) { s.customSets[0].iBeam.customImageData = ImageBytes(Data(2u << 20, 7)); });
    const auto kept = f.store->record(PreferenceKey::cursorPictures);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 1u);
    EXPECT_LT(f.store->record(PreferenceKey::cursor)->dump().size(), 64u << 10);
}

// ---- the selected click zoom --------------------------------------------------------------------

struct ZoomFixture : CursorFixture {
    Uuid select(std::vector<CursorEvent> events, std::size_t index, double duration, double defaultLength) {
        editor->timeline().setDuration(duration);
        editor->timeline().setCursorEvents(events);
        set([&](CursorSettings& s) { s.clickZoomDuration = defaultLength; });
        editor->setSelectedZoomEventID(events[index].id);
        settle();
        return events[index].id;
    }
    static CursorEvent click(double t, std::optional<double> length = {}) {
        CursorEvent e = testing::cursorEvent(t, CursorEvent::EventType::Kind::leftClick);
        e.id = Uuid::random();
        e.zoomDurationOverride = length;
        return e;
    }
    SelectedZoomEditor* zoom() const { return panel->selectedZoomEditor(); }
};

TEST(SelectedZoomEditor, ShowsTheSelectedZoomsStartLengthAndRange) {
    struct Case {
        double start;
        std::optional<double> own;
        double duration;
        double defaultLength;
        const char* startText;
        const char* lengthText;
        double rangeEnd;
        bool reset;
    };
    const Case cases[] = {
        {3.0, std::nullopt, 10, 1.5, "3.0s", "1.5s", 10, false},
        {9.0, 4.0, 10, 3.0, "9.0s", "4.0s", 13, true},
        {0.0, 0.02, 0.05, 0.01, "0.0s", "0.0s", 0.1, true},
    };
    for (const Case& c : cases) {
        ZoomFixture f;
        f.select({ZoomFixture::click(c.start, c.own)}, 0, c.duration, c.defaultLength);
        ASSERT_TRUE(f.panel->selectedZoomBlock()->isVisibleTo(f.panel));
        EXPECT_EQ(f.zoom()->startRow()->readoutText(), QString::fromUtf8(c.startText));
        EXPECT_EQ(f.zoom()->lengthRow()->readoutText(), QString::fromUtf8(c.lengthText));
        EXPECT_EQ(f.zoom()->resetButton()->isVisibleTo(f.panel), c.reset);
        // The knob's right end stands for the range's end.
        testing::drag(f.zoom()->startRow(), {1.0});
        settle();
        EXPECT_NEAR(f.editor->timeline().cursorEvents()[0].timestamp, c.rangeEnd, 1e-9) << c.startText;
    }
}

TEST(SelectedZoomEditor, AStartDragIsOneStepKeepsTimeOrderAndHoldsItsRange) {
    ZoomFixture f;
    const Uuid id = f.select({ZoomFixture::click(2), ZoomFixture::click(5), ZoomFixture::click(8)}, 1, 10, 3);
    const std::vector<CursorEvent> before = f.editor->timeline().cursorEvents();
    const std::int64_t revision = f.editor->timeline().cursorEventsRevision();
    const std::size_t depth = f.editor->undoDepth();

    // Right to the end and on: the range held from the press (0 to 10) does not grow with the zoom's end.
    QSlider* slider = f.zoom()->startRow()->slider();
    slider->setSliderDown(true);
    for (double at : {0.9, 1.0, 0.5, 0.1}) slider->setValue(int(at * SliderOptions::kResolution));
    EXPECT_EQ(f.editor->timeline().cursorEventsRevision(), revision + 4);
    slider->setSliderDown(false);
    settle();

    const auto& events = f.editor->timeline().cursorEvents();
    EXPECT_NEAR(events[0].timestamp, 1.0, 1e-9);  // moved before the click at 2
    EXPECT_EQ(events[0].id, id);
    for (std::size_t i = 1; i < events.size(); ++i) EXPECT_LE(events[i - 1].timestamp, events[i].timestamp);
    EXPECT_EQ(f.editor->undoDepth(), depth + 1);
    const auto timing = f.events("Cursor Zoom Timing Edited");
    ASSERT_EQ(timing.size(), 1u);
    EXPECT_EQ(timing[0].properties.at("field"), AnalyticsValue(std::string("start")));
    EXPECT_EQ(timing[0].properties.at("value"), AnalyticsValue(1.0));
    EXPECT_EQ(f.zoom()->startRow()->readoutText(), QStringLiteral("1.0s"));

    f.editor->undo();
    settle();
    EXPECT_EQ(f.editor->timeline().cursorEvents(), before);
    EXPECT_EQ(f.zoom()->startRow()->readoutText(), QStringLiteral("5.0s"));
}

TEST(SelectedZoomEditor, ALengthAtItsLeftEndIsTheShortestAndResetGoesBackToTheDefault) {
    ZoomFixture f;
    f.select({ZoomFixture::click(3)}, 0, 10, 2.5);
    ASSERT_FALSE(f.zoom()->resetButton()->isVisibleTo(f.panel));
    testing::drag(f.zoom()->lengthRow(), {0.5, 0.0});
    settle();
    EXPECT_EQ(f.editor->timeline().cursorEvents()[0].zoomDurationOverride, kMinZoomDuration);
    EXPECT_EQ(f.zoom()->lengthRow()->readoutText(), QStringLiteral("0.2s"));
    const auto timing = f.events("Cursor Zoom Timing Edited");
    ASSERT_EQ(timing.size(), 1u);
    EXPECT_EQ(timing[0].properties.at("field"), AnalyticsValue(std::string("length")));
    EXPECT_EQ(timing[0].properties.at("value"), AnalyticsValue(kMinZoomDuration));
    ASSERT_TRUE(f.zoom()->resetButton()->isVisibleTo(f.panel));

    const std::size_t depth = f.editor->undoDepth();
    testing::click(f.zoom()->resetButton());
    EXPECT_FALSE(f.editor->timeline().cursorEvents()[0].zoomDurationOverride);
    EXPECT_EQ(f.editor->undoDepth(), depth + 1);
    ASSERT_EQ(f.events("Cursor Zoom Duration Reset").size(), 1u);
    EXPECT_EQ(f.events("Cursor Zoom Duration Reset")[0].properties.at("default"), AnalyticsValue(2.5));
    EXPECT_FALSE(f.zoom()->resetButton()->isVisibleTo(f.panel));
    EXPECT_EQ(f.zoom()->lengthRow()->readoutText(), QStringLiteral("2.5s"));
}

TEST(SelectedZoomEditor, AKeyStepIsAnEditOfItsOwnAndAGoneZoomHidesTheBlock) {
    ZoomFixture f;
    f.select({ZoomFixture::click(3), ZoomFixture::click(6)}, 0, 10, 3);
    const std::size_t depth = f.editor->undoDepth();
    QTest::keyClick(f.zoom()->lengthRow()->slider(), Qt::Key_Right);
    QTest::keyClick(f.zoom()->lengthRow()->slider(), Qt::Key_Right);
    settle();
    EXPECT_EQ(f.editor->undoDepth(), depth + 2);
    EXPECT_EQ(f.events("Cursor Zoom Timing Edited").size(), 2u);

    // The selected zoom's event is gone: no block, and the editors change nothing.
    f.editor->timeline().setCursorEvents(std::vector<CursorEvent>{f.editor->timeline().cursorEvents()[1]});
    settle();
    EXPECT_FALSE(f.panel->selectedZoomBlock()->isVisibleTo(f.panel));
}

}  // namespace
}  // namespace zelvo
