// The brand column as a person uses it, offscreen over an application state with fakes: the
// "Logo", "Opener", "Closer" and "Fade to black" switches, the logo section with its sets and the
// closer section, with the undo steps and usage events each takes.

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include "editor/controls/ToggleSwitch.h"
#include "editor/controls/ValueSlider.h"
#include "editor/panels/BrandPanel.h"
#include "editor/panels/CloserSection.h"
#include "editor/panels/LogoPictureCache.h"
#include "editor/panels/LogoSection.h"
#include "editor/panels/LogoSetEdits.h"
#include "editor/panels/SettingsPanel.h"
#include "editor/panels/tests/BrandFixture.h"
#include "platform/image/LogoPictures.h"
#include "state/CloserClips.h"

#include <fstream>
#include <iterator>

namespace zelvo {
namespace {

using testing::BrandFixture;
using testing::pngOf;
using testing::settle;
using testing::waitUntil;

void click(QAbstractButton* button) {
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    settle();
}

void flip(controls::PanelToggleRow* row) { click(row->toggle()); }

QAction* item(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

LogoVariantSet variants(std::string name, std::optional<Data> dark, std::optional<Data> light,
                        std::optional<Data> color, bool bundled = false) {
    LogoVariantSet set;
    set.name = std::move(name);
    set.darkImageData = std::move(dark);
    set.lightImageData = std::move(light);
    set.colorImageData = std::move(color);
    set.isBundled = bundled;
    return set;
}

struct Panel {
    BrandFixture& f;
    BrandPanel panel;
    explicit Panel(BrandFixture& fixture)
        : f(fixture), panel(fixture.editor(), fixture.services, {}) {
        panel.setFixedWidth(296);
        panel.show();
        settle();
    }
};

// The resources the build installs, the product logo and the closing clip among them.
const std::filesystem::path kInstalled = ZELVO_RESOURCE_FOLDER;

void useInstalledResources(BrandFixture& f) {
    f.resources = kInstalled;
    f.makeApp();
}

Data installedLogo() {
    std::ifstream in(kInstalled / "Logo.png", std::ios::binary);
    return Data(std::istreambuf_iterator<char>(in), {});
}

const Data kDark = pngOf(40, 20, Qt::black);
const Data kLight = pngOf(40, 20, Qt::white);
const Data kColor = pngOf(40, 20, Qt::red);

TEST(BrandPanel, LogoOnStartsFromTheFirstSetOrTheProductLogo) {
    struct Case {
        const char* name;
        std::vector<LogoVariantSet> sets;
        bool productLogo;
        std::optional<Data> drawn;
        bool firstSetActive;
    };
    const Data product = installedLogo();
    ASSERT_FALSE(product.empty());
    const Case cases[] = {
        {"first set has only a dark picture", {variants("A", kDark, {}, {}), variants("B", kDark, kLight, kColor)},
         true, kDark, true},
        {"first set has all three", {variants("A", kDark, kLight, kColor)}, true, kLight, true},
        {"no sets", {}, true, product, false},
        {"no sets and no product logo", {}, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrandFixture f;
        if (c.productLogo) useInstalledResources(f);
        f.editor().setLogoSets(c.sets);
        Panel p(f);
        const std::size_t steps = f.editor().undoDepth();
        flip(p.panel.logoRow());

        const std::optional<LogoOverlay>& overlay = f.editor().logoOverlay();
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->imageData, c.drawn);
        EXPECT_EQ(overlay->activeSetID, c.firstSetActive ? std::optional(c.sets.front().id) : std::nullopt);
        EXPECT_EQ(overlay->preset, LogoPosition::topRight);
        EXPECT_DOUBLE_EQ(overlay->size, 0.08);
        EXPECT_DOUBLE_EQ(overlay->opacity, 1.0);
        EXPECT_TRUE(overlay->autoSwitch);
        EXPECT_TRUE(p.panel.logoSection());
        EXPECT_EQ(f.editor().undoDepth(), steps);  // the logo is kept out of the history
        EXPECT_TRUE(f.analyticsClient.events.empty());
    }
}

TEST(BrandPanel, LogoOffThenOnStartsAgainWithANewOverlay) {
    BrandFixture f;
    Panel p(f);
    flip(p.panel.logoRow());
    const Uuid first = f.editor().logoOverlay()->id;
    click(p.panel.logoSection()->positionButton(LogoPosition::bottomLeft));
    EXPECT_EQ(f.editor().logoOverlay()->preset, LogoPosition::bottomLeft);
    flip(p.panel.logoRow());
    EXPECT_FALSE(f.editor().logoOverlay());
    EXPECT_FALSE(f.store->contains(PreferenceKey::logoOverlay));
    flip(p.panel.logoRow());
    ASSERT_TRUE(f.editor().logoOverlay());
    EXPECT_NE(f.editor().logoOverlay()->id, first);
    EXPECT_EQ(f.editor().logoOverlay()->preset, LogoPosition::topRight);
}

TEST(BrandPanel, OpenerMovesThePlayheadToTheStartAndReportsTheSwitch) {
    struct Case {
        bool optedOut;
        std::size_t events;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 0}}) {
        SCOPED_TRACE(c.optedOut);
        BrandFixture f;
        f.analytics.setOptOut(c.optedOut);
        f.editor().setDocument(testing::knownDocument(f.resources / "media"));
        f.editor().playback().seek(12);
        Panel p(f);
        flip(p.panel.openerRow());
        EXPECT_TRUE(f.editor().thumbnailSettings().isEnabled);
        EXPECT_DOUBLE_EQ(f.editor().playhead(), 0);
        f.editor().playback().seek(7);
        flip(p.panel.openerRow());
        EXPECT_FALSE(f.editor().thumbnailSettings().isEnabled);
        EXPECT_DOUBLE_EQ(f.editor().playhead(), 7);  // off leaves it
        const auto events = f.analyticsClient.named("Thumbnail Toggled");
        ASSERT_EQ(events.size(), c.events);
        if (c.events == 2) {
            EXPECT_EQ(events[0].properties.at("enabled"), AnalyticsValue(true));
            EXPECT_EQ(events[1].properties.at("enabled"), AnalyticsValue(false));
        }
        EXPECT_FALSE(p.panel.openerSection());  // no editor given: nothing under the switch
    }
}

TEST(BrandPanel, OpenerShowsTheGivenEditorWhileOn) {
    BrandFixture f;
    int made = 0;
    BrandPanel panel(f.editor(), f.services, [&made](QWidget* parent) {
        ++made;
        return new QWidget(parent);
    });
    panel.show();
    settle();
    EXPECT_FALSE(panel.openerSection());
    click(panel.openerRow()->toggle());
    ASSERT_TRUE(panel.openerSection());
    EXPECT_TRUE(panel.openerSection()->isVisible());
    click(panel.openerRow()->toggle());
    EXPECT_FALSE(panel.openerSection());
    click(panel.openerRow()->toggle());
    EXPECT_EQ(made, 2);  // made afresh each time
}

TEST(BrandPanel, CloserOnTakesTheBundledClipOnlyWhenItHasNone) {
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> before;
        bool bundled;
        bool expectBundled;
    };
    const Case cases[] = {
        {"no clip", std::nullopt, true, true},
        {"a chosen clip", std::filesystem::path("/clips/Mine.mov"), true, false},
        {"no clip, none installed", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrandFixture f;
        if (c.bundled) useInstalledResources(f);
        f.editor().setCloserSettings(testing::closer(false, {}, c.before));
        Panel p(f);
        QSignalSpy assignments(&f.editor(), &EditorState::closerSettingsChanged);
        const std::size_t steps = f.editor().undoDepth();
        flip(p.panel.closerRow());
        EXPECT_TRUE(f.editor().closerSettings().isEnabled);
        if (c.expectBundled)
            EXPECT_EQ(f.editor().closerSettings().videoURL, f.resources / "Closer.mov");
        else
            EXPECT_EQ(f.editor().closerSettings().videoURL, c.before);
        EXPECT_EQ(assignments.count(), 1);  // one assignment per switch
        EXPECT_EQ(f.editor().undoDepth(), steps);
        ASSERT_TRUE(p.panel.closerSection());
        EXPECT_EQ(p.panel.closerSection()->fileName().isEmpty(), !f.editor().closerSettings().videoURL);
    }
}

TEST(BrandPanel, FadeToBlackSwitchesWhileTheCloserIsOffAndIsStored) {
    BrandFixture f;
    Panel p(f);
    EXPECT_TRUE(p.panel.fadeRow()->toggle()->isChecked());
    flip(p.panel.fadeRow());
    EXPECT_FALSE(f.editor().closerSettings().fadeToBlack);
    EXPECT_FALSE(f.editor().closerSettings().isEnabled);
    f.store->flush();
    EXPECT_FALSE(f.preferences().loadCloser().fadeToBlack);
}

TEST(BrandPanel, SwitchesStillRebuildTheOverlaysWhilePreferencesAreSuspended) {
    BrandFixture f;
    const auto media = f.resources / "media";
    useInstalledResources(f);
    f.editor().setDocument(testing::knownDocument(media));
    Panel p(f);
    f.store->flush();
    const std::string stored = f.storeText();
    f.editor().setSuppressPreferencePersistence(true);
    const auto overlayClips = [&] {
        for (const Track& track : f.editor().timeline().tracks())
            if (track.type == Track::TrackType::overlays) return track.clips.size();
        return std::size_t(0);
    };
    EXPECT_EQ(overlayClips(), 0u);
    flip(p.panel.closerRow());
    flip(p.panel.fadeRow());
    flip(p.panel.logoRow());
    EXPECT_TRUE(f.editor().closerSettings().isEnabled);
    EXPECT_TRUE(f.editor().logoOverlay());
    EXPECT_EQ(overlayClips(), 1u);  // the closer's clip
    f.store->flush();
    EXPECT_EQ(f.storeText(), stored);
}

TEST(BrandPanel, TheSettingsPanelShowsItUnderBrandAndHidingItKeepsTheBrandLook) {
    BrandFixture f;
    SettingsPanel settings(f.editor(), f.services, {});
    settings.show();
    settle();
    ASSERT_TRUE(settings.brandPanel());
    EXPECT_TRUE(settings.brandRow()->toggle()->isChecked());
    EXPECT_TRUE(settings.brandPanel()->isVisible());
    click(settings.brandPanel()->logoRow()->toggle());
    click(settings.brandRow()->toggle());
    EXPECT_FALSE(settings.brandPanel()->isVisible());
    EXPECT_TRUE(f.editor().logoOverlay());
}

// The logo section.

struct LogoPanel : Panel {
    LogoSection* section = nullptr;
    LogoPanel(BrandFixture& f, std::vector<LogoVariantSet> sets, std::function<void(LogoOverlay&)> change = {})
        : Panel((f.editor().setLogoSets(std::move(sets)), f)) {
        flip(panel.logoRow());
        if (change) {
            LogoOverlay overlay = *f.editor().logoOverlay();
            change(overlay);
            f.editor().setLogoOverlay(overlay);
            settle();
        }
        section = panel.logoSection();
    }
};

TEST(LogoSection, VariantTilesShowThePresentedSetAndMarkTheOneDrawn) {
    struct Case {
        const char* name;
        std::function<void(LogoOverlay&)> change;
        bool variantsShown;
        std::array<bool, 3> active;
    };
    const Case cases[] = {
        {"automatic choice: none marked", [](LogoOverlay& o) { o.activeSetID.reset(); }, true, {false, false, false}},
        {"chosen light", [](LogoOverlay& o) { o.autoSwitch = false; o.imageData = kLight; }, true, {false, true, false}},
        {"no picture: every empty variant marked",
         [](LogoOverlay& o) {
             o.autoSwitch = false;
             o.imageData.reset();
         },
         true, {false, false, true}},
        {"a removed set", [](LogoOverlay& o) { o.activeSetID = Uuid::random(); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrandFixture f;
        LogoPanel p(f, {variants("First", kDark, kLight, {}), variants("Second", kColor, kColor, kColor)}, c.change);
        EXPECT_EQ(p.section->variantBlock()->isVisible(), c.variantsShown);
        EXPECT_TRUE(p.section->pickerBlock()->isVisible());
        EXPECT_TRUE(p.section->placementBlock()->isVisible());
        if (!c.variantsShown) {
            EXPECT_EQ(p.section->pickerTitle(), "Select set");
            continue;
        }
        EXPECT_EQ(p.section->pickerTitle(), "First");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p.section->isVariantTileActive(i), c.active[std::size_t(i)]) << i;
    }
}

TEST(LogoSection, ClickingAVariantDrawsItAndTurnsTheAutomaticChoiceOff) {
    struct Case {
        int tile;
        bool changes;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.tile);
        BrandFixture f;
        LogoPanel p(f, {variants("First", kDark, kLight, {})});
        const std::optional<LogoOverlay> before = f.editor().logoOverlay();
        const std::size_t steps = f.editor().undoDepth();
        click(p.section->variantTile(c.tile));
        if (!c.changes) {
            EXPECT_EQ(f.editor().logoOverlay(), before);
            EXPECT_EQ(f.editor().undoDepth(), steps);
            continue;
        }
        EXPECT_EQ(f.editor().logoOverlay()->imageData, kLight);
        EXPECT_FALSE(f.editor().logoOverlay()->autoSwitch);
        EXPECT_TRUE(p.section->isVariantTileActive(1));
        EXPECT_FALSE(p.section->autoSwitch()->isChecked());
        EXPECT_EQ(f.editor().undoDepth(), steps);
        // On again: only the automatic choice changes, the picture stays.
        click(p.section->autoSwitch());
        EXPECT_TRUE(f.editor().logoOverlay()->autoSwitch);
        EXPECT_EQ(f.editor().logoOverlay()->imageData, kLight);
    }
}

TEST(LogoSection, SlidersKeepTheirRangeAndADragIsOneStep) {
    struct Case {
        const char* name;
        controls::ValueSlider* (LogoSection::*row)() const;
        double LogoOverlay::*field;
        double lower, upper;
        const char* lowText;
        const char* highText;
    };
    const Case cases[] = {
        {"size", &LogoSection::sizeRow, &LogoOverlay::size, 0.03, 0.2, "3%", "20%"},
        {"opacity", &LogoSection::opacityRow, &LogoOverlay::opacity, 0.0, 1.0, "0%", "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrandFixture f;
        LogoPanel p(f, {});
        controls::ValueSlider* row = (p.section->*c.row)();
        QSlider* slider = row->slider();
        const std::size_t steps = f.editor().undoDepth();
        slider->setSliderDown(true);
        slider->setValue(slider->minimum());
        EXPECT_DOUBLE_EQ((*f.editor().logoOverlay()).*c.field, c.lower);
        EXPECT_EQ(row->readoutText(), c.lowText);
        slider->setValue(slider->maximum() / 2);
        slider->setValue(slider->maximum());
        slider->setSliderDown(false);
        settle();
        EXPECT_DOUBLE_EQ((*f.editor().logoOverlay()).*c.field, c.upper);
        EXPECT_EQ(row->readoutText(), c.highText);
        EXPECT_EQ(f.editor().undoDepth(), steps);
    }
}

TEST(LogoSection, PositionButtonsSetTheCornerAndItsMarker) {
    struct Case {
        LogoPosition position;
        QPointF offset;
    };
    const Case cases[] = {{LogoPosition::topLeft, {-9, -5}},
                          {LogoPosition::topRight, {9, -5}},
                          {LogoPosition::bottomLeft, {-9, 5}},
                          {LogoPosition::bottomRight, {9, 5}}};
    BrandFixture f;
    LogoPanel p(f, {});
    for (const Case& c : cases) {
        EXPECT_EQ(logoMarkerOffset(c.position), c.offset);
        click(p.section->positionButton(c.position));
        EXPECT_EQ(f.editor().logoOverlay()->preset, c.position);
        EXPECT_TRUE(p.section->positionButton(c.position)->isChecked());
    }
    // Clicking the corner already chosen keeps it chosen.
    click(p.section->positionButton(LogoPosition::bottomRight));
    EXPECT_TRUE(p.section->positionButton(LogoPosition::bottomRight)->isChecked());
}

TEST(LogoSection, PickerSelectsAndDeletesSets) {
    struct Case {
        const char* name;
        std::vector<LogoVariantSet> sets;
        int act;  // index of the set acted on
        const char* action;
        std::optional<int> activeAfter;  // index in the list before the action
        std::function<std::optional<Data>(const std::vector<LogoVariantSet>&)> drawn;
        bool overlayRewritten;
    };
    const Case cases[] = {
        {"select a colour-only set", {variants("A", kDark, {}, {}), variants("B", {}, {}, kColor)}, 1, "Select", 1,
         [](auto&) { return kColor; }, true},
        {"select a set without pictures", {variants("A", kDark, {}, {}), variants("B", {}, {}, {})}, 1, "Select", 1,
         [](auto&) { return std::nullopt; }, true},
        {"delete the active set; the next has only colour",
         {variants("A", kDark, {}, {}), variants("B", {}, {}, kColor)}, 0, "Delete", 1,
         [](auto&) { return std::nullopt; }, true},
        {"delete a set that is not active", {variants("A", kDark, {}, {}), variants("B", kLight, {}, {})}, 1,
         "Delete", 0, [](auto&) { return kDark; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrandFixture f;
        LogoPanel p(f, c.sets);
        QSignalSpy overlayWrites(&f.editor(), &EditorState::logoOverlayChanged);
        const std::size_t steps = f.editor().undoDepth();
        QMenu* menu = p.section->setMenu();
        QAction* entry = item(menu, QString::fromStdString(c.sets[std::size_t(c.act)].name));
        ASSERT_TRUE(entry && entry->menu());
        QAction* action = item(entry->menu(), c.action);
        ASSERT_TRUE(action);
        action->trigger();
        settle();
        EXPECT_EQ(f.editor().logoOverlay()->activeSetID, c.sets[std::size_t(*c.activeAfter)].id);
        EXPECT_EQ(f.editor().logoOverlay()->imageData, c.drawn(c.sets));
        EXPECT_EQ(overlayWrites.count() > 0, c.overlayRewritten);
        EXPECT_EQ(f.editor().undoDepth(), steps);
        EXPECT_EQ(p.section->pickerTitle(), QString::fromStdString(c.sets[std::size_t(*c.activeAfter)].name));
    }
}

TEST(LogoSection, DeletingTheOnlySetLeavesALogoThatCanStillBeChanged) {
    struct Case {
        bool productLogo;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.productLogo);
        BrandFixture f;
        const Data product = installedLogo();
        if (c.productLogo) useInstalledResources(f);
        LogoPanel p(f, {variants("Only", kDark, kLight, {})});
        const std::size_t steps = f.editor().undoDepth();
        item(item(p.section->setMenu(), "Only")->menu(), "Delete")->trigger();
        settle();
        EXPECT_TRUE(f.editor().logoSets().empty());
        ASSERT_TRUE(f.editor().logoOverlay());
        EXPECT_FALSE(f.editor().logoOverlay()->activeSetID);
        // Never the deleted set's picture.
        EXPECT_EQ(f.editor().logoOverlay()->imageData, c.productLogo ? std::optional(product) : std::nullopt);
        // No set and no form: the picker is not offered; the logo's place, size and opacity are.
        EXPECT_FALSE(p.section->pickerBlock()->isVisible());
        EXPECT_TRUE(p.section->placementBlock()->isVisible());
        EXPECT_EQ(f.editor().undoDepth(), steps);
    }
}

TEST(LogoSection, NewSetCarriesThePlusSymbol) {
    BrandFixture f;
    LogoPanel p(f, {variants("Only", kDark, kLight, {})});
    QAction* added = item(p.section->setMenu(), "New Set...");
    ASSERT_TRUE(added);
    EXPECT_FALSE(added->icon().isNull());
    EXPECT_TRUE(p.section->pickerBlock()->isVisible());
}

TEST(LogoSection, BundledSetsCanOnlyBeSelected) {
    BrandFixture f;
    LogoPanel p(f, {variants("Ours", kDark, kLight, {}, true), variants("Mine", kDark, {}, {})});
    QMenu* menu = p.section->setMenu();
    QAction* ours = item(menu, "Ours");
    ASSERT_TRUE(ours);
    EXPECT_FALSE(ours->menu());
    ASSERT_TRUE(item(menu, "Mine")->menu());
    EXPECT_TRUE(item(item(menu, "Mine")->menu(), "Delete"));
    ours->trigger();
    EXPECT_EQ(f.editor().logoOverlay()->activeSetID, f.editor().logoSets()[0].id);
}

TEST(LogoSection, AddNeedsANameAndADarkOrLightPicture) {
    struct Case {
        const char* name;
        bool dark, light, color;
        bool enabled;
    };
    const Case cases[] = {{"", true, true, true, false},
                          {"Brand", false, false, true, false},
                          {"Brand", true, false, false, true},
                          {"Brand", false, true, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(canAddSet(c.name, c.dark ? std::optional(kDark) : std::nullopt,
                            c.light ? std::optional(kLight) : std::nullopt),
                  c.enabled)
            << c.name << c.dark << c.light << c.color;
    }
}

// Opens the form and fills the wells from files through the fake chooser.
void openForm(LogoSection* section) {
    section->setMenu();
    item(section->setMenu(), "New Set...")->trigger();
    settle();
}

void chooseIntoWell(BrandFixture& f, LogoSection* section, int well, const std::filesystem::path& file) {
    f.media.queueAnswer(file);
    click(section->uploadWell(well));  // the chooser answers on the next turn
    ASSERT_TRUE(waitUntil([&] { return !section->isReadingFile(); }));
    settle();
}

TEST(LogoSection, AddingASetAppendsItAndDrawsIt) {
    BrandFixture f;
    LogoPanel p(f, {variants("First", kDark, kLight, {})});
    openForm(p.section);
    EXPECT_TRUE(p.section->formBlock()->isVisible());
    EXPECT_FALSE(p.section->variantBlock()->isVisible());
    EXPECT_FALSE(p.section->placementBlock()->isVisible());
    testing::writeBytes(f.files / "dark.png", kDark);
    testing::writeBytes(f.files / "color.png", kColor);
    chooseIntoWell(f, p.section, 2, f.files / "color.png");
    QTest::keyClicks(p.section->setNameField(), "Brand");
    EXPECT_FALSE(p.section->addButton()->isEnabled());  // colour alone is not enough
    chooseIntoWell(f, p.section, 0, f.files / "dark.png");
    EXPECT_EQ(f.media.questions().back().kind, kit::MediaKind::logo);
    ASSERT_TRUE(p.section->addButton()->isEnabled());
    const std::size_t steps = f.editor().undoDepth();
    click(p.section->addButton());

    ASSERT_EQ(f.editor().logoSets().size(), 2u);
    const LogoVariantSet& added = f.editor().logoSets().back();
    EXPECT_EQ(added.name, "Brand");
    EXPECT_EQ(added.darkImageData, kDark);
    EXPECT_EQ(added.colorImageData, kColor);
    EXPECT_FALSE(added.lightImageData);
    EXPECT_EQ(f.editor().logoOverlay()->activeSetID, added.id);
    EXPECT_EQ(f.editor().logoOverlay()->imageData, kDark);
    EXPECT_EQ(f.editor().undoDepth(), steps);
    EXPECT_FALSE(p.section->isAddingSet());
    EXPECT_TRUE(p.section->variantBlock()->isVisible());
    EXPECT_TRUE(item(p.section->setMenu(), "First")->menu()->icon().isNull());
    EXPECT_FALSE(item(p.section->setMenu(), "Brand")->menu()->icon().isNull());  // the checkmark
}

TEST(LogoSection, CancelKeepsTheFormUntilNewSetEmptiesIt) {
    BrandFixture f;
    LogoPanel p(f, {variants("First", kDark, kLight, {})});
    openForm(p.section);
    testing::writeBytes(f.files / "light.png", kLight);
    chooseIntoWell(f, p.section, 1, f.files / "light.png");
    QTest::keyClicks(p.section->setNameField(), "Kept");
    click(p.section->cancelButton());
    EXPECT_FALSE(p.section->isAddingSet());
    EXPECT_EQ(f.editor().logoSets().size(), 1u);
    openForm(p.section);
    EXPECT_TRUE(p.section->setNameField()->text().isEmpty());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(p.section->newSetImage(i));
}

// A PNG that says it is `width` x `height` without holding the pixels.
Data pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    Data png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto be32 = [](Data& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
    };
    Data chunk{'I', 'H', 'D', 'R'};
    be32(chunk, width);
    be32(chunk, height);
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    std::uint32_t crc = 0xffffffffu;
    for (std::uint8_t byte : chunk) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    be32(png, 13);
    png.insert(png.end(), chunk.begin(), chunk.end());
    be32(png, crc ^ 0xffffffffu);
    return png;
}

TEST(LogoSection, ChosenLogoFilesAreHeldToTheLogoLimits) {
    BrandFixture f;
    const std::filesystem::path secret = f.files / "secret.png";
    testing::writeBytes(secret, pngOf(100, 100, Qt::red));
    const std::string svgHead = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )";
    struct Case {
        const char* file;
        std::function<void(const std::filesystem::path&)> make;
        QSize stored;  // empty: refused
        const char* problem;
        bool unchanged = false;
    };
    const Case cases[] = {
        {"huge.png", [](auto& p) { testing::writeBytes(p, pngHeaderOnly(40000, 40000)); }, {}, "too large"},
        {"heavy.png",
         [](auto& p) {
             testing::writeText(p, "x");
             std::filesystem::resize_file(p, kLogoMaxFileBytes + 1);
         },
         {}, "large"},
        {"notes.png", [](auto& p) { testing::writeText(p, "not a picture"); }, {}, "not an image"},
        {"big.png", [](auto& p) { testing::writeBytes(p, pngOf(2000, 1000)); }, {1024, 512}, ""},
        {"small.png", [](auto& p) { testing::writeBytes(p, pngOf(300, 100)); }, {300, 100}, "", true},
        {"LOGO.SVG",
         [&](auto& p) { testing::writeText(p, svgHead + R"(width="2048" height="1024"><rect width="2048" height="1024" fill="#0a0"/></svg>)"); },
         {1024, 512}, ""},
        {"small.svg",
         [&](auto& p) { testing::writeText(p, svgHead + R"(width="300" height="100"><rect width="300" height="100" fill="#0a0"/></svg>)"); },
         {300, 100}, ""},
        {"broken.svg", [](auto& p) { testing::writeText(p, "<svg"); }, {}, "SVG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        f.editor().setLogoOverlay(std::nullopt);  // each panel turns the logo on afresh
        settle();
        LogoPanel p(f, {});
        ASSERT_TRUE(p.section);
        openForm(p.section);
        const std::filesystem::path file = f.files / c.file;
        c.make(file);
        chooseIntoWell(f, p.section, 0, file);
        const std::optional<Data>& kept = p.section->newSetImage(0);
        if (c.stored.isEmpty()) {
            EXPECT_FALSE(kept);
            EXPECT_TRUE(p.section->problem().contains(QString::fromLatin1(c.problem), Qt::CaseInsensitive))
                << p.section->problem().toStdString();
            continue;
        }
        ASSERT_TRUE(kept);
        EXPECT_TRUE(p.section->problem().isEmpty());
        EXPECT_EQ(testing::imageOf(kept).size(), c.stored);
        if (c.unchanged) {
            std::ifstream in(file, std::ios::binary);
            EXPECT_EQ(*kept, Data(std::istreambuf_iterator<char>(in), {}));
        }
    }
}

TEST(LogoSection, AnSVGDrawsNothingFromFilesItRefersTo) {
    BrandFixture f;
    const std::filesystem::path secret = f.files / "secret.png";
    testing::writeBytes(secret, pngOf(100, 100, Qt::red));
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="100" height="100">)"
        R"(<rect x="0" y="0" width="10" height="10" fill="#00ff00"/>)"
        R"(<image x="0" y="0" width="100" height="100" xlink:href="file://)" + secret.string() + R"("/>)"
        R"(<image x="0" y="0" width="100" height="100" href=")" + secret.string() + R"("/></svg>)";
    const std::filesystem::path file = f.files / "refers.svg";
    testing::writeText(file, svg);
    LogoPanel p(f, {});
    openForm(p.section);
    chooseIntoWell(f, p.section, 1, file);
    const QImage drawn = testing::imageOf(p.section->newSetImage(1));
    ASSERT_EQ(drawn.size(), QSize(100, 100));
    EXPECT_EQ(drawn.pixelColor(5, 5), QColor(0, 255, 0));  // its own shapes are drawn
    EXPECT_EQ(drawn.pixelColor(50, 50).alpha(), 0);       // the referred picture is not
}

TEST(LogoSection, TilesDecodeOncePerPictureNotOnEveryRedraw) {
    BrandFixture f;
    LogoPictureCache& cache = LogoPictureCache::shared();
    const Data big = pngOf(1800, 1200, QColor(10, 120, 200));
    const int before = cache.decodesForTesting();
    LogoPanel p(f, {variants("Big", big, big, big)});
    for (int t = 0; t < 3; ++t) p.section->variantTile(t)->repaint();
    ASSERT_TRUE(waitUntil([&] { return cache.decodesForTesting() > before && cache.pending() == 0; }));
    settle();
    EXPECT_EQ(cache.decodesForTesting(), before + 1);  // three tiles of one picture at one size
    for (int i = 0; i < 20; ++i)
        for (int t = 0; t < 3; ++t) p.section->variantTile(t)->repaint();
    LogoOverlay overlay = *f.editor().logoOverlay();
    overlay.opacity = 0.5;  // a change elsewhere redraws the section
    f.editor().setLogoOverlay(overlay);
    settle();
    EXPECT_EQ(cache.decodesForTesting(), before + 1);
    EXPECT_EQ(cache.pending(), 0u);
}

TEST(LogoSection, BundledSetsKeepTheirPicturesAfterARestart) {
    BrandFixture f;
    f.editor().setLogoSets({variants("Ours", kDark, kLight, kColor, true)});
    f.store->flush();
    UserDefaults reopened(f.storeFile);  // as the next start opens it
    const std::vector<LogoVariantSet> loaded =
        EditorPreferences(reopened, BundleResources(f.resources)).loadLogoSets();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].lightImageData, kLight);
    EXPECT_EQ(loaded[0].darkImageData, kDark);
}

// The closer section.

struct CloserPanel : Panel {
    CloserSection* section = nullptr;
    explicit CloserPanel(BrandFixture& f) : Panel(f) {
        flip(panel.closerRow());
        section = panel.closerSection();
    }
};

TEST(CloserSection, AChosenMovieIsKeptAsAPathInOneStep) {
    BrandFixture f;
    CloserPanel p(f);
    const std::filesystem::path movie = f.files / "Outro.mp4";
    testing::writeClip(movie, 320, 180, 30);
    // A large clip: the movie with a long sparse tail.
    std::filesystem::resize_file(movie, 200ull << 20);
    QSignalSpy assignments(&f.editor(), &EditorState::closerSettingsChanged);
    const std::size_t steps = f.editor().undoDepth();
    f.media.queueAnswer(movie);
    click(p.section->chooseButton());
    ASSERT_TRUE(waitUntil([&] { return !f.editor().closerClips().isBusy(); }));
    settle();

    EXPECT_EQ(f.media.questions().back().kind, kit::MediaKind::movie);
    const CloserSettings& closer = f.editor().closerSettings();
    ASSERT_TRUE(closer.videoURL);
    EXPECT_EQ(*closer.videoURL, movie);  // named where it is, not copied
    EXPECT_FALSE(closer.videoData);
    EXPECT_TRUE(closer.isEnabled);
    EXPECT_EQ(assignments.count(), 1);
    EXPECT_EQ(f.editor().undoDepth(), steps + 1);
    EXPECT_TRUE(p.section->problem().isEmpty());
    EXPECT_EQ(p.section->fileName(), "Outro.mp4");  // the name the user chose
    EXPECT_TRUE(waitUntil([&] { return p.section->hasThumbnail(); }));

    // "Fade to black" afterwards rewrites no movie bytes: the stored closer stays a few lines.
    const auto copied = std::filesystem::last_write_time(*closer.videoURL);
    flip(p.panel.fadeRow());
    f.store->flush();
    EXPECT_LT(std::filesystem::file_size(f.storeFile), 8192u);
    EXPECT_EQ(f.storeText().find("videoData"), std::string::npos);
    EXPECT_EQ(std::filesystem::last_write_time(*closer.videoURL), copied);
}

TEST(CloserSection, AMovieThatCannotBeUsedIsReportedAndChangesNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: cancel
        bool reported;
    };
    const Case cases[] = {{"cancel", std::nullopt, false},
                          {"not a movie", std::string("just text"), true},
                          {"an empty file", std::string(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrandFixture f;
        f.editor().setCloserSettings(testing::closer(false, {}, f.files / "Before.mov"));
        CloserPanel p(f);
        const CloserSettings before = f.editor().closerSettings();
        const std::size_t steps = f.editor().undoDepth();
        std::optional<std::filesystem::path> answer;
        if (c.content) {
            answer = f.files / "Broken.mov";
            testing::writeText(*answer, *c.content);
        }
        f.media.queueAnswer(answer);
        click(p.section->chooseButton());
        ASSERT_TRUE(waitUntil([&] { return !f.editor().closerClips().isBusy(); }));
        settle();
        EXPECT_EQ(f.editor().closerSettings(), before);
        EXPECT_EQ(f.editor().undoDepth(), steps);
        EXPECT_EQ(p.section->fileName(), "Before.mov");
        if (c.reported)
            EXPECT_TRUE(p.section->problem().startsWith(
                "This video can't be used as the closing clip. The file \"Broken.mov\""))
                << p.section->problem().toStdString();
        else
            EXPECT_TRUE(p.section->problem().isEmpty());
    }
}

TEST(CloserSection, AStoredClipThatIsGoneStillShowsItsNameAndThePlaceholder) {
    BrandFixture f;
    const std::string longName(120, 'n');
    f.editor().setCloserSettings(testing::closer(false, {}, f.files / (longName + ".mov")));
    CloserPanel p(f);
    settle();
    EXPECT_EQ(p.section->fileName(), QString::fromStdString(longName + ".mov"));
    EXPECT_LT(p.section->shownFileName().size(), p.section->fileName().size());  // one line, shortened
    EXPECT_TRUE(p.section->shownFileName().endsWith(".mov"));
    EXPECT_FALSE(p.section->hasThumbnail());
}

}  // namespace
}  // namespace zelvo
