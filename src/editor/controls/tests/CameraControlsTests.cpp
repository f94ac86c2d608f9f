// The camera shape tiles, the More button and its popover, the popover's placement and the
// anchor-point grid.
#include "editor/controls/AnchorPointGrid.h"
#include "editor/controls/CameraShapePicker.h"
#include "editor/controls/Popover.h"
#include "model/CameraShapeOptions.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

namespace zelvo::controls {
namespace {

using Kind = MaskShape::Kind;

// The accent is the palette's highlight colour.
QColor accent() { return QApplication::palette().color(QPalette::Highlight); }

QColor alpha(QColor color, double a) {
    color.setAlphaF(a);
    return color;
}

void hover(QWidget& widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget.mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

TEST(CameraShapeButton, SelectedWinsOverHoverAndHoverOverRest) {
    struct Case {
        bool selected, hovered;
        QColor glyph, fill;
    };
    const Case cases[] = {
        {false, false, Theme::textSecondary(), Theme::surfaceTertiary()},
        {false, true, Qt::white, alpha(Qt::white, 0.10)},
        {true, false, accent(), alpha(accent(), 0.15)},
        {true, true, accent(), alpha(accent(), 0.15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "selected " << c.selected << " hovered " << c.hovered);
        CameraShapeButton tile(QStringLiteral("Circle"), QStringLiteral("circle.fill"), MaskShape(Kind::circle));
        tile.resize(56, tile.sizeHint().height());
        tile.setSelected(c.selected);
        hover(tile, c.hovered);
        EXPECT_EQ(tile.isHovered(), c.hovered);
        EXPECT_EQ(tile.glyphColor().rgba(), c.glyph.rgba());
        EXPECT_EQ(tile.fillColor().rgba(), c.fill.rgba());
        // The silhouette's middle shows the glyph colour; the tile's edge its fill over the window.
        const QImage picture = tile.grab().toImage();
        EXPECT_EQ(QColor(picture.pixel(28, 8 + 9)).rgb(), c.glyph.rgb());
        const QColor window = tile.palette().color(QPalette::Window);
        const QColor edge = picture.pixel(28, 2);
        const double a = c.fill.alphaF();
        EXPECT_NEAR(edge.red(), a * c.fill.red() + (1 - a) * window.red(), 2);
        EXPECT_NEAR(edge.blue(), a * c.fill.blue() + (1 - a) * window.blue(), 2);
    }
}

TEST(CameraShapeButton, LeavesItsHoverLookWhenHidden) {
    CameraShapeButton tile(QStringLiteral("Kite"), QStringLiteral("diamond.fill"), MaskShape(Kind::kite));
    tile.show();
    hover(tile, true);
    tile.hide();
    EXPECT_FALSE(tile.isHovered());
}

TEST(CameraShapeGlyph, FiguresComeFromTheMaskOutlineAndPlainShapesFromTheirSymbol) {
    for (const Kind kind : {Kind::none, Kind::rectangle, Kind::roundedRectangle, Kind::squiggle, Kind::image})
        EXPECT_FALSE(cameraShapeGlyph(MaskShape(kind)).has_value()) << MaskShape(kind).caseName();
    for (const CameraShapeOption& option : cameraMoreShapes()) {
        SCOPED_TRACE(std::string(option.label));
        const std::optional<QPainterPath> glyph = cameraShapeGlyph(option.mask);
        ASSERT_TRUE(glyph.has_value());
        const QRectF bounds = glyph->boundingRect();
        EXPECT_FALSE(bounds.isEmpty());
        EXPECT_TRUE(QRectF(0, 0, 16, 16).adjusted(-0.01, -0.01, 0.01, 0.01).contains(bounds));
        // The figure spans the frame one way at least.
        EXPECT_GE(std::max(bounds.width(), bounds.height()), 15);
    }
    // Nonagon and decagon share a symbol but not a silhouette.
    const QPainterPath nonagon = *cameraShapeGlyph(MaskShape(Kind::nonagon));
    const QPainterPath decagon = *cameraShapeGlyph(MaskShape(Kind::decagon));
    EXPECT_NE(nonagon.elementCount(), decagon.elementCount());
}

class MoreShapes : public ::testing::Test {
protected:
    void SetUp() override {
        host_.resize(296, 120);
        more_ = new CameraMoreShapesButton(&host_);
        more_->move(220, 10);
        more_->resize(more_->sizeHint());
        host_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    }

    void open() {
        QTest::mouseClick(more_, Qt::LeftButton);
        ASSERT_TRUE(more_->popover()->isVisible());
    }

    QWidget host_;
    CameraMoreShapesButton* more_ = nullptr;
};

TEST_F(MoreShapes, PressOpensElevenTilesThreeToARow) {
    QSignalSpy opened(more_, &CameraMoreShapesButton::opened);
    open();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(more_->popover()->width(), CameraMoreShapesButton::kPopoverWidth);
    const auto& tiles = more_->tiles();
    ASSERT_EQ(tiles.size(), 11u);
    EXPECT_EQ(tiles.front()->text(), QStringLiteral("Octagon"));
    EXPECT_EQ(tiles.back()->text(), QStringLiteral("Pebble"));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(tiles[i]->text().toStdString());
        const QRect g = tiles[i]->geometry();
        EXPECT_EQ(g.x(), tiles[i % 3]->geometry().x());
        EXPECT_EQ(g.y(), tiles[i - i % 3]->geometry().y());
        EXPECT_EQ(g.width(), tiles[0]->width());
    }
    EXPECT_EQ(tiles[0]->x(), CameraMoreShapesButton::kPadding);
    EXPECT_EQ(tiles[2]->geometry().right() + 1, CameraMoreShapesButton::kPopoverWidth - CameraMoreShapesButton::kPadding);
    EXPECT_EQ(tiles[3]->y() - tiles[0]->geometry().bottom() - 1, 8);
    // Every press opens it again and says so again.
    more_->popover()->close();
    open();
    EXPECT_EQ(opened.count(), 2);
}

TEST_F(MoreShapes, AChoiceReportsItsIndexThenCloses) {
    open();
    QSignalSpy closed(more_->popover(), &Popover::closed);
    std::vector<int> chosen;
    bool openWhenChosen = false;
    QObject::connect(more_, &CameraMoreShapesButton::optionChosen, [&](int index) {
        chosen.push_back(index);
        openWhenChosen = more_->popover()->isVisible();
    });
    QTest::mouseClick(more_->tiles()[6], Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<int>{6});
    EXPECT_EQ(cameraMoreShapes()[6].label, "Kite");
    EXPECT_TRUE(openWhenChosen);
    EXPECT_FALSE(more_->popover()->isVisible());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(MoreShapes, AHostMayRebuildItselfWhileHandlingAChoice) {
    open();
    QObject::connect(more_, &CameraMoreShapesButton::optionChosen, [&](int) { delete more_; });
    QPointer<QAbstractButton> tile = more_->tiles()[0];
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_TRUE(tile.isNull());
}

TEST_F(MoreShapes, EscapeAndOutsideClicksCloseIt) {
    open();
    QSignalSpy closed(more_->popover(), &Popover::closed);
    QTest::keyClick(more_->popover(), Qt::Key_Escape);
    EXPECT_FALSE(more_->popover()->isVisible());
    open();
    QTest::mouseClick(more_->popover(), Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FALSE(more_->popover()->isVisible());
    EXPECT_EQ(closed.count(), 2);
}

TEST_F(MoreShapes, HighlightsTheTileOfTheLayersMaskOnly) {
    struct Case {
        std::optional<MaskShape> mask;
        std::vector<bool> selected;
    };
    const std::vector<bool> none(11, false);
    auto only = [&](std::size_t index) {
        std::vector<bool> v = none;
        v[index] = true;
        return v;
    };
    const Case cases[] = {
        {MaskShape(Kind::octagon), only(0)},
        {MaskShape::star(5), only(4)},
        {MaskShape::star(6), none},
        {MaskShape(Kind::tarnBlob3), only(10)},
        {MaskShape(Kind::circle), none},
        {std::nullopt, none},
    };
    for (const Case& c : cases) {
        more_->setSelectedShape(c.mask);
        std::vector<bool> selected;
        for (const CameraShapeButton* tile : more_->tiles()) selected.push_back(tile->isSelected());
        EXPECT_EQ(selected, c.selected) << (c.mask ? c.mask->caseName() : "no layer");
    }
}

TEST(Popover, OriginBelowAboveOrShiftedToStayWhole) {
    const QRect screen(0, 0, 1000, 800);
    const QSize size(240, 300);
    struct Case {
        const char* what;
        QRect anchor;
        QPoint origin;
    };
    const Case cases[] = {
        {"below, centred", {400, 100, 40, 20}, {300, 124}},
        {"above near the bottom", {400, 700, 40, 20}, {300, 396}},
        {"moved left at the right edge", {960, 100, 40, 20}, {760, 124}},
        {"moved right at the left edge", {0, 100, 40, 20}, {0, 124}},
        {"bottom-right corner", {980, 780, 20, 20}, {760, 476}},
    };
    for (const Case& c : cases) EXPECT_EQ(popoverOrigin(c.anchor, size, screen, 4), c.origin) << c.what;
    // Room for neither: the roomier side, then inside the screen.
    const QSize tall(240, 500);
    EXPECT_EQ(popoverOrigin({400, 300, 40, 20}, tall, screen, 4), QPoint(300, 300));
    EXPECT_EQ(popoverOrigin({400, 500, 40, 20}, tall, screen, 4), QPoint(300, 0));
    // Larger than the screen: its top-left corner stays visible.
    EXPECT_EQ(popoverOrigin({400, 100, 40, 20}, QSize(1200, 900), screen, 4), QPoint(0, 0));
    // A screen that does not start at the origin.
    EXPECT_EQ(popoverOrigin({1990, 10, 20, 20}, size, QRect(1000, 0, 1000, 800), 4), QPoint(1760, 34));
}

TEST(Popover, StaysOnTheScreenNearItsEdge) {
    QWidget window;
    window.resize(60, 30);
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(20, 5, 30, 20);
    const QRect area = window.screen()->availableGeometry();
    window.move(area.right() - 60, area.bottom() - 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Popover popover(anchor);
    auto* content = new QWidget;
    content->setFixedSize(240, 200);
    popover.setContent(content);
    popover.showAnchored();
    EXPECT_TRUE(popover.isVisible());
    EXPECT_TRUE(area.contains(popover.frameGeometry())) << "popover at " << popover.x() << "," << popover.y();
    // Above the control, since there is no room below.
    EXPECT_LE(popover.geometry().bottom(), anchor->mapToGlobal(QPoint(0, 0)).y());
}

TEST(AnchorPointGrid, NinePointsRowByRow) {
    const char* names[] = {"TL", "T", "TR", "L", "C", "R", "BL", "B", "BR"};
    for (int i = 0; i < 9; ++i) {
        const AnchorGridPoint& entry = anchorGridPoints()[std::size_t(i)];
        EXPECT_EQ(entry.name, names[i]);
        EXPECT_EQ(entry.point, QPointF(0.5 * (i % 3), 0.5 * (i / 3)));
    }
}

TEST(AnchorPointGrid, ACellHoldsAnAnchorStrictlyWithinATenth) {
    struct Case {
        QPointF anchor;
        int selected;  // -1: none
    };
    const Case cases[] = {
        {{0.5, 0.5}, 4}, {{0.05, 0.95}, 6}, {{0.25, 0.25}, -1}, {{1, 1}, 8},
        {{0.0999, 0}, 0}, {{0.1, 0}, -1},  {{0, 0.1}, -1},      {{0.59, 0.41}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.anchor.x() << ", " << c.anchor.y());
        AnchorPointGrid grid;
        grid.setAnchor(c.anchor.x(), c.anchor.y());
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(isAnchorCellSelected(c.anchor, anchorGridPoints()[std::size_t(i)].point), i == c.selected) << i;
            EXPECT_EQ(grid.isCellSelected(i), i == c.selected) << i;
        }
    }
}

TEST(AnchorPointGrid, APressReportsTheCellsPointAndShowsIt) {
    AnchorPointGrid grid;
    grid.show();
    EXPECT_EQ(grid.size(), QSize(92, 92));
    QSignalSpy chosen(&grid, &AnchorPointGrid::anchorChosen);
    QTest::mouseClick(grid.cell(8), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toDouble(), 1.0);
    EXPECT_EQ(chosen[0][1].toDouble(), 1.0);
    EXPECT_TRUE(grid.isCellSelected(8));
    // The host's own value shows without a report.
    grid.setAnchor(0, 0.5);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_TRUE(grid.isCellSelected(3));
    // Selected: accent dot 12 across on the accent 0.15 fill; otherwise an 8-point tertiary dot.
    const QImage selected = grid.cell(3)->grab().toImage();
    EXPECT_EQ(QColor(selected.pixel(14 + 4, 14)).rgb(), accent().rgb());
    const QImage idle = grid.cell(8)->grab().toImage();
    EXPECT_EQ(QColor(idle.pixel(14, 14)).rgb(), Theme::textTertiary().rgb());
    EXPECT_EQ(QColor(idle.pixel(14 + 5, 14)).rgb(), Theme::surfaceTertiary().rgb());
}

}  // namespace
}  // namespace zelvo::controls
