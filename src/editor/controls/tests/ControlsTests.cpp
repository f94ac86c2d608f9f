#include "editor/controls/PanelControls.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/controls/ValueSlider.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include <cmath>
#include <memory>

namespace zelvo::controls {
namespace {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "zelvo-controls";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

TEST(PanelToggleRow, OnlyTheCapsuleFlipsTheValue) {
    PanelToggleRow row(QStringLiteral("Show clicks"), false);
    row.resize(296, 36);
    row.show();
    std::vector<bool> reported;
    QObject::connect(&row, &PanelToggleRow::toggled, [&](bool on) { reported.push_back(on); });
    QTest::mouseClick(row.label(), Qt::LeftButton);
    EXPECT_FALSE(row.toggle()->isChecked());
    EXPECT_TRUE(reported.empty());
    QTest::mouseClick(row.toggle(), Qt::LeftButton);
    EXPECT_TRUE(row.toggle()->isChecked());
    EXPECT_EQ(reported, std::vector<bool>{true});
    EXPECT_EQ(row.toggle()->size(), ToggleSwitch::kSize);
}

TEST(ToggleSwitch, KnobRestsAtTheEdgeOfItsValueOnTheValuesColour) {
    ToggleSwitch on;
    on.setChecked(true);
    ToggleSwitch off;
    EXPECT_EQ(on.knobPosition(), 1);
    EXPECT_EQ(off.knobPosition(), 0);
    const QImage onPicture = on.grab().toImage();
    const QImage offPicture = off.grab().toImage();
    // The knob is white at its edge; the track shows elsewhere.
    EXPECT_EQ(QColor(onPicture.pixel(26, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(offPicture.pixel(10, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(onPicture.pixel(6, 10)).rgb(), on.palette().color(QPalette::Highlight).rgb());
}

TEST(ValueSlider, ShowsItsValueThroughItsWriterAndReportsOnlyTheUsersChanges) {
    ValueSlider slider(SliderOptions::stepped(0, 1, 0.01, QString())
                           .readWith([](double v) { return QString::number(int(std::lround(v * 100))) + "%"; }, 36)
                           .captioned(QStringLiteral("Opacity")));
    std::vector<double> reported;
    QObject::connect(&slider, &ValueSlider::valueEdited, [&](double v) { reported.push_back(v); });
    slider.setValue(0.5);
    EXPECT_EQ(slider.readoutText(), QStringLiteral("50%"));
    EXPECT_EQ(slider.caption()->text(), QStringLiteral("Opacity"));
    slider.setValue(2);  // kept as given, the knob at the end; not reported
    EXPECT_DOUBLE_EQ(slider.value(), 2);
    EXPECT_EQ(slider.slider()->value(), slider.slider()->maximum());
    EXPECT_TRUE(reported.empty());
    slider.slider()->setValue(25);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_DOUBLE_EQ(reported[0], 0.25);
    EXPECT_EQ(slider.readoutText(), QStringLiteral("25%"));
}

TEST(ColorWell, ReportsAChosenColourAndKeepsItsOwnOnCancel) {
    ColorWell well(Qt::red);
    QColor answer;
    well.setChooser([&](const QColor&, QWidget*) { return answer; });
    std::vector<QColor> chosen;
    QObject::connect(&well, &ColorWell::colorChosen, [&](const QColor& c) { chosen.push_back(c); });
    well.click();  // cancelled: an invalid colour
    EXPECT_EQ(well.color(), QColor(Qt::red));
    answer = Qt::blue;
    well.click();
    EXPECT_EQ(well.color(), QColor(Qt::blue));
    EXPECT_EQ(chosen, std::vector<QColor>{QColor(Qt::blue)});
}

TEST(SegmentedPicker, ReportsANewSegmentOnce) {
    SegmentedPicker picker({"Transform", "Display", "Mask"});
    std::vector<int> reported;
    QObject::connect(&picker, &SegmentedPicker::currentIndexChanged, [&](int i) { reported.push_back(i); });
    picker.segment(0)->click();
    picker.segment(2)->click();
    EXPECT_EQ(picker.currentIndex(), 2);
    EXPECT_EQ(reported, std::vector<int>{2});
}

}  // namespace
}  // namespace zelvo::controls
