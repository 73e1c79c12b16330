// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <limits>
#include <vector>
#include <gtest/gtest.h>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "EngineProbe.h"
#include "EngineTestSupport.h"
#include "character/engine/CharacterEngine.h"
#include "character/engine/CharacterParser.h"
#include "character/engine/CharacterPortrait.h"
#include "character/engine/FigureRenderer.h"
#include "character/engine/FigureWindow.h"
#include "character/engine/X11FigureSurface.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

class FigureWindowTest : public ::testing::Test {
protected:
    FigureWindowTest()
    {
        client = engine.openClient("Main");
        engine.load(client, "Merlin", "Merlin.acs");
    }
    FigureWindow& window() { return probe.figure("Merlin")->window(); }
    bool resting()
    {
        return QTest::qWaitFor([&] { return probe.settled("Merlin"); }, 20000);
    }

    QStringList spoken;
    CharacterLibrary library;
    CharacterEngine engine{library, nullptr, fakeSpeech(&spoken)};
    EngineProbe probe{engine};
    AgentClientId client = 0;
};

TEST_F(FigureWindowTest, IsTheSizeOfHisArt)
{
    EXPECT_EQ(window().size(), QSize(128, 128));
}

TEST_F(FigureWindowTest, IsShapedToTheArt)
{
    engine.show(client, "Merlin", ShowArgument::Omitted);
    ASSERT_TRUE(resting());
    ASSERT_NE(window().windowHandle(), nullptr);
    const QRegion shape = window().windowHandle()->mask();  // what the window system is given
    EXPECT_TRUE(shape.contains(QPoint(64, 90)));   // the robe
    EXPECT_FALSE(shape.contains(QPoint(2, 2)));    // the empty corner lets clicks through
    EXPECT_FALSE(shape.contains(QPoint(125, 125)));
}

// The real frame timer: asked to gesture, he is drawn moving, and he comes back to the
// exact picture of his rest pose (eyes open or mid-blink), not to a frame close to it.
TEST_F(FigureWindowTest, AGestureIsDrawnOnTheFrameTimerAndEndsOnTheExactRestPicture)
{
    engine.show(client, "Merlin", ShowArgument::Omitted);
    ASSERT_TRUE(resting());
    FigureRenderer renderer(library.load("Merlin.acs"));
    const qreal ratio = window().devicePixelRatioF();
    FigurePose rest = FigurePose::rest(probe.figure("Merlin")->character());
    const QImage open = renderer.render(rest, ratio);
    rest.eyesClosed = true;
    const QImage shut = renderer.render(rest, ratio);
    const auto onScreen = [&] { return window().grab().toImage().convertToFormat(open.format()); };
    const auto atRest = [&] {
        const QImage shown = onScreen();
        return shown == open || shown == shut;
    };
    ASSERT_TRUE(atRest());

    engine.play(client, "Merlin", "Greet");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !atRest(); }, 10000)) << "the gesture was not drawn";
    ASSERT_TRUE(resting());
    EXPECT_TRUE(atRest());
}

TEST_F(FigureWindowTest, ADragMovesHimAndIsNotAClick)
{
    engine.moveTo(client, "Merlin", 300, 200, 0);
    engine.show(client, "Merlin", ShowArgument::Omitted);
    ASSERT_TRUE(resting());
    QSignalSpy clicks(&window(), &FigureWindow::clicked);
    const auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, window().mapToGlobal(local), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &event);
    };
    send(QEvent::MouseButtonPress, {64, 90}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {64, 90}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 1);

    send(QEvent::MouseButtonPress, {64, 90}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {94, 70}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {94, 70}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(window().pos(), QPoint(330, 180));
    // The next walk starts from where he was dropped: straight down, never from the old place.
    engine.moveTo(client, "Merlin", 330, 400, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().pos().y() > 180; }));
    EXPECT_EQ(window().pos().x(), 330);
}

