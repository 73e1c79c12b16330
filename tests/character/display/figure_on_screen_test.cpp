// SPDX-License-Identifier: GPL-3.0-or-later
// Merlin on a real X display at the screen scale of QT_SCALE_FACTOR: the pixels on screen
// are the picture he renders, whole, with no rows or columns cut out by the window shape.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "../engine/EngineTestSupport.h"
#include "EngineProbe.h"
#include "character/engine/CharacterEngine.h"
#include "character/engine/CharacterLibrary.h"
#include "character/engine/FigureRenderer.h"
#include "character/engine/FigureWindow.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

// How far two pixels are apart, colour by colour.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

TEST(FigureOnScreen, IsDrawnWholeAtTheScreenScale)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (run inside scripts/headless.sh)";
    QStringList spoken;
    CharacterLibrary library;
    CharacterEngine engine(library, nullptr, fakeSpeech(&spoken));
    const AgentClientId client = engine.openClient("Main");
    engine.load(client, "Merlin", "Merlin.acs");
    engine.moveTo(client, "Merlin", 100, 100, 0);
    engine.show(client, "Merlin", ShowArgument::Omitted);
    Figure& figure = *EngineProbe(engine).figure("Merlin");
    ASSERT_TRUE(waitUntil([&] { return figure.activity() == FigureActivity::Resting && figure.window().windowHandle()->isExposed(); }));
    spin(300);  // let the last frame reach the screen

    const qreal ratio = figure.window().devicePixelRatioF();
    EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    FigureRenderer renderer(library.load("Merlin.acs"));
    const QImage frame = renderer.render(FigurePose::rest(figure.character()), ratio);
    QScreen* screen = figure.window().screen();
    const QImage shot = screen->grabWindow(0, 100, 100, 128, 128).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shot.size(), frame.size()) << "screenshot and frame differ in size";

    // Solid pixels of the picture must show on screen as drawn. The eyes may be mid-blink,
    // so a few pixels are let off; a row or column cut out by the shape is not.
    int solid = 0;
    int wrong = 0;
    std::vector<int> wrongInRow(size_t(frame.height()));
    std::vector<int> solidInRow(size_t(frame.height()));
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb drawn = frame.pixel(x, y);
            if (qAlpha(drawn) < 255)
                continue;
            ++solid;
            ++solidInRow[size_t(y)];
            if (distance(drawn, shot.pixel(x, y)) > 24) {
                ++wrong;
                ++wrongInRow[size_t(y)];
            }
        }
    }
    int rowsCut = 0;
    for (size_t y = 0; y < wrongInRow.size(); ++y)
        rowsCut += solidInRow[y] > 8 && wrongInRow[y] * 2 > solidInRow[y];
    EXPECT_GT(solid, frame.width() * frame.height() / 5);
    EXPECT_LT(wrong, solid / 100) << wrong << " of " << solid << " solid pixels are not on screen";
    EXPECT_EQ(rowsCut, 0);
    if (!qEnvironmentVariableIsEmpty("VELLORI_SCREENSHOT_DIR"))
        shot.save(QStringLiteral("%1/figure-at-%2.png").arg(qEnvironmentVariable("VELLORI_SCREENSHOT_DIR")).arg(ratio));
}

} // namespace
