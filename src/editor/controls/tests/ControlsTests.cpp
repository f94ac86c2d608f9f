#include "editor/controls/PanelControls.h"
#include "editor/controls/ToggleSwitch.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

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

TEST(ValueSlider, ShowsItsValueAndReportsOnlyTheUsersChanges) {
    ValueSlider slider(QStringLiteral("Opacity"), 0, 1, 0.5, 100,
                       [](double v) { return QString::number(int(v * 100)) + "%"; });
    std::vector<double> reported;
    QObject::connect(&slider, &ValueSlider::valueChanged, [&](double v) { reported.push_back(v); });
    EXPECT_EQ(slider.valueText(), QStringLiteral("50%"));
    slider.setValue(2);  // clamped, not reported
    EXPECT_DOUBLE_EQ(slider.value(), 1);
    EXPECT_TRUE(reported.empty());
    slider.slider()->setValue(25);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_DOUBLE_EQ(reported[0], 0.25);
    EXPECT_EQ(slider.valueText(), QStringLiteral("25%"));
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
