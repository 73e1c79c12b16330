// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Media.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "app/Design.h"
#include "app/FileDialog.h"
#include "app/MediaPlayer.h"
#include "app/PaintedIcon.h"
#include "character/CharacterLink.h"
#include "windows/Forms.h"
#include "windows/Main_alrm.h"

namespace vellori {

namespace {
// Where the character stands while this window has it.
const Placement placement{QPoint(55, 175), 250, ShowArgument::EmptyVariant};

const QString mediaFilter = QStringLiteral(
    "All Files(*.*)|*.*|Wave File(*.wav)|*.wav|MIDI File(*.mid)|*.mid|MP3 File(*.mp3)|*.mp3|"
    "CD Audio Files(*.cda)|*.cda");
constexpr int mp3Filter = 4;

const FontDesign buttonFont{QStringLiteral("Lucida Sans"), 8.25, false, true};

// Two beamed notes on the window's blue, on a 64-unit grid: the media centre's own icon.
// Painted at each use, so that each opening of the window leaves no picture behind.
QIcon mediaIcon()
{
    return paintedIcon([](QPainter& painter, const QRectF& frame, QIcon::Mode) {
        painter.translate(frame.topLeft());
        painter.scale(frame.width() / 64, frame.height() / 64);
        painter.setPen(Qt::NoPen);
        painter.setBrush(designColor(0x00FF0000));
        painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        painter.setBrush(designColor(0x00FFC0C0));
        QPainterPath notes;
        for (const qreal x : {18.0, 42.0}) {
            painter.save();
            painter.translate(x, 46);
            painter.rotate(-20);
            painter.drawEllipse(QRectF(-7, -5, 14, 10));
            painter.restore();
            notes.addRect(QRectF(x + 4, 14, 3.5, 32));
        }
        notes.addPolygon(QPolygonF({QPointF(22, 12), QPointF(49.5, 8), QPointF(49.5, 16), QPointF(22, 20)}));
        painter.drawPath(notes.simplified());
    });
}

// The player's controls that Tab stops at, or the player itself when it has none.
std::vector<QWidget*> tabStops(QWidget& player)
{
    std::vector<QWidget*> stops;
    for (QWidget* child : player.findChildren<QWidget*>()) {
        if (child->focusPolicy() & Qt::TabFocus)
            stops.push_back(child);
    }
    if (stops.empty())
        stops.push_back(&player);
    return stops;
}

} // namespace

struct Media::Controls {
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    std::unique_ptr<MediaPlayer> MediaPlayer1;
    QString chosenFileName;  // the dialog's FileName, kept when it is cancelled
};

Media::Media(Forms& forms) : LinkedForm(forms, QStringLiteral("Media")) {}
Media::~Media() = default;

FormDesign Media::design() const
{
    return FormDesign{QStringLiteral("Media Center"), 4935, 3555, 0x8000000E,
                      FormDesign::Frame::TitleBarWithCloseBox, true};
}

void Media::createOwnControls(FormWindow& window)
{
    QWidget& client = window.client();
    ui_ = std::make_unique<Controls>();
    makeLabel(client, {.name = "Label1", .place = {0, 0, 615, 2535}, .back = 0x00FF0000});
    ui_->Command1 = makeButton(client, {"Command1", "&Open Media File", {120, 3120, 1455, 375}, 0x00FFC0C0, buttonFont});
    ui_->Command2 =
        makeButton(client, {"Command2", "&Play Media File", {1560, 3120, 1335, 375}, 0x00FF8080, buttonFont, false});
    makeLabel(client, {.name = "Label2", .place = {3000, 3000, 2175, 735}, .back = 0x00FF8080});
    ui_->Command3 = makeButton(client, {"Command3", "&Cancel", {3360, 3120, 1335, 375}, 0x00FFC0C0, buttonFont});
    // The band and the block are backgrounds: the player and the buttons lie on them.
    for (const char* block : {"Label2", "Label1"})
        client.findChild<QWidget*>(QString::fromLatin1(block))->lower();
    placePlayer(window);

    window.setCancelButton(ui_->Command3);
    window.setWindowIcon(mediaIcon());
    ui_->Command1->setFocus();

    on(ui_->Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    on(ui_->Command2, &QPushButton::clicked, [this] { Command2_Click(); });
    on(ui_->Command3, &QPushButton::clicked, [this] { Command3_Click(); });
    MediaPlayer* player = ui_->MediaPlayer1.get();
    on(player, &MediaPlayer::endOfStream, [this] { MediaPlayer1_EndOfStream(); });
    // Queued: a player may report a failure from inside Play, before the click that
    // started it has finished setting up the Playing state. A report still on its way
    // when the window goes dies with the player.
    connect(player, &MediaPlayer::failed, player,
            [this] { runtime().guard([this] { MediaPlayer1_Failed(); }); }, Qt::QueuedConnection);
}

void Media::placePlayer(FormWindow& window)
{
    ui_->MediaPlayer1 = services().mediaPlayers.create(&window.client(), SoundKind::Media);
    QWidget::setTabOrder(ui_->Command1, ui_->Command2);
    QWidget* view = ui_->MediaPlayer1->view();
    if (!view) {
        QWidget::setTabOrder(ui_->Command2, ui_->Command3);
        return;
    }
    view->setObjectName(QStringLiteral("MediaPlayer1"));
    view->setGeometry(Twips{600, 0, 4335, 3015}.toPixels());
    view->raise();
    view->show();
    // Tab goes through the player's own controls, between Play and Cancel.
    QWidget* previous = ui_->Command2;
    for (QWidget* stop : tabStops(*view)) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
    QWidget::setTabOrder(previous, ui_->Command3);
}

void Media::forgetOwnControls()
{
    ui_.reset();
}

Media::Controls& Media::controls()
{
    window();
    return *ui_;
}

QPushButton& Media::Command1() { return *controls().Command1; }
QPushButton& Media::Command2() { return *controls().Command2; }
QPushButton& Media::Command3() { return *controls().Command3; }
MediaPlayer& Media::MediaPlayer1() { return *controls().MediaPlayer1; }
QString Media::chosenFileName() { return controls().chosenFileName; }

void Media::Form_Load()
{
    enter(State::Waiting);
    link().attach(placement);
    link().speak(QStringLiteral("Time for some music,right?"));
    link().speak(QStringLiteral("Please click on the 'Open Media File' button to select a song or media application!"));
}

void Media::Form_Unload()
{
    Main_alrm& main = forms().mainAlrm();
    main.setVisible(true);
    main.show();
}

void Media::Command1_Click()
{
    MediaPlayer1().setFileName(QString());
    link().play(QStringLiteral("Search"));
    const std::optional<QString> chosen = services().fileDialog.showOpen(mediaFilter, mp3Filter, &window());
    if (chosen)
        controls().chosenFileName = *chosen;
    // Play is offered even after Cancel: it hands the player the earlier name.
    enter(State::Ready);
}

void Media::Command2_Click()
{
    link().play(QStringLiteral("Write"));
    link().play(QStringLiteral("WriteReturn"));
    MediaPlayer& player = MediaPlayer1();
    player.setFileName(controls().chosenFileName);
    player.play();
    enter(State::Playing);
}

void Media::MediaPlayer1_EndOfStream()
{
    link().speak(QStringLiteral("Your media stream has ended. How about another number?"));
    enter(State::Ready);
}

void Media::MediaPlayer1_Failed()
{
    // The program goes on: Merlin says so and Play is offered again.
    link().speak(QStringLiteral("Sorry! I cannot play that file. Please choose another one!"));
    enter(State::Ready);
}

void Media::Command3_Click()
{
    hide();
    Main_alrm& main = forms().mainAlrm();
    main.show();
    main.setFocus();
    unload();
}

void Media::enter(State state)
{
    switch (state) {
    case State::Waiting:
        MediaPlayer1().setEnabled(false);
        Command2().setEnabled(false);
        return;
    case State::Ready:
        Command2().setEnabled(true);  // the player keeps its Enabled
        return;
    case State::Playing:
        MediaPlayer1().setEnabled(true);
        Command2().setEnabled(false);
        return;
    }
}

} // namespace vellori
