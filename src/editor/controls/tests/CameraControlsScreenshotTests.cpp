// The camera panel's shape row, its More popover open, and the anchor-point grid, painted under
// Xvfb and written into the test's working folder for people to look at after a run.
#include "editor/controls/AnchorPointGrid.h"
#include "editor/controls/CameraShapePicker.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/Popover.h"
#include "model/CameraShapeOptions.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>


namespace zelvo::controls {
namespace {

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QLabel* header(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    label->setFont(systemFont(11, QFont::Medium));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textPrimary());
    label->setPalette(palette);
    return label;
}

// The camera panel's part that holds these blocks, as the panel lays it out.
class ShapePage final : public QWidget {
public:
    ShapePage() {
        setFixedWidth(296);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Theme::surfacePrimary());
        setPalette(palette);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 16, 0, 24);
        column->setSpacing(0);
        auto* headerRow = new QHBoxLayout;
        headerRow->setContentsMargins(16, 0, 16, 0);
        headerRow->addWidget(header(QStringLiteral("Shape"), this));
        headerRow->addStretch(1);
        more = new CameraMoreShapesButton(this);
        more->setSelectedShape(MaskShape(MaskShape::Kind::circle));
        headerRow->addWidget(more);
        column->addLayout(headerRow);
        column->addSpacing(8);
        auto* shapes = new QHBoxLayout;
        shapes->setContentsMargins(16, 0, 16, 0);
        shapes->setSpacing(6);
        for (const CameraShapeOption& option : cameraStandardShapes()) {
            auto* tile = new CameraShapeButton(fromView(option.label), fromView(option.icon), std::nullopt, this);
            tile->setSelected(option.label == "Circle");
            shapes->addWidget(tile);
        }
        column->addLayout(shapes);
        column->addSpacing(18);
        auto* divider = new QWidget(this);
        divider->setFixedHeight(1);
        divider->setAutoFillBackground(true);
        QPalette line = divider->palette();
        QColor hairline = Theme::textTertiary();
        hairline.setAlphaF(0.3);
        line.setColor(QPalette::Window, hairline);
        divider->setPalette(line);
        column->addWidget(divider);
        column->addSpacing(14);
        auto* anchorColumn = new QVBoxLayout;
        anchorColumn->setContentsMargins(16, 0, 16, 0);
        anchorColumn->setSpacing(6);
        anchorColumn->addWidget(header(QStringLiteral("Anchor Point"), this));
        anchor = new AnchorPointGrid(this);
        anchor->setAnchor(1, 1);
        anchorColumn->addWidget(anchor, 0, Qt::AlignLeft);
        column->addLayout(anchorColumn);
    }

    CameraMoreShapesButton* more = nullptr;
    AnchorPointGrid* anchor = nullptr;
};

TEST(CameraShapeScreenshot, ShapeRowMorePopoverAndAnchorGrid) {
    QApplication::setPalette(Theme::palette());
    ShapePage page;
    page.move(120, 120);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QPixmap closed = page.grab();

    QTest::mouseClick(page.more, Qt::LeftButton);
    Popover* popover = page.more->popover();
    ASSERT_TRUE(popover->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    page.more->setSelectedShape(MaskShape(MaskShape::Kind::octagon));
    QApplication::processEvents();
    // It hangs under the More button and stays whole on the screen.
    const QRect pageRect(page.mapToGlobal(QPoint(0, 0)), page.size());
    const QRect moreRect(page.more->mapToGlobal(QPoint(0, 0)), page.more->size());
    EXPECT_EQ(popover->y(), moreRect.bottom() + 1 + Popover::kGap);
    EXPECT_TRUE(popover->screen()->availableGeometry().contains(popover->geometry()));

    // Left: the panel; right: the panel with the popover where it opened.
    const QRect openRect = pageRect.united(popover->geometry());
    constexpr int kMargin = 24;
    QImage picture(QSize(closed.width() + openRect.width() + 3 * kMargin, openRect.height() + 2 * kMargin),
                   QImage::Format_RGB32);
    picture.fill(Theme::surfaceBase());
    {
        QPainter painter(&picture);
        painter.drawPixmap(kMargin, kMargin + pageRect.top() - openRect.top(), closed);
        const QPoint open(2 * kMargin + closed.width(), kMargin);
        painter.drawPixmap(open + pageRect.topLeft() - openRect.topLeft(), page.grab());
        painter.drawPixmap(open + popover->geometry().topLeft() - openRect.topLeft(), popover->grab());
    }
    ASSERT_TRUE(picture.save(QStringLiteral("camera-shape-blocks.png")));
    popover->close();
}

}  // namespace
}  // namespace zelvo::controls