// Only the rectangle that changed goes to the display again.
TEST(ChangedRect, HoldsEveryChangedPixelAndNoMore)
{
    QImage before(40, 30, QImage::Format_ARGB32_Premultiplied);
    before.fill(Qt::transparent);
    const auto with = [&](std::vector<QPoint> changed) {
        QImage after = before.copy();
        for (QPoint point : changed)
            after.setPixel(point, qRgba(10, 20, 30, 255));
        return after;
    };
    struct Case {
        const char* what;
        QImage after;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {"the same picture", before.copy(), QRect()},
        {"one pixel", with({{7, 5}}), QRect(7, 5, 1, 1)},
        {"the corners", with({{0, 0}, {39, 29}}), QRect(0, 0, 40, 30)},
        {"two apart", with({{30, 2}, {3, 20}}), QRect(3, 2, 28, 19)},
        {"the last column", with({{39, 10}, {39, 12}}), QRect(39, 10, 1, 3)},
        {"another size", QImage(41, 30, QImage::Format_ARGB32_Premultiplied), QRect(0, 0, 41, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(changedRect(before, c.after), c.expected) << c.what;
    EXPECT_EQ(changedRect(QImage(), before), before.rect()) << "nothing shown yet";
}

TEST(FigureRenderer, RendersCrisplyAtTwiceTheScaleAndHidesPropsAtRest)
{
    CharacterLibrary library;
    const auto merlin = library.load("Merlin.acs");
    FigureRenderer renderer(merlin);
    const FigurePose rest = FigurePose::rest(*merlin);
    const QImage single = renderer.render(rest, 1.0);
    const QImage twice = renderer.render(rest, 2.0);
    EXPECT_EQ(single.size(), QSize(128, 128));
    EXPECT_EQ(twice.size(), QSize(256, 256));
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    // The same picture at both scales: the silhouettes differ only by edge pixels.
    const auto area = [](const QRegion& region) {
        int pixels = 0;
        for (const QRect& rect : region)
            pixels += rect.width() * rect.height();
        return pixels;
    };
    const int silhouette = area(opaqueRegion(single));
    EXPECT_GT(silhouette, 128 * 128 / 4);
    EXPECT_LT(area(opaqueRegion(single).xored(opaqueRegion(twice))), silhouette / 20);
    EXPECT_EQ(qAlpha(twice.pixel(4, 4)), 0);
    // The book is drawn only while reading: at rest its place shows the robe.
    FigurePose reading = rest;
    reading.parts[size_t(merlin->partIndex("book"))].visible = true;
    EXPECT_NE(renderer.render(reading, 2.0), twice);
}

// How far the picture moves decides whether a frame is drawn: a move is measured on the
// device, and any change of picture counts as far.
TEST(FigureRenderer, MeasuresHowFarThePictureMovesOnTheDevice)
{
    CharacterLibrary library;
    const auto merlin = library.load("Merlin.acs");
    FigureRenderer renderer(merlin);
    const FigurePose rest = FigurePose::rest(*merlin);
    const auto part = [&](FigurePose& pose, const char* id) -> PartPose& { return pose.parts[size_t(merlin->partIndex(id))]; };
    const double far = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void(FigurePose&)> change;
        qreal scale;
        double low;
        double high;
    };
    const std::vector<Case> cases = {
        {"nothing", [](FigurePose&) {}, 1.0, 0, 0},
        {"the head a quarter pixel right", [&](FigurePose& p) { part(p, "head").x = 0.25; }, 1.0, 0.25, 0.25},
        {"the same at twice the scale", [&](FigurePose& p) { part(p, "head").x = 0.25; }, 2.0, 0.5, 0.5},
        {"the robe, and with it the head, one pixel down", [&](FigurePose& p) { part(p, "robe").y = 1; }, 1.0, 1, 1},
        {"the head turned by a degree", [&](FigurePose& p) { part(p, "head").rotation = 1; }, 1.0, 0.3, 2},
        {"the hidden book moved far", [&](FigurePose& p) { part(p, "book").x = 40; }, 1.0, 0, 0},
        {"the book shown", [&](FigurePose& p) { part(p, "book").visible = true; }, 1.0, far, far},
        {"another mouth", [](FigurePose& p) { p.mouth = Viseme::Open; }, 1.0, far, far},
        {"the eyes shut", [](FigurePose& p) { p.eyesClosed = true; }, 1.0, far, far},
        {"the hat half faded", [&](FigurePose& p) { part(p, "hat").opacity = 0.5; }, 1.0, far, far},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FigurePose changed = rest;
        c.change(changed);
        const double shift = renderer.deviceShift(rest, changed, c.scale);
        EXPECT_GE(shift, c.low);
        EXPECT_LE(shift, c.high);
        EXPECT_EQ(renderer.deviceShift(changed, rest, c.scale), shift);
    }
}

// At fractional scales a logical pixel spans parts of two device pixels: the shape must
// still hold every visible device pixel, or he is drawn cut apart.
TEST(FigureShape, CoversEveryVisiblePixelAtEachScale)
{
    CharacterLibrary library;
    const auto merlin = library.load("Merlin.acs");
    FigureRenderer renderer(merlin);
    const FigurePose rest = FigurePose::rest(*merlin);
    const QRegion single = opaqueRegion(renderer.render(rest, 1.0));
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage frame = renderer.render(rest, ratio);
        const QRegion shape = opaqueRegion(frame);
        EXPECT_EQ(shape.boundingRect().united(QRect(0, 0, 128, 128)), QRect(0, 0, 128, 128));
        int uncovered = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x)
                uncovered += qAlpha(frame.pixel(x, y)) > 64 && !shape.contains(QPoint(int(x / ratio), int(y / ratio)));
        }
        EXPECT_EQ(uncovered, 0);
        // The same silhouette as at 1x, give or take its edge.
        int differing = 0;
        for (const QRect& rect : shape.xored(single))
            differing += rect.width() * rect.height();
        EXPECT_LT(differing, 128 * 4);
    }
}

// A small hostile file whose parts each cover everything: the cache keeps to its budget
// and the picture stays the same when parts have to be drawn again.
TEST(FigureRenderer, KeepsTheCacheOfPartsWithinItsBudget)
{
    const auto slabs = std::make_shared<const CharacterData>(
        CharacterParser::parse(QJsonDocument(slabCharacter(256, 24)).toJson()));
    FigureRenderer renderer(slabs);
    const FigurePose rest = FigurePose::rest(*slabs);
    const QImage first = renderer.render(rest, 2.0);
    EXPECT_LE(renderer.cachedBytes(), FigureRenderer::cacheBudgetBytes);
    EXPECT_GT(renderer.cachedBytes(), FigureRenderer::cacheBudgetBytes / 2);  // it does cache
    EXPECT_EQ(renderer.render(rest, 2.0), first);
    EXPECT_LE(renderer.cachedBytes(), FigureRenderer::cacheBudgetBytes);
    EXPECT_EQ(first.pixel(10, 10), qRgb(0x83, 0x65, 0x47));  // the last slab lies on top
}

TEST(CharacterPortrait, FitsTheRestPoseIntoTheSplashPicture)
{
    CharacterLibrary library;
    const QPixmap portrait = CharacterPortrait::render(library.load("Merlin.acs"), QSize(120, 119), 2.0);
    EXPECT_EQ(portrait.deviceIndependentSize(), QSizeF(120, 119));
    const QImage image = portrait.toImage();
    EXPECT_EQ(image.size(), QSize(240, 238));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(120, 180)), 255);  // his robe, in the middle
}

} // namespace
