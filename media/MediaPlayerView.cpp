// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/MediaPlayerView.h"

#include <algorithm>
#include <utility>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "app/PaintedIcon.h"

namespace vellori {

namespace {

QString minutesAndSeconds(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

const QColor faceColor(0x20, 0x20, 0x28);
const QColor textColor(0xE0, 0xE0, 0xE8);
// A locked player looks locked: its text and buttons dim.
const QColor lockedColor(0x68, 0x68, 0x70);

// Light shapes that read on the player's dark face, drawn on a 32-unit grid. Painted at
// each use: a picture per view would stay in Qt's pixmap cache after the view is gone.
QIcon playbackIcon(bool pause)
{
    return paintedIcon([pause](QPainter& painter, const QRectF& frame, QIcon::Mode mode) {
        painter.translate(frame.topLeft());
        painter.scale(frame.width() / 32, frame.height() / 32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mode == QIcon::Disabled ? lockedColor : textColor);
        if (pause) {
            painter.drawRect(QRectF(7, 5, 6, 22));
            painter.drawRect(QRectF(19, 5, 6, 22));
        } else {
            painter.drawPolygon(QPolygonF({QPointF(8, 4), QPointF(27, 16), QPointF(8, 28)}));
        }
    });
}

// The position slider draws itself: the style keeps its pictures of a slider per palette,
// and every view has a palette of its own, so each media window would leave some behind.
class PositionSlider final : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRectF groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRectF handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // The current colour group: dim while the player is locked.
        const QColor fore = palette().color(QPalette::WindowText);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(groove.left(), groove.center().y() - 1.5, groove.width(), 3);
        painter.setBrush(lockedColor);
        painter.drawRoundedRect(track, 1.5, 1.5);
        painter.setBrush(fore);
        QRectF played = track;
        played.setRight(handle.center().x());
        painter.drawRoundedRect(played, 1.5, 1.5);
        const qreal radius = std::min(handle.width(), handle.height()) / 2 - 2;
        painter.drawEllipse(handle.center(), radius, radius);
        if (hasFocus()) {
            painter.setPen(QPen(fore, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(handle.center(), radius + 1.5, radius + 1.5);
        }
    }
};

void paintFace(QWidget& widget, const QColor& back, const QColor& fore)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::WindowText, fore);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, lockedColor);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

} // namespace

MediaPlayerView::MediaPlayerView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MediaPlayerView"));
    paintFace(*this, faceColor, textColor);

    // Sound alone shows a note; media with a picture shows the picture instead.
    picture_ = new QStackedWidget(this);
    nowPlaying_ = new QLabel(QStringLiteral("\u266B"), picture_);
    nowPlaying_->setAlignment(Qt::AlignCenter);
    QFont note = nowPlaying_->font();
    note.setPixelSize(64);
    nowPlaying_->setFont(note);
    paintFace(*nowPlaying_, Qt::black, QColor(0x80, 0x80, 0xFF));
    serverNotice_ = new QLabel(tr("The sound server is not answering. The player waits for it."), picture_);
    serverNotice_->setObjectName(QStringLiteral("serverNotice"));
    serverNotice_->setAlignment(Qt::AlignCenter);
    serverNotice_->setWordWrap(true);
    serverNotice_->setMargin(8);
    paintFace(*serverNotice_, Qt::black, textColor);
    picture_->addWidget(nowPlaying_);
    picture_->addWidget(serverNotice_);

    fileName_ = new QLabel(this);
    fileName_->setObjectName(QStringLiteral("fileName"));
    fileName_->setTextFormat(Qt::PlainText);  // a name like "<b>.mp3" is shown as typed
    fileName_->setContentsMargins(4, 0, 4, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(2);
    layout->addWidget(picture_, 1);
    layout->addWidget(fileName_);
    layout->addWidget(makeControlBar());

    // The player takes the focus at its play button; Tab goes on to the slider.
    setFocusProxy(playPause_);
    showFileName(QString());
    showPlaying(false);
}

