// The Keys panel as a person uses it, offscreen over an editor with known values: what shows while
// the overlay is off and on, what each control writes (and leaves alone), the read-outs, the undo
// steps, and the style sample in each of its looks.

#include <gtest/gtest.h>

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <functional>

#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/testing/PanelFixture.h"
#include "editor/panels/EditorPanels.h"
#include "editor/panels/KeyboardOverlayPanel.h"
#include "editor/panels/KeysStylePreview.h"
#include "editor/panels/tests/PanelInput.h"
#include "ui/Theme.h"

namespace zelvo {
namespace {

using Settings = KeyboardOverlaySettings;
using Style = Settings::OverlayStyle;
using Position = Settings::OverlayPosition;

struct KeysFixture : testing::PanelFixture {
    PanelRegistry registry;
    KeyboardOverlayPanel* panel = nullptr;

    KeysFixture() {
        registerEditorPanels(registry);
        panel = qobject_cast<KeyboardOverlayPanel*>(mount(*registry.panel(RightPanelMode::keys)));
    }
    const Settings& overlay() const { return editor->keyboardOverlaySettings(); }
    void set(const std::function<void(Settings&)>& change) {
        Settings s = overlay();
        change(s);
        editor->setKeyboardOverlaySettings(s);
        settle();
    }
    // Settles, with the details opened or closed all the way.
    void settle() const {
        testing::settle();
        QVariantAnimation* reveal = panel->revealAnimation();
        if (reveal->state() == QAbstractAnimation::Running) reveal->setCurrentTime(reveal->duration());
        testing::settle();
    }
    void click(QAbstractButton* button) const {
        testing::click(button);
        settle();
    }
};

void drag(QSlider* slider, const std::vector<int>& positions) { testing::dragTo(slider, positions); }

TEST(KeyboardOverlayPanel, IsTheKeysModesPanel) {
    KeysFixture f;
    ASSERT_TRUE(f.panel);
    EXPECT_EQ(f.registry.panel(RightPanelMode::keys)->title, "Keys");
}

TEST(KeyboardOverlayPanel, OffShowsOnlyTheSwitchAndOnShowsTheDefaults) {
    KeysFixture f;
    ASSERT_FALSE(f.overlay().isEnabled);
    EXPECT_TRUE(f.panel->enabledRow()->isVisible());
    EXPECT_FALSE(f.panel->details()->isVisible());

    f.click(f.panel->enabledRow()->toggle());
    EXPECT_TRUE(f.overlay().isEnabled);
    EXPECT_TRUE(f.panel->details()->isVisible());
    std::vector<QString> checked;
    for (auto* b : f.panel->styleButtons())
        if (b->isChecked()) checked.push_back(b->text());
    for (auto* b : f.panel->positionButtons())
        if (b->isChecked()) checked.push_back(b->text());
    EXPECT_EQ(checked, (std::vector<QString>{"Pill", "Bottom"}));
    for (auto* row : f.panel->captureRows()) EXPECT_TRUE(row->toggle()->isChecked()) << row->label()->text().toStdString();
    EXPECT_EQ(f.panel->fontSizeSlider()->readoutText(), "18 pt");
    EXPECT_EQ(f.panel->opacityRow()->readoutText(), "100%");
    EXPECT_EQ(f.panel->durationSlider()->readoutText(), "2.0s");
}

TEST(KeyboardOverlayPanel, TheSwitchRevealsAndHidesTheDetailsOverAFifthOfASecond) {
    KeysFixture f;
    f.host.resize(296, 1400);
    testing::settle();
    QVariantAnimation* reveal = f.panel->revealAnimation();
    EXPECT_EQ(reveal->duration(), 200);
    EXPECT_EQ(reveal->easingCurve().type(), QEasingCurve::InOutQuad);
    EXPECT_EQ(f.panel->offSpace()->height(), 24);

    testing::click(f.panel->enabledRow()->toggle());  // not settled: the reveal runs
    ASSERT_EQ(reveal->state(), QAbstractAnimation::Running);
    EXPECT_TRUE(f.panel->details()->isVisible());
    const int full = f.panel->details()->sizeHint().height();
    reveal->setCurrentTime(100);
    testing::settle();
    EXPECT_GT(f.panel->details()->maximumHeight(), 0);
    EXPECT_LT(f.panel->details()->maximumHeight(), full);
    EXPECT_GT(f.panel->offSpace()->height(), 0);
    EXPECT_LT(f.panel->offSpace()->height(), 24);
    reveal->setCurrentTime(200);
    testing::settle();
    EXPECT_EQ(reveal->state(), QAbstractAnimation::Stopped);
    EXPECT_GE(f.panel->details()->height(), full);
    EXPECT_FALSE(f.panel->offSpace()->isVisible());

    testing::click(f.panel->enabledRow()->toggle());
    ASSERT_EQ(reveal->state(), QAbstractAnimation::Running);
    EXPECT_TRUE(f.panel->details()->isVisible());  // still closing
    reveal->setCurrentTime(0);  // the closing runs backward, to its start
    testing::settle();
    EXPECT_FALSE(f.panel->details()->isVisible());
    EXPECT_EQ(f.panel->offSpace()->height(), 24);
}

TEST(KeyboardOverlayPanel, TitlesAndOrderNameTheKeysAsLinuxDoes) {
    KeysFixture f;
    std::vector<QString> capture, styles, positions;
    for (auto* row : f.panel->captureRows()) capture.push_back(row->label()->text());
    for (auto* b : f.panel->styleButtons()) styles.push_back(b->text());
    for (auto* b : f.panel->positionButtons()) positions.push_back(b->text());
    EXPECT_EQ(capture, (std::vector<QString>{"Regular typing", "Modifier keys (Ctrl Alt Shift Super)",
                                             "Keyboard shortcuts"}));
    EXPECT_EQ(styles, (std::vector<QString>{"Floating", "Pill", "Minimal"}));
    // Row by row.
    EXPECT_EQ(positions, (std::vector<QString>{"Bottom", "Bottom Left", "Bottom Right", "Top"}));
    f.set([](Settings& s) { s.isEnabled = true; });
    f.panel->resize(296, 900);
    f.settle();
    const auto* p = f.panel->positionButtons().data();
    EXPECT_EQ(p[0]->y(), p[1]->y());
    EXPECT_LT(p[0]->x(), p[1]->x());
    EXPECT_EQ(p[2]->x(), p[0]->x());
    EXPECT_GT(p[2]->y(), p[0]->y());
}

TEST(KeyboardOverlayPanel, EachControlWritesItsOneFieldWithoutAnUndoStep) {
    struct Case {
        const char* name;
        std::function<void(KeysFixture&)> act;
        std::function<void(Settings&)> expected;  // applied to the settings before the act
    };
    const Case cases[] = {
        {"Regular typing", [](KeysFixture& f) { f.click(f.panel->captureRows()[0]->toggle()); },
         [](Settings& s) { s.showRegularKeys = false; }},
        {"Modifier keys", [](KeysFixture& f) { f.click(f.panel->captureRows()[1]->toggle()); },
         [](Settings& s) { s.showModifierKeys = false; }},
        {"Keyboard shortcuts", [](KeysFixture& f) { f.click(f.panel->captureRows()[2]->toggle()); },
         [](Settings& s) { s.showShortcuts = false; }},
        {"Floating", [](KeysFixture& f) { f.click(f.panel->styleButtons()[0]); },
         [](Settings& s) { s.style = Style::floating; }},
        {"Minimal", [](KeysFixture& f) { f.click(f.panel->styleButtons()[2]); },
         [](Settings& s) { s.style = Style::minimal; }},
        {"Top", [](KeysFixture& f) { f.click(f.panel->positionButtons()[3]); },
         [](Settings& s) { s.position = Position::topCenter; }},
        {"Bottom Right", [](KeysFixture& f) { f.click(f.panel->positionButtons()[2]); },
         [](Settings& s) { s.position = Position::bottomRight; }},
        // A translucent pick keeps its opacity.
        {"Key background", [](KeysFixture& f) { f.panel->backgroundWell()->choose({0.2, 0.4, 0.6, 0.5}); },
         [](Settings& s) { s.backgroundColor = {0.2, 0.4, 0.6, 0.5}; }},
        {"Text color", [](KeysFixture& f) { f.panel->textColorWell()->choose({1, 0.8, 0, 1}); },
         [](Settings& s) { s.textColor = {1, 0.8, 0, 1}; }},
        {"Font size drag", [](KeysFixture& f) { drag(f.panel->fontSizeSlider()->slider(), {3, 9, 14}); },
         [](Settings& s) { s.fontSize = 24; }},
        {"Duration drag", [](KeysFixture& f) { drag(f.panel->durationSlider()->slider(), {1, 4, 9}); },
         [](Settings& s) { s.displayDuration = 5.0; }},
        {"Opacity drag", [](KeysFixture& f) { drag(f.panel->opacityRow()->slider(), {9000, 5000, 0}); },
         [](Settings& s) { s.opacity = 0.1; }},
    };
    for (const Case& c : cases) {
        KeysFixture f;
        f.set([](Settings& s) { s.isEnabled = true; });
        Settings expected = f.overlay();
        c.expected(expected);
        f.editor->pushUndo();  // an earlier edit
        const std::size_t depth = f.editor->undoDepth();
        const std::size_t events = f.analyticsClient.events.size();
        c.act(f);
        f.settle();
        EXPECT_EQ(f.overlay(), expected) << c.name;
        EXPECT_EQ(f.editor->undoDepth(), depth) << c.name;  // kept out of the history
        EXPECT_EQ(f.analyticsClient.events.size(), events) << c.name;  // no usage event
        f.editor->undo();
        EXPECT_EQ(f.overlay(), expected) << c.name;
    }
}

TEST(KeyboardOverlayPanel, TheThreeSliderRowsLineUp) {
    KeysFixture f;
    f.set([](Settings& s) { s.isEnabled = true; });
    f.host.resize(296, 1400);
    testing::settle();
    const auto span = [&f](const QWidget* w) {
        const QPoint at = w->mapTo(&f.host, QPoint(0, 0));
        return std::pair{at.x(), at.x() + w->width()};
    };
    const auto readout = [](const QWidget* row) {
        const QLabel* last = nullptr;
        for (const QLabel* label : row->findChildren<QLabel*>())
            if (!label->text().isEmpty() && qobject_cast<const QPushButton*>(label->parentWidget()) == nullptr) last = label;
        return last;
    };
    const QWidget* opacityTrack = f.panel->opacityRow()->slider();
    for (const controls::ValueSlider* stepped : {f.panel->fontSizeSlider(), f.panel->durationSlider()}) {
        SCOPED_TRACE(readout(stepped)->text().toStdString());
        EXPECT_EQ(span(stepped->slider()), span(opacityTrack));
        EXPECT_EQ(span(readout(stepped)), span(readout(f.panel->opacityRow())));
        EXPECT_EQ(readout(stepped)->palette().color(QPalette::WindowText),
                  readout(f.panel->opacityRow())->palette().color(QPalette::WindowText));
    }
}

TEST(KeyboardOverlayPanel, ResetWritesOnlyItsOwnField) {
    struct Case {
        const char* name;
        std::function<QAbstractButton*(KeyboardOverlayPanel&)> reset;
        std::function<void(Settings&)> reset_to;
    };
    const Case cases[] = {
        {"Font size", [](KeyboardOverlayPanel& p) { return p.fontSizeReset(); }, [](Settings& s) { s.fontSize = 18; }},
        {"Opacity", [](KeyboardOverlayPanel& p) { return p.opacityRow()->resetButton(); },
         [](Settings& s) { s.opacity = 1; }},
        {"Fade out after", [](KeyboardOverlayPanel& p) { return p.durationReset(); },
         [](Settings& s) { s.displayDuration = 2; }},
    };
    for (const Case& c : cases) {
        KeysFixture f;
        f.set([](Settings& s) {
            s.isEnabled = true;
            s.fontSize = 33;
            s.opacity = 0.4;
            s.displayDuration = 4.5;
        });
        Settings expected = f.overlay();
        c.reset_to(expected);
        f.click(c.reset(*f.panel));
        EXPECT_EQ(f.overlay(), expected) << c.name;
    }
}

TEST(KeyboardOverlayPanel, ReadOutsShowTheStoredValueRoundedAndUnclamped) {
    struct Case {
        double fontSize, opacity, duration;
        const char *fontText, *opacityText, *durationText;
    };
    for (const Case& c : {Case{60, 0.29, 5, "60 pt", "29%", "5.0s"}, Case{18, 0.57, 0.5, "18 pt", "57%", "0.5s"},
                          Case{10, 0.1, 2, "10 pt", "10%", "2.0s"}, Case{24.6, 0.996, 1.5, "25 pt", "100%", "1.5s"}}) {
        KeysFixture f;
        f.set([&](Settings& s) {
            s.isEnabled = true;
            s.fontSize = c.fontSize;
            s.opacity = c.opacity;
            s.displayDuration = c.duration;
        });
        EXPECT_EQ(f.panel->fontSizeSlider()->readoutText(), c.fontText);
        EXPECT_EQ(f.panel->opacityRow()->readoutText(), c.opacityText);
        EXPECT_EQ(f.panel->durationSlider()->readoutText(), c.durationText);
        EXPECT_EQ(f.overlay().fontSize, c.fontSize);  // shown as stored, never clamped
    }
}

TEST(KeyboardOverlayPanel, TheDurationSliderTakesOnlyHalfSeconds) {
    KeysFixture f;
    f.set([](Settings& s) { s.isEnabled = true; });
    controls::ValueSlider* slider = f.panel->durationSlider();
    EXPECT_EQ(slider->stepCount(), 9);
    std::vector<double> stored;
    for (int n = 0; n <= slider->stepCount(); ++n) {
        drag(slider->slider(), {n});
        stored.push_back(f.overlay().displayDuration);
    }
    EXPECT_EQ(stored, (std::vector<double>{0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0}));
    EXPECT_EQ(slider->readoutText(), "5.0s");
}

TEST(KeyboardOverlayPanel, TheSampleFollowsStyleAndColoursAlone) {
    KeysFixture f;
    f.set([](Settings& s) { s.isEnabled = true; });
    const Settings before = f.panel->preview()->look();
    f.set([](Settings& s) {
        s.fontSize = 40;
        s.opacity = 0.2;
        s.position = Position::topCenter;
        s.displayDuration = 5;
    });
    EXPECT_EQ(f.panel->preview()->look(), before);
    f.set([](Settings& s) {
        s.style = Style::floating;
        s.textColor = {1, 0, 0, 1};
        s.backgroundColor = {0, 0, 1, 0.5};
    });
    EXPECT_EQ(f.panel->preview()->look().style, Style::floating);
    EXPECT_EQ(f.panel->preview()->look().textColor, (CodableColor{1, 0, 0, 1}));
    EXPECT_EQ(f.panel->preview()->look().backgroundColor, (CodableColor{0, 0, 1, 0.5}));
}

TEST(KeysStylePreview, ShowsTheOldGlyphKeysByTheirLinuxNames) {
    EXPECT_EQ(KeysStylePreview::sampleKeys(), (std::vector<std::string>{"Super", "Shift", "S"}));
}

// The sample drawn over black, as premultiplied pixels.
QImage drawn(Style style, CodableColor text, CodableColor key) {
    KeysStylePreview preview;
    preview.setLook(style, text, key);
    preview.setAutoFillBackground(true);
    QPalette palette = preview.palette();
    palette.setColor(QPalette::Window, Qt::black);
    preview.setPalette(palette);
    preview.resize(preview.sizeHint());
    return preview.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(KeysStylePreview, LaysOutThreeKeysFourApartInsideTheRowsSpace) {
    const QFontMetricsF metrics(KeysStylePreview::keyFont());
    struct Case {
        Style style;
        double padX, padY;
    };
    for (const Case& c : {Case{Style::floating, 8, 5}, Case{Style::pill, 8, 5}, Case{Style::minimal, 0, 0}}) {
        SCOPED_TRACE(int(c.style));
        KeysStylePreview preview;
        preview.setLook(c.style, {1, 1, 1, 1}, {0, 0, 0, 1});
        preview.resize(preview.sizeHint());
        const std::vector<QRectF> keys = preview.keyRects();
        ASSERT_EQ(keys.size(), 3u);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const QString text = QString::fromStdString(KeysStylePreview::sampleKeys()[i]);
            EXPECT_NEAR(keys[i].width(), metrics.horizontalAdvance(text) + 2 * c.padX, 1e-6);
            EXPECT_NEAR(keys[i].height(), metrics.height() + 2 * c.padY, 1e-6);
            if (i > 0) {
                EXPECT_NEAR(keys[i].left() - keys[i - 1].right(), 4, 1e-6);
            }
        }
        EXPECT_NEAR(keys.front().left(), KeysStylePreview::kPaddingX, 1);
        EXPECT_NEAR(keys.front().top(), KeysStylePreview::kPaddingY, 1);
        EXPECT_NEAR(preview.width() - keys.back().right(), KeysStylePreview::kPaddingX, 1);
    }
}

TEST(KeysStylePreview, TheKeyColourDrawsOnlyFloatingKeysAndTheTextColourEveryKey) {
    const CodableColor white{1, 1, 1, 1};
    const CodableColor red{1, 0, 0, 1};
    const CodableColor blue{0, 0, 1, 1};
    struct Case {
        const char* what;
        Style style;
        CodableColor textA, keyA, textB, keyB;
        bool differs;
    };
    const Case cases[] = {
        {"pill: another key colour", Style::pill, white, red, white, blue, false},
        {"pill: another text colour", Style::pill, white, red, red, red, true},
        {"minimal: another key colour", Style::minimal, white, red, white, blue, false},
        {"floating: another key colour", Style::floating, white, red, white, blue, true},
        {"floating: another text colour", Style::floating, white, red, blue, red, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drawn(c.style, c.textA, c.keyA) != drawn(c.style, c.textB, c.keyB), c.differs);
    }
}

TEST(KeysStylePreview, EachStyleDrawsItsOwnBackground) {
    const CodableColor noText{1, 1, 1, 0};
    // Between two keys: the pill's capsule shows there, nothing else does.
    const auto gap = [](const QImage& image, Style style) {
        KeysStylePreview preview;
        preview.setLook(style, {1, 1, 1, 1}, {0, 0, 0, 1});
        preview.resize(preview.sizeHint());
        const std::vector<QRectF> keys = preview.keyRects();
        return image.pixelColor(int(keys[0].right() + 2), int(keys[0].center().y()));
    };
    const QImage pill = drawn(Style::pill, noText, {1, 0, 0, 1});
    QColor capsule = Theme::surfaceTertiary();
    const QColor between = gap(pill, Style::pill);
    EXPECT_NEAR(between.redF(), capsule.redF() * 0.9, 0.02);
    EXPECT_NEAR(between.greenF(), capsule.greenF() * 0.9, 0.02);
    EXPECT_NEAR(between.blueF(), capsule.blueF() * 0.9, 0.02);
    EXPECT_EQ(gap(drawn(Style::floating, noText, {1, 0, 0, 1}), Style::floating), QColor(Qt::black));

    // A floating key of red at alpha 0.82 shows it at 0.9 of that; with alpha 0 only its outline.
    KeysStylePreview preview;
    preview.setLook(Style::floating, noText, {1, 0, 0, 0.82});
    preview.resize(preview.sizeHint());
    const QPointF middle = preview.keyRects()[0].center();
    const QColor fill = drawn(Style::floating, noText, {1, 0, 0, 0.82}).pixelColor(middle.toPoint());
    EXPECT_NEAR(fill.redF(), 0.82 * 0.9, 0.02);
    EXPECT_EQ(fill.green(), 0);
    const QImage clear = drawn(Style::floating, noText, {1, 0, 0, 0});
    EXPECT_EQ(clear.pixelColor(middle.toPoint()), QColor(Qt::black));
    const QRectF key = preview.keyRects()[0];
    const QColor outline = clear.pixelColor(int(key.center().x()), int(key.top()));
    EXPECT_GT(outline.red(), 0);
    EXPECT_EQ(outline.red(), outline.blue());  // white, faint

    // A text colour of alpha 0 hides the keys' text: a minimal sample is then empty.
    const QImage bare = drawn(Style::minimal, noText, {1, 0, 0, 1});
    QImage black(bare.size(), bare.format());
    black.fill(Qt::black);
    EXPECT_EQ(bare, black);
    EXPECT_NE(drawn(Style::minimal, {1, 1, 1, 1}, {1, 0, 0, 1}), black);
}

}  // namespace
}  // namespace zelvo
