#include "ui/ApplicationLook.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolTip>

#include <functional>
#include <memory>

namespace zelvo {
namespace {

// The mean lightness of what the widget draws, 0 (black) to 1 (white).
double meanLightness(QWidget& widget) {
    widget.show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QImage picture = widget.grab().toImage();
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) sum += QColor(picture.pixel(x, y)).lightnessF();
    return sum / std::max<qsizetype>(1, qsizetype(picture.width()) * picture.height());
}

class ApplicationLook : public ::testing::Test {
protected:
    void SetUp() override {
        styleName_ = QApplication::style()->name();
        palette_ = QApplication::palette();
        applyApplicationLook();
    }
    void TearDown() override {
        QApplication::setStyle(QStyleFactory::create(styleName_));
        QApplication::setPalette(palette_);
        QToolTip::setPalette(palette_);
    }

private:
    QString styleName_;
    QPalette palette_;
};

struct StandardWidget {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

TEST_F(ApplicationLook, EveryStandardWidgetIsDrawnDark) {
    const StandardWidget widgets[] = {
        {"menu",
         [] {
             auto menu = std::make_unique<QMenu>();
             menu->addAction(QStringLiteral("Open Project\u2026"));
             menu->addAction(QStringLiteral("Save Project"));
             return menu;
         }},
        {"menu bar",
         [] {
             auto bar = std::make_unique<QMenuBar>();
             bar->addMenu(QStringLiteral("File"));
             bar->resize(300, 24);
             return bar;
         }},
        {"message box",
         [] {
             auto box = std::make_unique<QMessageBox>();
             box->setText(QStringLiteral("Export in Progress"));
             return box;
         }},
        {"file dialog",
         [] {
             auto dialog = std::make_unique<QFileDialog>();
             dialog->setOption(QFileDialog::DontUseNativeDialog, true);
             return dialog;
         }},
        {"combo box",
         [] {
             auto combo = std::make_unique<QComboBox>();
             combo->addItem(QStringLiteral("English"));
             return combo;
         }},
        {"scroll bar",
         [] {
             auto bar = std::make_unique<QScrollBar>(Qt::Vertical);
             bar->setRange(0, 100);
             bar->resize(14, 200);
             return bar;
         }},
    };
    const auto* look = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    for (const StandardWidget& entry : widgets) {
        SCOPED_TRACE(entry.name);
        const std::unique_ptr<QWidget> widget = entry.make();
        EXPECT_EQ(widget->palette().color(QPalette::Window), Theme::surfacePrimary());
        EXPECT_LT(meanLightness(*widget), 0.3);
    }
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), Theme::surfaceElevated());
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), Theme::textPrimary());
}

TEST_F(ApplicationLook, ACheckBoxStandsOutOfTheDarkWindowCheckedOrNot) {
    for (const Qt::CheckState state : {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked}) {
        SCOPED_TRACE(int(state));
        QCheckBox box(QStringLiteral("Disable Analytics"));
        box.setTristate(state == Qt::PartiallyChecked);
        box.setCheckState(state);
        box.resize(box.sizeHint());
        box.show();
        QCoreApplication::processEvents();
        const QImage picture = box.grab().toImage();
        QStyleOptionButton option;
        option.initFrom(&box);
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        ASSERT_FALSE(indicator.isEmpty());
        // The box's outline, at the middle of its left edge, against the window around it.
        const double window = double(Theme::surfacePrimary().lightnessF());
        double brightest = 0;
        for (int x = indicator.left(); x <= indicator.left() + 2; ++x)
            brightest = std::max(brightest, double(QColor(picture.pixel(x, indicator.center().y())).lightnessF()));
        EXPECT_GT(brightest - window, 0.25);
        // For people to look at after a run.
        if (state == Qt::Unchecked) picture.save(QStringLiteral("check-box-unchecked.png"));
    }
}

}  // namespace
}  // namespace zelvo