QWidget* MediaPlayerView::makeControlBar()
{
    auto* bar = new QWidget(this);
    playPause_ = new QToolButton(bar);
    playPause_->setObjectName(QStringLiteral("playPause"));
    playPause_->setFocusPolicy(Qt::StrongFocus);
    playPause_->setAutoRaise(true);
    playPause_->setIconSize(QSize(16, 16));
    position_ = new PositionSlider(Qt::Horizontal, bar);
    position_->setObjectName(QStringLiteral("position"));
    position_->setFocusPolicy(Qt::StrongFocus);
    times_ = new QLabel(bar);

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(playPause_);
    layout->addWidget(position_, 1);
    layout->addWidget(times_);

    connect(playPause_, &QToolButton::clicked, this, [this] { emit playPauseRequested(); });
    // Positions set by the player are shown with signals blocked, so whatever reaches
    // here came from the user: a drag, a click on the groove or a key.
    connect(position_, &QSlider::valueChanged, this, [this](int value) { emit seekRequested(value); });
    return bar;
}

void MediaPlayerView::showFileName(const QString& fileName)
{
    fullName_ = fileName.isEmpty() ? QString() : QFileInfo(fileName).fileName();
    fileName_->setToolTip(fileName.isEmpty() ? QString() : QStringLiteral("<qt>%1</qt>").arg(fileName.toHtmlEscaped()));
    showElidedName();
    // Nothing to play or seek without a file.
    playPause_->setEnabled(!fileName.isEmpty());
    position_->setEnabled(!fileName.isEmpty());
    showDuration(0);
    showPosition(0);
}

QString MediaPlayerView::shownFileName() const
{
    return fullName_;
}

void MediaPlayerView::showPlaying(bool playing)
{
    playPause_->setIcon(playbackIcon(playing));
    playPause_->setToolTip(playing ? tr("Pause") : tr("Play"));
    playPause_->setAccessibleName(playPause_->toolTip());
}

QVideoWidget& MediaPlayerView::videoOutput()
{
    if (!video_) {
        video_ = new QVideoWidget(picture_);
        picture_->addWidget(video_);
        showPage();
    }
    return *video_;
}

QWidget* MediaPlayerView::takeVideoOutput()
{
    QVideoWidget* video = std::exchange(video_, nullptr);
    if (!video)
        return nullptr;
    picture_->removeWidget(video);
    video->hide();
    video->setParent(nullptr);
    showPage();
    return video;
}

void MediaPlayerView::showPicture(bool hasPicture)
{
    hasPicture_ = hasPicture;
    showPage();
}

void MediaPlayerView::showServerSilent(bool silent)
{
    serverSilent_ = silent;
    showPage();
}

void MediaPlayerView::showPage()
{
    if (serverSilent_)
        picture_->setCurrentWidget(serverNotice_);
    else if (hasPicture_ && video_)
        picture_->setCurrentWidget(video_);
    else
        picture_->setCurrentWidget(nowPlaying_);
}

void MediaPlayerView::showDuration(qint64 milliseconds)
{
    duration_ = milliseconds;
    const QSignalBlocker quiet(position_);
    position_->setRange(0, static_cast<int>(milliseconds));
    position_->setPageStep(std::max(1, static_cast<int>(milliseconds / 10)));
    position_->setSingleStep(std::max(1, static_cast<int>(milliseconds / 100)));
    // Positions that came before the length was known were held at the start; show where
    // the play is now rather than waiting for the next one.
    showPosition(positionNow_);
}

void MediaPlayerView::showPosition(qint64 milliseconds)
{
    positionNow_ = milliseconds;
    // While the user holds the handle, the handle is where the user puts it.
    if (!position_->isSliderDown()) {
        const QSignalBlocker quiet(position_);
        position_->setValue(static_cast<int>(milliseconds));
    }
    showTimes();
}

void MediaPlayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showElidedName();
}

void MediaPlayerView::showElidedName()
{
    const QString name = fullName_.isEmpty() ? tr("No media") : fullName_;
    const int room = std::max(0, fileName_->contentsRect().width());
    fileName_->setText(fileName_->fontMetrics().elidedText(name, Qt::ElideMiddle, room));
}

void MediaPlayerView::showTimes()
{
    times_->setText(minutesAndSeconds(positionNow_) + QStringLiteral(" / ") + minutesAndSeconds(duration_));
}

} // namespace vellori
