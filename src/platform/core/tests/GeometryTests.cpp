#include "platform/core/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zelvo {
namespace {

void expectNear(const Point& actual, const Point& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(AffineTransform, ComposesInApplicationOrder) {
    const Point p{3, 4};
    const AffineTransform scale = AffineTransform::scale(2, 3);
    const AffineTransform move = AffineTransform::translation(10, -5);
    // concatenated: the receiver first, then the argument.
    expectNear(scale.concatenated(move).apply(p), {16, 7});
    expectNear(move.concatenated(scale).apply(p), {26, -3});
    // translatedBy / scaledBy / rotatedBy put the new step before the existing transform.
    expectNear(move.scaledBy(2, 3).apply(p), scale.concatenated(move).apply(p));
    expectNear(scale.translatedBy(10, -5).apply(p), move.concatenated(scale).apply(p));
    // A quarter turn takes +x to +y (y grows downwards on screen, so this is clockwise there).
    expectNear(AffineTransform::rotation(std::numbers::pi / 2).apply(Point{1, 0}), {0, 1});
    expectNear(AffineTransform::identity().rotatedBy(std::numbers::pi).apply(p), {-3, -4});
    EXPECT_TRUE(AffineTransform::identity().isIdentity());
    EXPECT_FALSE(move.isIdentity());
}

TEST(AffineTransform, InvertsAndLeavesSingularUnchanged) {
    const AffineTransform t =
        AffineTransform::rotation(0.7).concatenated(AffineTransform::scale(2, 0.5)).translatedBy(3, -8);
    const AffineTransform inverse = t.inverted();
    for (const Point& p : {Point{0, 0}, Point{1, 2}, Point{-40, 17.5}}) {
        expectNear(inverse.apply(t.apply(p)), p);
        expectNear(t.apply(inverse.apply(p)), p);
    }
    const AffineTransform flat = AffineTransform::scale(0, 2);
    EXPECT_EQ(flat.inverted(), flat);
    const AffineTransform broken{std::nan(""), 0, 0, 1, 0, 0};
    EXPECT_TRUE(std::isnan(broken.inverted().a));
}

TEST(AffineTransform, MapsSizesAndRectBounds) {
    const AffineTransform quarter = AffineTransform::rotation(std::numbers::pi / 2);
    const Size s = quarter.apply(Size{4, 2});
    EXPECT_NEAR(s.width, -2, 1e-9);
    EXPECT_NEAR(s.height, 4, 1e-9);
    const Rect bounds = quarter.apply(Rect(0, 0, 4, 2));
    EXPECT_NEAR(bounds.x(), -2, 1e-9);
    EXPECT_NEAR(bounds.y(), 0, 1e-9);
    EXPECT_NEAR(bounds.width(), 2, 1e-9);
    EXPECT_NEAR(bounds.height(), 4, 1e-9);
    const Rect turned = AffineTransform::rotation(std::numbers::pi / 4).apply(Rect(0, 0, 2, 2));
    EXPECT_NEAR(turned.width(), 2 * std::sqrt(2.0), 1e-9);
}

TEST(Rect, ContainmentIsHalfOpenAndNegativeSizesStandardize) {
    const Rect r(10, 20, 30, 40);
    EXPECT_TRUE(r.contains(Point{10, 20}));
    EXPECT_TRUE(r.contains(Point{39.999, 59.999}));
    EXPECT_FALSE(r.contains(Point{40, 30}));
    EXPECT_FALSE(r.contains(Point{20, 60}));
    EXPECT_EQ(r.center(), (Point{25, 40}));

    const Rect flipped(40, 60, -30, -40);
    EXPECT_EQ(flipped.standardized(), r);
    EXPECT_EQ(flipped.minX(), 10);
    EXPECT_EQ(flipped.maxY(), 60);
    EXPECT_TRUE(flipped.contains(Point{10, 20}));
    EXPECT_EQ(flipped.intersection(r), r);
}

TEST(Rect, IntersectionUnionInsetAndOffset) {
    const Rect a(0, 0, 10, 10);
    const Rect b(5, 5, 10, 10);
    EXPECT_EQ(a.intersection(b), Rect(5, 5, 5, 5));
    EXPECT_TRUE(a.intersects(b));
    EXPECT_EQ(a.unionWith(b), Rect(0, 0, 15, 15));

    const Rect touching(10, 0, 5, 10);
    EXPECT_TRUE(a.intersection(touching).isEmpty());
    EXPECT_FALSE(a.intersects(touching));
    EXPECT_EQ(a.intersection(Rect(20, 20, 1, 1)), Rect());

    // Empty rects do not stretch a union.
    EXPECT_EQ(a.unionWith(Rect(100, 100, 0, 0)), a);
    EXPECT_EQ(Rect().unionWith(b), b);

    EXPECT_EQ(a.insetBy(2, 3), Rect(2, 3, 6, 4));
    EXPECT_EQ(a.insetBy(-1, -1), Rect(-1, -1, 12, 12));
    EXPECT_TRUE(a.insetBy(6, 1).isEmpty());
    EXPECT_EQ(a.offsetBy(-3, 4), Rect(-3, 4, 10, 10));

    EXPECT_TRUE(Rect(0, 0, std::nan(""), 5).isEmpty());
    EXPECT_TRUE((Size{0, 5}).isEmpty());
    EXPECT_FALSE((Size{0.5, 5}).isEmpty());
}

}  // namespace
}  // namespace zelvo
