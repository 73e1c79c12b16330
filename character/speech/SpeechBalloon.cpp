// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/SpeechBalloon.h"

#include "base/AccessibleInterfaces.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QHideEvent>
#include <QShowEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QScopedValueRollback>
#include <QScreen>

namespace vellori {

namespace {

constexpr int padding = 8;
constexpr int cornerRadius = 10;
constexpr int tailLength = 16;
constexpr int tailHalfWidth = 7;
constexpr int outlineWidth = 2;
constexpr int minimumBodyWidth = 48;  // room for the tail's root and the corners
const QColor fillColour(0xff, 0xff, 0xe1);
const QColor outlineColour(0x20, 0x20, 0x20);

QFont balloonFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(10);
    return font;
}

QRect screenAround(const QRect& figure)
{
    const QScreen* screen = QGuiApplication::screenAt(figure.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

} // namespace

SpeechBalloon::SpeechBalloon(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint)
{
    // Kept from the window manager, as a tooltip is: a managed balloon, put away after a
    // sentence and shown again at another size, could come back as an empty frame.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFont(balloonFont());
    // Read by a screen reader as a notification is, when his voice does not say it already.
    setAccessibleRole(*this, QAccessible::StaticText);
    // The first layout of any text loads the font, tens of milliseconds; done now, it does
    // not hold up the voice of the first sentence, which waits for the balloon's layout.
    BalloonLayout(QStringLiteral("Hello"), font(), maxTextWidth, maxLines);
}

SpeechBalloon::~SpeechBalloon() = default;

void SpeechBalloon::startSpeech(const QString& text, const QRect& figure)
{
    // A balloon still up from the last sentence is put away first, so that showing it again
    // announces this one.
    if (announced_ && isVisible())
        hide();
    layout_ = std::make_unique<BalloonLayout>(text, font(), maxTextWidth, maxLines);
    // The whole sentence at once, not word by word: a screen reader reads it once, when the
    // balloon shows.
    setAccessibleName(text);
    shownLength_ = 0;
    figure_ = figure;
    place();
    update();
}

void SpeechBalloon::setAnnounced(bool announced)
{
    announced_ = announced;
    setAccessibleRole(*this, announced ? QAccessible::AlertMessage : QAccessible::StaticText);
}

void SpeechBalloon::announceNow()
{
    if (announced_)
        return;
    setAnnounced(true);
    if (!isVisible())
        return;  // announced when it shows
    // A screen reader announces an alert as it shows: the same balloon shows once more.
    const QScopedValueRollback keepSentence(showingAgain_, true);
    QWidget::setVisible(false);
    QWidget::setVisible(true);
}

void SpeechBalloon::setShownLength(int shownLength)
{
    if (shownLength == shownLength_)
        return;
    shownLength_ = shownLength;
    update();
    // No window manager keeps it on top: a window raised meanwhile is passed again.
    if (isVisible())
        raise();
}

void SpeechBalloon::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    raise();  // mapped again, an unmanaged window keeps its old place in the stack
}

void SpeechBalloon::setOutOfSight(bool outOfSight)
{
    if (outOfSight == outOfSight_)
        return;
    outOfSight_ = outOfSight;
    QWidget::setVisible(wanted_ && !outOfSight_);
}

void SpeechBalloon::setVisible(bool visible)
{
    wanted_ = visible;
    QWidget::setVisible(visible && !outOfSight_);
}

void SpeechBalloon::setAnchor(const QRect& figure)
{
    if (figure == figure_)
        return;
    figure_ = figure;
    if (layout_)
        place();
}

void SpeechBalloon::hideEvent(QHideEvent* event)
{
    // The layout of a long text runs to megabytes; a balloon that is put away needs none.
    // A hide by the desktop (another workspace) is not the end of the speech.
    if (!event->spontaneous() && !outOfSight_ && !showingAgain_) {
        layout_.reset();
        setAccessibleName(QString());  // a sentence said is not left to be read again
    }
    QWidget::hideEvent(event);
}

QStringList SpeechBalloon::visibleText() const
{
    return layout_ ? layout_->visibleText(shownLength_) : QStringList();
}

void SpeechBalloon::place()
{
    const QSize text = layout_->textSize();
    const QSize body(std::max(text.width() + 2 * padding, minimumBodyWidth),
                     text.height() + 2 * padding);
    // The outline lies outside the body: keep room for it at the screen's edges too.
    const QRect screen = screenAround(figure_).adjusted(outlineWidth, outlineWidth, -outlineWidth, -outlineWidth);
    placement_ = placeBalloon(body, figure_, screen, tailLength);
    // A pen's width of margin so the outline is not cut at the window's edge.
    setGeometry(placement_.frame().adjusted(-outlineWidth, -outlineWidth, outlineWidth,
                                            outlineWidth));
    // A mask rather than translucency: it shapes the window without a compositor.
    QPainterPathStroker stroker;
    stroker.setWidth(outlineWidth * 2);
    const QPainterPath shape = outline().united(stroker.createStroke(outline()));
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

QPainterPath SpeechBalloon::outline() const
{
    const QRect body = placement_.body.translated(-geometry().topLeft());
    const QPoint tip = placement_.tip - geometry().topLeft();
    QPainterPath path;
    path.addRoundedRect(QRectF(body).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);

    // The tail's root sits on its edge, opposite the tip, and reaches a little inside the
    // body so the two merge into one outline.
    QPolygonF tail;
    switch (placement_.tail) {
    case TailSide::Bottom:
        tail << QPointF(tip.x() - tailHalfWidth, body.bottom() - 2)
             << QPointF(tip.x() + tailHalfWidth, body.bottom() - 2) << QPointF(tip);
        break;
    case TailSide::Top:
        tail << QPointF(tip.x() - tailHalfWidth, body.top() + 2)
             << QPointF(tip.x() + tailHalfWidth, body.top() + 2) << QPointF(tip);
        break;
    case TailSide::Left:
        tail << QPointF(body.left() + 2, tip.y() - tailHalfWidth)
             << QPointF(body.left() + 2, tip.y() + tailHalfWidth) << QPointF(tip);
        break;
    case TailSide::Right:
        tail << QPointF(body.right() - 2, tip.y() - tailHalfWidth)
             << QPointF(body.right() - 2, tip.y() + tailHalfWidth) << QPointF(tip);
        break;
    }
    QPainterPath tailPath;
    tailPath.addPolygon(tail);
    tailPath.closeSubpath();
    return path.united(tailPath);
}

void SpeechBalloon::paintEvent(QPaintEvent*)
{
    if (!layout_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outlineColour, outlineWidth));
    painter.setBrush(fillColour);
    painter.drawPath(outline());

    painter.setPen(outlineColour);
    const QPoint textOrigin = placement_.body.topLeft() - geometry().topLeft()
        + QPoint(padding, padding);
    layout_->draw(painter, textOrigin, shownLength_);
}

} // namespace vellori
