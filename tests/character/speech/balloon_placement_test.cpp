// SPDX-License-Identifier: GPL-3.0-or-later
// Where the balloon goes: above the figure, else beside it, else below, always on screen.
#include <gtest/gtest.h>

#include "character/speech/BalloonPlacement.h"

using namespace vellori;

namespace {

// Places a balloon of one size around figures in different spots of one screen, and checks the
// side it takes, its bounds and the tip of its tail. The tail's side is the side of the body
// facing the figure, so Bottom means that the balloon is above. A parameterised test covers
// figures with room on some side, and a last test covers those where the balloon must overlap the
// figure or be pushed back onto the screen.
const QRect screen(0, 0, 1280, 1024);
const QSize body(200, 80);
constexpr int tail = 16;

struct Case {
    // Becomes the end of the test's name, so it has to be unique and made of characters GoogleTest
    // accepts there.
    const char* name;
    QRect figure;
    TailSide expectedTail;
};

class BalloonPlacementCase : public testing::TestWithParam<Case> {};

TEST_P(BalloonPlacementCase, SitsBesideTheFigureOnScreen)
{
    const Case& c = GetParam();
    const BalloonPlacement placement = placeBalloon(body, c.figure, screen, tail);
    EXPECT_EQ(placement.tail, c.expectedTail);
    EXPECT_EQ(placement.body.size(), body);
    EXPECT_TRUE(screen.contains(placement.body)) << "off screen";
    EXPECT_FALSE(placement.body.intersects(c.figure)) << "covers the figure";
    // The tail ends next to the figure, on the side the balloon is on.
    const QRect nearFigure = c.figure.adjusted(-tail - 1, -tail - 1, tail + 1, tail + 1);
    EXPECT_TRUE(nearFigure.contains(placement.tip));
    switch (placement.tail) {
    case TailSide::Bottom:
        // QRect::bottom() is the last row inside the body, top + height - 1: a body 80 high at y =
        // 0 has its tip at 79 + 16 = 95.
        EXPECT_EQ(placement.tip.y(), placement.body.bottom() + tail);
        break;
    case TailSide::Top:
        EXPECT_EQ(placement.tip.y(), placement.body.top() - tail);
        break;
    case TailSide::Left:
        EXPECT_EQ(placement.tip.x(), placement.body.left() - tail);
        break;
    case TailSide::Right:
        EXPECT_EQ(placement.tip.x(), placement.body.right() + tail);
        break;
    }
    EXPECT_TRUE(placement.frame().contains(placement.body));
}

// Going above takes 80 + 16 = 96 rows, which the figures at y = 400 have and those at 0 or 10
// lack. TopRightCorner has no room on its right, so its balloon goes left; TopAndWide leaves 100
// columns on either side, too few for a body 200 wide, so its balloon goes below.
INSTANTIATE_TEST_SUITE_P(
    Figures, BalloonPlacementCase,
    testing::Values(Case{"Middle", QRect(500, 400, 128, 128), TailSide::Bottom},
                    Case{"NearLeftEdge", QRect(0, 400, 128, 128), TailSide::Bottom},
                    Case{"NearRightEdge", QRect(1160, 400, 120, 128), TailSide::Bottom},
                    Case{"AtTheTop", QRect(500, 10, 128, 128), TailSide::Left},
                    Case{"TopRightCorner", QRect(1150, 0, 128, 128), TailSide::Right},
                    Case{"TopAndWide", QRect(100, 0, 1080, 128), TailSide::Top}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(BalloonPlacement, StaysOnScreenWhenThereIsRoomNowhere)
{
    const QRect everywhere(0, 0, 1280, 1024);
    const BalloonPlacement placement = placeBalloon(body, everywhere, screen, tail);
    // Overlap cannot be avoided here, so staying on the screen is the one thing asked.
    EXPECT_TRUE(screen.contains(placement.body));

    // A figure dragged partly off the screen still gets its balloon on it.
    const BalloonPlacement offEdge = placeBalloon(body, QRect(-60, 500, 128, 128), screen, tail);
    // Centred on this figure, the body would start near x = -96, so it has to be shifted right.
    EXPECT_TRUE(screen.contains(offEdge.body));
}

} // namespace
