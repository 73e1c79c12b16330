// SPDX-License-Identifier: GPL-3.0-or-later
// Where he may stand among the screens: after a drag, after the screens change, and where
// the windows' points put him on a screen of another size.
#include <gtest/gtest.h>

#include "character/engine/ScreenPlacement.h"

using namespace vellori;

namespace {

const QSize figure(128, 128);
const QRect wide(0, 0, 1280, 1024);
const QRect besideIt(1280, 0, 1024, 768);

qint64 areaOn(const QRect& frame, const QList<QRect>& screens)
{
    qint64 best = 0;
    for (const QRect& screen : screens) {
        const QRect common = frame.intersected(screen);
        best = std::max(best, common.isEmpty() ? 0 : qint64(common.width()) * common.height());
    }
    return best;
}

} // namespace

TEST(KeepHalfOnScreen, LeavesAtLeastHalfOfHimOnAScreenAndMovesHimNoFurther)
{
    const struct {
        QPoint dragged;
        QList<QRect> screens;
    } cases[] = {
        {{1206, 940}, {wide}},            // a corner of him left on screen
        {{-120, -120}, {wide}},
        {{5000, 300}, {wide}},
        {{1250, 900}, {wide, besideIt}},  // across the seam: on the second screen
        {{2290, 900}, {wide, besideIt}},  // below the smaller second screen
    };
    for (const auto& entry : cases) {
        const QPoint kept = keepHalfOnScreen(QRect(entry.dragged, figure), entry.screens);
        EXPECT_GE(areaOn(QRect(kept, figure), entry.screens) * 2, qint64(figure.width()) * figure.height())
            << entry.dragged.x() << "," << entry.dragged.y();
    }
    // Where half of him is already on screen, a drag goes where the hand put him.
    EXPECT_EQ(keepHalfOnScreen(QRect(QPoint(1180, 400), figure), {wide}), QPoint(1180, 400));
    EXPECT_EQ(keepHalfOnScreen(QRect(QPoint(1250, 400), figure), {wide, besideIt}), QPoint(1250, 400));
}

TEST(BringOntoScreens, PutsHimWholeOnTheNearestScreenWhenHisIsGone)
{
    const QRect left(0, 0, 1280, 1024);
    const QRect smaller(0, 0, 800, 600);
    // His screen removed: onto the one that is left, as near as may be.
    EXPECT_EQ(bringOntoScreens(QRect(QPoint(1500, 300), figure), {left}), QPoint(1280 - 128, 300));
    // A resolution lowered: inside the new one.
    EXPECT_EQ(bringOntoScreens(QRect(QPoint(1100, 900), figure), {smaller}), QPoint(800 - 128, 600 - 128));
    // Whole on a screen already: he stays.
    EXPECT_EQ(bringOntoScreens(QRect(QPoint(1300, 100), figure), {left, besideIt}), QPoint(1300, 100));
    // Larger than the screen: his top-left on it.
    EXPECT_EQ(bringOntoScreens(QRect(QPoint(50, 50), QSize(900, 900)), {smaller}), QPoint(0, 0));
}

TEST(FromLayoutPoint, KeepsHisPlaceBesideTheCentredWindows)
{
    const QSize layout(1280, 1024);
    EXPECT_EQ(fromLayoutPoint(QPoint(465, 175), layout, QRect(0, 0, 1280, 1024)), QPoint(465, 175));
    // A 1280x1024 screen at scale 1.5 is 853x683 in the windows' units: the splash, 296x196
    // and centred, must not be under him.
    const QRect scaled(0, 0, 853, 683);
    const QRect splash(QPoint((853 - 296) / 2, (683 - 196) / 2), QSize(296, 196));
    const QPoint atIntro = fromLayoutPoint(QPoint(465, 175), layout, scaled);
    EXPECT_FALSE(QRect(atIntro, figure).intersects(splash));
    EXPECT_EQ(atIntro - splash.topLeft(), QPoint(465, 175) - QPoint(492, 414));
    // A screen's offset among several screens counts.
    EXPECT_EQ(fromLayoutPoint(QPoint(55, 175), layout, QRect(1280, 0, 1280, 1024)), QPoint(1335, 175));
}

TEST(FittingFactor, ClampsASizeThatDoesNotFitTheScreen)
{
    const double factors[] = {1.0, 1.5, 2.0, 3.0};
    EXPECT_EQ(fittingFactor(3.0, figure, QRect(0, 0, 1280, 1024), factors), 3.0);
    EXPECT_EQ(fittingFactor(3.0, figure, QRect(0, 0, 800, 300), factors), 2.0);
    EXPECT_EQ(fittingFactor(2.0, figure, QRect(0, 0, 800, 190), factors), 1.0);
    EXPECT_EQ(fittingFactor(1.5, figure, QRect(0, 0, 100, 100), factors), 1.0);
}

TEST(ClampToScreen, PlacesTheFrameInsideTheAvailableArea)
{
    const QRect available(0, 0, 800, 600);
    const QSize size(128, 128);
    const struct {
        QPoint asked;
        QPoint placed;
    } cases[] = {
        {{55, 175}, {55, 175}},     // inside: unchanged
        {{-20, -5}, {0, 0}},        // off the top-left corner
        {{700, 550}, {672, 472}},   // the frame would stick out right and below
        {{672, 472}, {672, 472}},   // touching the edge is inside
        {{5000, -300}, {672, 0}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(clampToScreen(entry.asked, size, available), entry.placed) << entry.asked.x() << "," << entry.asked.y();
}
