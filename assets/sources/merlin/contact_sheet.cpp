// SPDX-License-Identifier: GPL-3.0-or-later
// Renders every animation of a character file as a contact sheet: one PNG per animation,
// a row of frames at the given scale, to check the art by eye after build_merlin.py.
// Usage: merlin_contact_sheet <character file> <output folder> [scale] [frames]
#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "character/engine/CharacterLibrary.h"
#include "character/engine/FigureRenderer.h"
#include "character/engine/PoseTimeline.h"

using namespace vellori;

namespace {

// `frames` must be at least 1, or the sheet would have no width to paint on; main() raises smaller
// values.
QImage sheetOf(const CharacterData& character, const Animation& animation, FigureRenderer& renderer, qreal scale,
               int frames)
{
    const QSize cell = (QSizeF(character.size) * scale).toSize();
    QImage sheet(cell.width() * frames, cell.height(), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xe8, 0xe8, 0xe0));
    QPainter painter(&sheet);
    const PoseTimeline timeline(character, animation, FigurePose::rest(character));
    for (int frame = 0; frame < frames; ++frame) {
        // Spreads the frames evenly from the start to the very end: with a duration of 1400 and 8
        // frames the times are 0, 200, 400 and so on up to 1400. A single frame shows time 0,
        // which also keeps the divisor from being zero.
        const int at = frames > 1 ? timeline.duration() * frame / (frames - 1) : 0;
        QImage image = renderer.render(timeline.poseAt(at), scale);
        // Makes the painter draw pixel for pixel; with a higher ratio the image would come out
        // smaller than its cell.
        image.setDevicePixelRatio(1.0);
        painter.drawImage(QPoint(frame * cell.width(), 0), image);
        painter.drawText(QRect(frame * cell.width() + 4, 2, cell.width(), 14), Qt::AlignLeft, QString::number(at));
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when constructed;
    // "offscreen" lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: merlin_contact_sheet <character file> <output folder> [scale] [frames]\n");
        return 2;
    }
    const qreal scale = arguments.size() > 3 ? arguments[3].toDouble() : 2.0;
    const int frames = arguments.size() > 4 ? arguments[4].toInt() : 8;
    try {
        CharacterLibrary library;
        const auto character = library.load(arguments[1]);
        FigureRenderer renderer(character);
        // The result is not checked here: if the folder cannot be made, saving into it fails below
        // and ends the run with status 1.
        QDir().mkpath(arguments[2]);
        for (const auto& [key, animation] : character->animations) {
            const QString path = QDir(arguments[2]).filePath(animation.name + QStringLiteral(".png"));
            // A frame count that is not a number reads as 0 and is raised to 1 here.
            if (!sheetOf(*character, animation, renderer, scale, std::max(1, frames)).save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
