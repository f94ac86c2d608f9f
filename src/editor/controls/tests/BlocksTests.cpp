// The inspector and panel blocks driven as a person drives them, offscreen: the preset grid's
// points, the step and continuous sliders' stored values and readouts, the sections' collapsing
// and switching, the animation editor and the menus.
#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/AnimationEditor.h"
#include "editor/controls/DisclosureGroup.h"
#include "editor/controls/InspectorRow.h"
#include "editor/controls/InspectorSection.h"
#include "editor/controls/MenuPicker.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/controls/PanelSlider.h"
#include "editor/controls/PositionPresetGrid.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace zelvo::controls {
namespace {

using AnimationType = LayerAnimation::AnimationType;
using EasingType = LayerAnimation::EasingType;

// Whether `value` is lower + n × step for a whole n.
bool onStep(double value, double lower, double step) {
    const double n = (value - lower) / step;
    return std::abs(n - std::round(n)) < 1e-9;
}

// The slider's x for a fraction of its track.
QPoint trackPoint(QSlider* slider, double fraction) {
    const int knob = 12;
    return {static_cast<int>(knob / 2 + fraction * (slider->width() - knob)), slider->height() / 2};
}

// Press on the track, move through the points, release; what the slider reported on the way.
struct Drag {
    std::vector<std::string> events;
    std::vector<double> values;
    std::vector<bool> editingWhileMoving;
};

template <class S>
Drag drag(S& control, std::initializer_list<double> fractions) {
    Drag seen;
    QObject context;  // the connections end with the drag
    QObject::connect(&control, &S::editStarted, &context, [&] { seen.events.push_back("started"); });
    QObject::connect(&control, &S::editFinished, &context, [&] { seen.events.push_back("finished"); });
    QObject::connect(&control, &S::valueEdited, &context, [&](double v) {
        if (seen.events.empty() || seen.events.back() != "edited") seen.events.push_back("edited");
        seen.values.push_back(v);
        seen.editingWhileMoving.push_back(control.isEditing());
    });
    QSlider* slider = control.slider();
    auto it = fractions.begin();
    QTest::mousePress(slider, Qt::LeftButton, {}, trackPoint(slider, *it));
    for (++it; it != fractions.end(); ++it) {
        QMouseEvent move(QEvent::MouseMove, QPointF(trackPoint(slider, *it)), slider->mapToGlobal(QPointF(trackPoint(slider, *it))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, trackPoint(slider, *std::prev(fractions.end())));
    return seen;
}

LayerAnimation animationOf(bool on, AnimationType type, double duration, double delay, EasingType easing) {
    LayerAnimation animation;
    animation.isEnabled = on;
    animation.type = type;
    animation.duration = duration;
    animation.delay = delay;
    animation.easing = easing;
    return animation;
}

QStringList titlesOf(const MenuPicker* picker) {
    QStringList titles;
    for (int i = 0; i < picker->count(); ++i) titles << picker->menu()->itemText(i);
    return titles;
}

// ---- position presets ------------------------------------------------------------------------

TEST(PositionPresets, KeepTheLayersEdgesTheMarginFromTheCanvasEdges) {
    const PresetTable<Point> table = positionPresets(0.3, 0.3, 0.03);
    const double expected[3][3][2] = {{{0.18, 0.18}, {0.5, 0.18}, {0.82, 0.18}},
                                      {{0.18, 0.5}, {0.5, 0.5}, {0.82, 0.5}},
                                      {{0.18, 0.82}, {0.5, 0.82}, {0.82, 0.82}}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(table[row][column].x, expected[row][column][0], 1e-12) << row << column;
            EXPECT_NEAR(table[row][column].y, expected[row][column][1], 1e-12) << row << column;
        }
    // Not clamped: a layer wider than the canvas less the margins gets edge columns past the centre.
    const PresetTable<Point> wide = positionPresets(1.2, 0.2, 0.03);
    EXPECT_NEAR(wide[1][0].x, 0.63, 1e-12);
    EXPECT_NEAR(wide[1][2].x, 0.37, 1e-12);
    EXPECT_EQ(positionPresetLabels()[0][0], "Top Left");
    EXPECT_EQ(positionPresetLabels()[1][1], "Center");
    EXPECT_EQ(positionPresetLabels()[1][2], "Center Right");
    EXPECT_EQ(positionPresetLabels()[2][1], "Bottom Center");
}

TEST(PositionPresets, SelectStrictlyWithinFiveHundredthsOnBothAxes) {
    const Point preset{0.5, 0.18};
    struct Case {
        double dx, dy;
        bool selected;
    };
    for (const Case& c : {Case{0, 0, true}, Case{0.049, 0.049, true}, Case{-0.049, 0.02, true},
                          Case{0.05, 0, false}, Case{-0.05, 0, false}, Case{0, 0.05, false}, Case{0, -0.05, false},
                          Case{0.06, 0.01, false}})
        EXPECT_EQ(isPresetSelected({preset.x + c.dx, preset.y + c.dy}, preset), c.selected) << c.dx << " " << c.dy;
}

TEST(PositionPresetGrid, ReportsThePresetsPointAndShowsTheHostsPosition) {
    PositionPresetGrid grid(0.03);
    grid.setCurrent({0.5, 0.5}, {0.3, 0.3});
    std::vector<std::pair<double, double>> chosen;
    QObject::connect(&grid, &PositionPresetGrid::presetChosen, [&](double x, double y) { chosen.emplace_back(x, y); });
    EXPECT_EQ(grid.cell(0, 0)->toolTip(), "Top Left");
    EXPECT_EQ(grid.cell(2, 2)->toolTip(), "Bottom Right");
    grid.cell(0, 0)->click();
    grid.cell(2, 2)->click();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_NEAR(chosen[0].first, 0.18, 1e-12);
    EXPECT_NEAR(chosen[0].second, 0.18, 1e-12);
    EXPECT_NEAR(chosen[1].first, 0.82, 1e-12);
    EXPECT_NEAR(chosen[1].second, 0.82, 1e-12);
    // The grid keeps no position of its own: the centre stays chosen until the host moves the layer.
    EXPECT_TRUE(grid.isCellSelected(1, 1));
    EXPECT_FALSE(grid.isCellSelected(0, 0));
    grid.setCurrent({0.2, 0.16}, {0.3, 0.3});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(grid.isCellSelected(row, column), row == 0 && column == 0) << row << column;
}

TEST(PositionPresetGrid, ALayerAsWideAsTheCanvasLessTheMarginsSelectsTheWholeRow) {
    PositionPresetGrid grid(0.03);
    grid.setCurrent({0.5, 0.5}, {0.94, 0.3});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(grid.isCellSelected(row, column), row == 1) << row << column;
}

// ---- step slider -----------------------------------------------------------------------------

TEST(SteppedSlider, WritesOnlyWholeStepsFromTheLowerBoundAndNeverPastTheUpper) {
    struct Case {
        double lower, upper, step;
        int n;
        double value;
        double last;  // the value of the slider's far end
    };
    for (const Case& c : {Case{0.1, 3.0, 0.05, 23, 1.25, 3.0}, Case{-180, 180, 0.5, 385, 12.5, 180},
                          Case{0, 1, 0.3, 2, 0.6, 0.9}, Case{0, 2, 0.05, 10, 0.5, 2}}) {
        ValueSlider slider(SliderOptions::stepped(c.lower, c.upper, c.step, QStringLiteral("%.2f")));
        std::vector<double> reported;
        QObject::connect(&slider, &ValueSlider::valueEdited, [&](double v) { reported.push_back(v); });
        slider.slider()->setValue(c.n);
        slider.slider()->setValue(slider.slider()->maximum());
        slider.slider()->setValue(slider.slider()->minimum());
        ASSERT_EQ(reported.size(), 3u) << c.lower << ".." << c.upper;
        EXPECT_NEAR(reported[0], c.value, 1e-9);
        EXPECT_NEAR(reported[1], c.last, 1e-9);
        EXPECT_LE(reported[1], c.upper);
        EXPECT_DOUBLE_EQ(reported[2], c.lower);
        for (double v : reported) EXPECT_TRUE(onStep(v, c.lower, c.step)) << v;
    }
}

TEST(SteppedSlider, ADragReportsItsStartThenStepsThenItsEnd) {
    ValueSlider slider(SliderOptions::stepped(0.1, 3.0, 0.05, QStringLiteral("%.2fs")));
    slider.resize(200, 20);
    slider.show();
    const Drag seen = drag(slider, {0.3, 0.37, 0.52, 0.61, 1.4});
    EXPECT_EQ(seen.events, (std::vector<std::string>{"started", "edited", "finished"}));
    ASSERT_GE(seen.values.size(), 4u);
    for (double v : seen.values) {
        EXPECT_TRUE(onStep(v, 0.1, 0.05)) << v;
        EXPECT_GE(v, 0.1);
        EXPECT_LE(v, 3.0);
    }
    EXPECT_DOUBLE_EQ(seen.values.back(), 3.0);  // dragged past the end: the upper bound
    for (bool editing : seen.editingWhileMoving) EXPECT_TRUE(editing);
    EXPECT_FALSE(slider.isEditing());
    EXPECT_EQ(slider.readoutText(), "3.00s");
}

TEST(SteppedSlider, KeysMoveOneStepAndTheHostsValueIsSetQuietly) {
    ValueSlider slider(SliderOptions::stepped(0.1, 3.0, 0.05, QStringLiteral("%.2fs")));
    std::vector<double> reported;
    QObject::connect(&slider, &ValueSlider::valueEdited, [&](double v) { reported.push_back(v); });
    slider.setValue(1.2);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(slider.readoutText(), "1.20s");
    QTest::keyClick(slider.slider(), Qt::Key_Right);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NEAR(reported[0], 1.25, 1e-9);
    EXPECT_EQ(slider.readoutText(), "1.25s");
    // A host value off the steps is kept and printed as given; the knob rests on the nearest step.
    slider.setValue(1.2371);
    EXPECT_DOUBLE_EQ(slider.value(), 1.2371);
    EXPECT_EQ(slider.readoutText(), "1.24s");
    EXPECT_EQ(slider.slider()->value(), 23);
    EXPECT_EQ(reported.size(), 1u);
}

TEST(SteppedSlider, TheDisplayValueIsPrintedWhateverTheValue) {
    ValueSlider slider(SliderOptions::stepped(0, 1, 0.01, QStringLiteral("%.0f%%")));
    slider.setValue(0.8);
    slider.setDisplayValue(50);
    EXPECT_EQ(slider.readoutText(), "50%");
    std::vector<double> reported;
    QObject::connect(&slider, &ValueSlider::valueEdited, [&](double v) { reported.push_back(v); });
    slider.slider()->setValue(30);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NEAR(reported[0], 0.3, 1e-9);
    EXPECT_EQ(slider.readoutText(), "50%");
    slider.setDisplayValue(std::nullopt);
    EXPECT_EQ(slider.readoutText(), "0%");
}

TEST(SteppedSlider, ClickingTheReadoutChangesNothing) {
    ValueSlider slider(SliderOptions::stepped(-180, 180, 0.5, QStringLiteral("%.1f°")));
    slider.resize(240, 20);
    slider.show();
    slider.setValue(12.5);
    int heard = 0;
    for (auto signal : {&ValueSlider::editStarted, &ValueSlider::editFinished})
        QObject::connect(&slider, signal, [&] { ++heard; });
    QObject::connect(&slider, &ValueSlider::valueEdited, [&] { ++heard; });
    auto* readout = slider.findChild<SliderReadout*>();
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->width(), SliderOptions::kSteppedReadoutWidth);
    QTest::mouseClick(readout, Qt::LeftButton);
    QTest::mouseDClick(readout, Qt::LeftButton);
    EXPECT_EQ(heard, 0);
    EXPECT_DOUBLE_EQ(slider.value(), 12.5);
    EXPECT_EQ(slider.readoutText(), "12.5°");
}

TEST(FormatReadout, PrintsOneFloatingConversionAndNothingElse) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    for (const Case& c : {Case{"%.2fs", 1.25, "1.25s"}, Case{"%.0f%%", 50, "50%"}, Case{"%.0f", 0.3471, "0"},
                          Case{"%+.1f°", 12.5, "+12.5°"}, Case{"%5.1f", 2, "  2.0"}, Case{"%.0f%%", 100, "100%"},
                          // Not a single floating conversion: never handed to printf.
                          Case{"%d", 3, "3.00"}, Case{"%s", 1, "1.00"}, Case{"%.1f / %.1f", 1, "1.00"},
                          Case{"plain", 2, "2.00"}, Case{"%", 2, "2.00"}, Case{"%n", 2, "2.00"}})
        EXPECT_EQ(formatReadout(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text)) << c.format;
}

// One fraction reads the same in every slider that shows it as a percentage: the Layouts
// panel's padding row (a format) and the Instant setup's padding slider (a writer).
TEST(PercentText, AFractionReadsAlikeThroughTheFormatAndThroughTheWriter) {
    for (const double fraction : {0.06, 0.055, 0.149, 0.0, 0.15}) {
        SCOPED_TRACE(fraction);
        ValueSlider row(SliderOptions::continuous(0, 0.15, kPercentFormat, 100));
        row.setValue(fraction);
        ValueSlider slider(SliderOptions::stepped(0, 0.15, 0.001, QString()).readWith(percentText, 36));
        slider.setValue(fraction);
        EXPECT_EQ(slider.readoutText(), row.readoutText());
        EXPECT_TRUE(slider.readoutText().endsWith(QLatin1Char('%')));
    }
    EXPECT_EQ(percentText(0.06), "6%");
}

// ---- slider row ------------------------------------------------------------------------------

TEST(ContinuousSlider, StoresTheSlidersFractionUnroundedAndPrintsItScaled) {
    struct Case {
        double lower, upper;
        const char* format;
        double multiplier;
        int position;
        double value;
        const char* text;
    };
    for (const Case& c : {Case{0, 1, "%.0f%%", 100, 3500, 0.35, "35%"}, Case{0, 1, "%.0f%%", 100, 10000, 1, "100%"},
                          Case{0, 1, "%.0f", 1, 3471, 0.3471, "0"}, Case{0, 200, "%.0f", 1, 3471, 69.42, "69"}}) {
        ValueSlider row(SliderOptions::continuous(c.lower, c.upper, QString::fromUtf8(c.format), c.multiplier).titled(QStringLiteral("Shadow opacity")));
        std::vector<double> reported;
        QObject::connect(&row, &ValueSlider::valueEdited, [&](double v) { reported.push_back(v); });
        row.slider()->setValue(c.position);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NEAR(reported[0], c.value, 1e-12);
        EXPECT_DOUBLE_EQ(row.value(), reported[0]);
        EXPECT_EQ(row.readoutText(), QString::fromUtf8(c.text));
    }
}

TEST(ContinuousSlider, ADragWritesEveryPositionBetweenItsStartAndEnd) {
    ValueSlider row(SliderOptions::continuous(0, 1, QStringLiteral("%.0f%%"), 100));
    row.resize(260, 24);
    row.show();
    const Drag seen = drag(row, {0.2, 0.3471, 0.52});
    EXPECT_EQ(seen.events, (std::vector<std::string>{"started", "edited", "finished"}));
    ASSERT_EQ(seen.values.size(), 3u);
    // Fractions of the track, not hundredths.
    bool fractional = false;
    for (double v : seen.values) fractional = fractional || std::abs(v * 100 - std::round(v * 100)) > 1e-6;
    EXPECT_TRUE(fractional);
    EXPECT_NEAR(seen.values[1], 0.3471, 0.015);
    EXPECT_EQ(row.label(), nullptr);  // no title asked for
}

TEST(ContinuousSlider, AValueOutOfRangeIsShownAsItIsAndResetOnlyAsks) {
    ValueSlider row(SliderOptions::continuous(0, 100, QStringLiteral("%.0f"), 1).titled(QStringLiteral("Padding")));
    row.setValue(150);
    EXPECT_DOUBLE_EQ(row.value(), 150);
    EXPECT_EQ(row.readoutText(), "150");
    EXPECT_EQ(row.slider()->value(), SliderOptions::kResolution);
    int resets = 0;
    int edits = 0;
    QObject::connect(&row, &ValueSlider::resetRequested, [&] { ++resets; });
    QObject::connect(&row, &ValueSlider::valueEdited, [&] { ++edits; });
    row.resetButton()->click();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(edits, 0);
    EXPECT_DOUBLE_EQ(row.value(), 150);
    EXPECT_EQ(row.readoutText(), "150");
    EXPECT_EQ(row.resetButton()->text(), "Reset");
    EXPECT_EQ(row.label()->text(), "Padding");
}

// ---- sections and rows -----------------------------------------------------------------------

TEST(InspectorSection, ShowsItsTitleUpperCasedAndCollapsesOnlyItsRows) {
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* section = new InspectorSection(QStringLiteral("Rotation & Skew"), &host);
    auto* rotation = new InspectorRow(QStringLiteral("Rotation"), new ValueSlider(SliderOptions::stepped(-180, 180, 0.5, "%.1f°")), section);
    section->addRow(rotation);
    column->addWidget(section);
    host.resize(296, 200);
    host.show();
    EXPECT_EQ(section->title(), "Rotation & Skew");
    EXPECT_EQ(section->shownTitle(), "ROTATION & SKEW");
    EXPECT_TRUE(section->isExpanded());
    EXPECT_TRUE(rotation->isVisible());
    std::vector<bool> reported;
    QObject::connect(section->group(), &DisclosureGroup::expandedChanged, [&](bool e) { reported.push_back(e); });
    QTest::mouseClick(section->group()->header(), Qt::LeftButton);
    EXPECT_FALSE(section->isExpanded());
    EXPECT_FALSE(rotation->isVisible());
    EXPECT_TRUE(section->group()->header()->isVisible());
    EXPECT_TRUE(section->divider()->isVisible());
    EXPECT_EQ(section->divider()->width(), section->width());
    QTest::mouseClick(section->group()->header(), Qt::LeftButton);
    EXPECT_TRUE(rotation->isVisible());
    EXPECT_EQ(reported, (std::vector<bool>{false, true}));
    // Each section is made expanded, whatever the last one was.
    section->setExpanded(false);
    InspectorSection again(QStringLiteral("Rotation & Skew"));
    EXPECT_TRUE(again.isExpanded());
}

TEST(InspectorSectionWithToggle, HasItsRowsOnlyWhileOnAndBuildsThemAfresh) {
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    int builds = 0;
    auto* section = new InspectorSectionWithToggle(QStringLiteral("Shadow"), false, [&](QWidget* parent) {
        ++builds;
        auto* rows = new QWidget(parent);
        auto* list = new QVBoxLayout(rows);
        list->addWidget(new InspectorRow(QStringLiteral("Opacity"), new ValueSlider(SliderOptions::stepped(0, 1, 0.01, "%.0f%%")), rows));
        list->addWidget(new InspectorRow(QStringLiteral("Blur"), new ValueSlider(SliderOptions::stepped(0, 50, 1, "%.0f")), rows));
        return rows;
    });
    column->addWidget(section);
    column->addStretch(1);
    host.resize(296, 300);
    host.show();
    const auto rowsShown = [&] { return section->findChildren<InspectorRow*>().size(); };
    EXPECT_EQ(section->shownTitle(), "SHADOW");
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(rowsShown(), 0);
    EXPECT_EQ(section->content(), nullptr);
    const int offHeight = section->sizeHint().height();

    std::vector<bool> reported;
    QObject::connect(section, &InspectorSectionWithToggle::toggled, [&](bool on) { reported.push_back(on); });
    QTest::mouseClick(section->toggle(), Qt::LeftButton);
    EXPECT_TRUE(section->isOn());
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(rowsShown(), 2);
    EXPECT_GT(section->sizeHint().height(), offHeight + 20);

    QTest::mouseClick(section->toggle(), Qt::LeftButton);
    EXPECT_FALSE(section->isOn());
    // Gone from the tree at once, not greyed out or hidden in place; the header stays.
    EXPECT_EQ(rowsShown(), 0);
    EXPECT_EQ(section->content(), nullptr);
    EXPECT_EQ(section->sizeHint().height(), offHeight);
    EXPECT_TRUE(section->toggle()->isVisible());
    EXPECT_TRUE(section->divider()->isVisible());
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));

    // The host's own switch-on: built afresh, no signal.
    section->setOn(true);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(rowsShown(), 2);
    EXPECT_TRUE(section->toggle()->isChecked());
    EXPECT_EQ(reported.size(), 2u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(InspectorRow, PutsItsLabelInASixtyPixelColumn) {
    InspectorRow row(QStringLiteral("Duration"), new ValueSlider(SliderOptions::stepped(0.1, 3, 0.05, "%.2fs")));
    row.resize(272, 24);
    row.show();
    EXPECT_EQ(row.label()->width(), InspectorRow::kLabelWidth);
    EXPECT_EQ(row.content()->parentWidget(), &row);
    EXPECT_EQ(row.content()->x(), InspectorRow::kLabelWidth + 8);
}

TEST(PanelSectionHeader, ShowsItsTitleAsGiven) {
    PanelSectionHeader header(QStringLiteral("Screen animation"));
    EXPECT_EQ(header.text(), "Screen animation");
    EXPECT_EQ(header.contentsMargins(), QMargins(16, 0, 16, 6));
    EXPECT_EQ(header.textFormat(), Qt::PlainText);
}

// Every look keeps its title's words; only the inspector's upper-cases them, and only the symbol
// look leaves room before the text for its symbol.
TEST(PanelSectionHeader, EachLookShowsTheTitleItsWay) {
    struct Case {
        HeaderStyle style;
        const char* shown;
        QFont::Weight weight;
    };
    for (const Case& c : {Case{HeaderStyle::panel, "Rotation & Skew", QFont::Medium},
                          Case{HeaderStyle::inspector, "ROTATION & SKEW", QFont::DemiBold},
                          Case{HeaderStyle::symbol, "Rotation & Skew", QFont::Medium}}) {
        PanelSectionHeader header(QStringLiteral("Rotation & Skew"), c.style);
        EXPECT_EQ(header.text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(header.font().weight(), c.weight);
        EXPECT_EQ(header.textFormat(), Qt::PlainText);
    }
    std::unique_ptr<PanelSectionHeader> withSymbol(
        PanelSectionHeader::withSymbol(QStringLiteral("timer"), QStringLiteral("Frame rate")));
    EXPECT_EQ(withSymbol->text(), "Frame rate");
    EXPECT_GT(withSymbol->contentsMargins().left(), 0);
}

// ---- animation editor and menus --------------------------------------------------------------

TEST(AnimationEditor, ShowsNothingWhileOffAndItsControlsWhileOn) {
    AnimationEditor editor;
    editor.resize(272, 200);
    editor.show();
    LayerAnimation animation = animationOf(false, AnimationType::tilt, 0.5, 0, EasingType::easeInOut);
    editor.setAnimation(animation);
    EXPECT_FALSE(editor.showsControls());
    EXPECT_EQ(editor.sizeHint().height(), 0);
    animation.isEnabled = true;
    editor.setAnimation(animation);
    EXPECT_TRUE(editor.showsControls());
    EXPECT_EQ(editor.typeMenu()->currentTitle(), "Tilt In");
    EXPECT_FALSE(editor.typeMenu()->label()->isVisibleTo(&editor));
    EXPECT_EQ(editor.easingMenu()->currentTitle(), "Ease In/Out");
    EXPECT_TRUE(editor.easingMenu()->label()->isVisibleTo(&editor));
    EXPECT_EQ(editor.easingMenu()->label()->text(), "Easing");
    EXPECT_EQ(editor.durationSlider()->readoutText(), "0.50s");
    EXPECT_EQ(titlesOf(editor.typeMenu()), QStringList({"Fade", "Slide Left", "Slide Right", "Slide Up", "Slide Down", "Scale", "Rotate",
                                  "Tilt In", "Bounce"}));
    EXPECT_EQ(titlesOf(editor.easingMenu()), QStringList({"Linear", "Ease In", "Ease Out", "Ease In/Out", "Spring"}));
}

TEST(AnimationEditor, EachControlChangesOnlyItsOwnField) {
    AnimationEditor editor;
    const LayerAnimation start = animationOf(true, AnimationType::slideUp, 0.8, 0.25, EasingType::spring);
    editor.setAnimation(start);
    std::vector<LayerAnimation> reported;
    QObject::connect(&editor, &AnimationEditor::animationEdited, [&](const LayerAnimation& a) { reported.push_back(a); });

    QTest::keyClick(editor.typeMenu()->menu(), Qt::Key_Down);
    ASSERT_EQ(reported.size(), 1u);
    LayerAnimation expected = start;
    expected.type = AnimationType::slideDown;
    EXPECT_EQ(reported.back(), expected);

    editor.durationSlider()->slider()->setValue(editor.durationSlider()->slider()->maximum());
    expected.duration = 3.0;
    EXPECT_EQ(reported.back(), expected);
    editor.durationSlider()->slider()->setValue(0);
    expected.duration = 0.1;
    EXPECT_EQ(reported.back(), expected);
    EXPECT_EQ(editor.durationSlider()->readoutText(), "0.10s");

    editor.delaySlider()->slider()->setValue(editor.delaySlider()->slider()->maximum());
    expected.delay = 2;
    EXPECT_EQ(reported.back(), expected);
    EXPECT_EQ(editor.delaySlider()->readoutText(), "2.00s");

    QTest::keyClick(editor.easingMenu()->menu(), Qt::Key_Up);
    expected.easing = EasingType::easeInOut;
    EXPECT_EQ(reported.back(), expected);
    EXPECT_EQ(reported.size(), 5u);
}

TEST(AnimationEditor, OffAndOnAgainShowsTheKeptValues) {
    AnimationEditor editor;
    LayerAnimation animation = animationOf(true, AnimationType::bounce, 1.25, 0.5, EasingType::easeOut);
    editor.setAnimation(animation);
    animation.isEnabled = false;
    editor.setAnimation(animation);
    EXPECT_FALSE(editor.showsControls());
    animation.isEnabled = true;
    editor.setAnimation(animation);
    EXPECT_TRUE(editor.showsControls());
    EXPECT_EQ(editor.typeMenu()->currentTitle(), "Bounce");
    EXPECT_EQ(editor.durationSlider()->readoutText(), "1.25s");
    EXPECT_EQ(editor.delaySlider()->readoutText(), "0.50s");
    EXPECT_EQ(editor.easingMenu()->currentTitle(), "Ease Out");
}

TEST(MenuPicker, ReportsTheUsersChoiceOnlyAndHidesAnEmptyLabel) {
    MenuPicker picker({"Fill", "Fit", "Stretch"});
    EXPECT_FALSE(picker.label()->isVisibleTo(&picker));
    std::vector<int> chosen;
    QObject::connect(&picker, &MenuPicker::indexChosen, [&](int i) { chosen.push_back(i); });
    picker.setCurrentIndex(2);
    EXPECT_EQ(picker.currentIndex(), 2);
    EXPECT_EQ(picker.currentTitle(), "Stretch");
    EXPECT_TRUE(chosen.empty());
    QTest::keyClick(picker.menu(), Qt::Key_Up);
    EXPECT_EQ(chosen, std::vector<int>{1});
    MenuPicker labelled({"A"}, QStringLiteral("Mode"));
    EXPECT_TRUE(labelled.label()->isVisibleTo(&labelled));
}

// ---- small parts -----------------------------------------------------------------------------

TEST(AlphaColorWell, ReportsAChoiceWithItsOpacityAndTakesTheHostsQuietly) {
    AlphaColorWell well;
    std::vector<CodableColor> chosen;
    QObject::connect(&well, &AlphaColorWell::colorChosen, [&](const CodableColor& c) { chosen.push_back(c); });
    well.setColor({0, 1, 0, 1});
    EXPECT_TRUE(chosen.empty());
    well.choose({1, 0, 0, 0.5});
    EXPECT_EQ(chosen, (std::vector<CodableColor>{CodableColor{1, 0, 0, 0.5}}));
    EXPECT_EQ(well.color(), (CodableColor{1, 0, 0, 0.5}));
    // A colour of another model comes back as its sRGB components.
    const CodableColor fromHsv = fromQColor(QColor::fromHsvF(0, 1, 1, 0.25f));
    EXPECT_NEAR(fromHsv.red, 1, 1e-4);
    EXPECT_NEAR(fromHsv.green, 0, 1e-4);
    EXPECT_NEAR(fromHsv.alpha, 0.25, 1e-4);
}

TEST(CaptionLabel, ShowsOutsideTextAsPlainText) {
    QWidget parent;
    QLabel* label = captionLabel(QStringLiteral("<b>clip.mov</b>"), &parent);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->font().pixelSize(), 10);
    EXPECT_EQ(symbolGlyph("wand.and.stars"), QString::fromUtf8("\u2726"));
    EXPECT_TRUE(symbolGlyph("no.such.symbol").isEmpty());
}

}  // namespace
}  // namespace zelvo::controls
