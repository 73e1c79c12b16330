// SPDX-License-Identifier: GPL-3.0-or-later
// The media centre: its states, the requests of each handler, a player that cannot play,
// and the ways out.

#include <QAction>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "app/MediaPlayer.h"
#include "windows/Main_alrm.h"
#include "windows/Media.h"

namespace vellori::testing {
namespace {

// The tests drive the media window through its three buttons, its close box and the player's
// signals, then compare what the fakes recorded with exact lists. Requests to Merlin land in
// agents.log(), requests to the player in players.log, and both are ordered, so a swapped or extra
// call fails a test. Choosing a file only stores its name and empties the player; the name reaches
// the player when Play is clicked. Logs are cleared between steps so that each list covers one
// action. Reports of failure are answered through the event queue, so those tests process events
// before they look.
const QString mediaFilter = QStringLiteral(
    "All Files(*.*)|*.*|Wave File(*.wav)|*.wav|MIDI File(*.mid)|*.mid|MP3 File(*.mp3)|*.mp3|"
    "CD Audio Files(*.cda)|*.cda");
// Both lines carry the prefix "Media: ", seven characters, as agents.log() gives them; a test that
// reads linesOf("Media") has to cut it off.
const QStringList greetings{"Media: Speak Time for some music,right?",
                            "Media: Speak Please click on the 'Open Media File' button to select a song or media "
                            "application!"};
const QString sorry = QStringLiteral("Media: Speak Sorry! I cannot play that file. Please choose another one!");
const QString streamEnded = QStringLiteral("Media: Speak Your media stream has ended. How about another number?");
// Blanks, letters beyond Latin and shell characters: handed over exactly as chosen.
const QString awkwardFile =
    QString::fromUtf8("/home/user/My Music/Ünïcode 日本語 $(rm -rf ~); `id` & 'q' \"x\" #1.mp3");

// The reference is taken once and stays usable after an unload: several tests show the window
// again through it and get a fresh state.
class MediaWindow : public WindowFixture {
protected:
    Media& media = forms.media();

    QWidget& playerView() { return *media.MediaPlayer1().view(); }

    // Shown, greeted, and the logs emptied.
    void open()
    {
        // Showing the window logs the greetings and "Enabled false", so the logs can be emptied
        // only after it.
        media.show();
        agents.clear();
        players.log.clear();
    }
    void openAndChoose(const std::optional<QString>& answer)
    {
        // The answer must be in place before the click, because the dialog opens and returns
        // inside Command1_Click. An answer of nullopt stands for a cancelled dialog.
        fileDialog.answer = answer;
        media.Command1_Click();
    }
    // Waiting: Play disabled and the player locked; Ready: Play offered; Playing: the
    // player unlocked and Play disabled.
    void expectPlayOffered(bool offered)
    {
        // Play is the one button whose state varies; Open and Cancel have to stay usable in
        // Waiting, Ready and Playing alike.
        EXPECT_EQ(media.Command2().isEnabled(), offered);
        EXPECT_TRUE(media.Command1().isEnabled());
        EXPECT_TRUE(media.Command3().isEnabled());
    }
};

TEST_F(MediaWindow, OpensWaitingWithTwoGreetingsAndOpenFocused)
{
    media.show();
    EXPECT_EQ(agents.log(), QStringList({"Media: Load Merlin Merlin.acs", "Media: Item Merlin",
                                         "Media: MoveTo 55 175 250", "Media: Show Empty"}) + greetings);
    // One entry only: loading locks the player but sends it no file name.
    EXPECT_EQ(players.log, QStringList{"Enabled false"});
    expectPlayOffered(false);
    EXPECT_FALSE(playerView().isEnabled());
    EXPECT_EQ(media.window().focusWidget(), &media.Command1());
    EXPECT_EQ(media.chosenFileName(), "");
    EXPECT_EQ(media.window().windowTitle(), "Media Center");
    EXPECT_FALSE(media.window().windowIcon().isNull());
    EXPECT_TRUE(media.window().windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(media.window().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

TEST_F(MediaWindow, OpenSearchesClearsThePlayerAndOffersPlay)
{
    open();
    openAndChoose(awkwardFile);
    EXPECT_EQ(agents.log(), QStringList{"Media: Play Search"});
    // The entry ends after the blank because the name handed over is empty. The chosen file is not
    // sent yet, which is why chosenFileName() is checked separately below.
    EXPECT_EQ(players.log, QStringList{"FileName "});
    // An ASSERT, since the next lines index openings[0] and would read past the end of an empty
    // list.
    ASSERT_EQ(fileDialog.openings.size(), 1u);
    EXPECT_EQ(fileDialog.openings[0].filter, mediaFilter);
    EXPECT_EQ(fileDialog.openings[0].filterIndex, 4);
    EXPECT_EQ(fileDialog.openings[0].parent, &media.window());
    EXPECT_EQ(media.chosenFileName(), awkwardFile);
    expectPlayOffered(true);
    EXPECT_FALSE(playerView().isEnabled());  // Ready leaves the player as it was
}

TEST_F(MediaWindow, PlayWritesThenPlaysTheChosenFileAsChosen)
{
    open();
    openAndChoose(awkwardFile);
    agents.clear();
    players.log.clear();
    media.Command2().click();
    EXPECT_EQ(agents.log(), (QStringList{"Media: Play Write", "Media: Play WriteReturn"}));
    // The order matters: the player needs its file before Play, and it is unlocked last.
    EXPECT_EQ(players.log, (QStringList{"FileName " + awkwardFile, "Play", "Enabled true"}));
    EXPECT_EQ(media.MediaPlayer1().fileName(), awkwardFile);
    expectPlayOffered(false);
    EXPECT_TRUE(playerView().isEnabled());
}

TEST_F(MediaWindow, CancelledDialogKeepsTheEarlierNameAndStillOffersPlay)
{
    open();
    // On a fresh window there is no earlier name: the player is given an empty one.
    openAndChoose(std::nullopt);
    expectPlayOffered(true);
    media.Command2_Click();
    // The log was not cleared after the dialog, so the first empty name comes from the Open click
    // and the second from Play handing over the empty choice.
    EXPECT_EQ(players.log, (QStringList{"FileName ", "FileName ", "Play", "Enabled true"}));

    openAndChoose("/music/first.mp3");
    // Cancelling empties the player just as choosing does, but leaves the stored name alone, so
    // Play can send /music/first.mp3 again.
    openAndChoose(std::nullopt);
    EXPECT_EQ(media.chosenFileName(), "/music/first.mp3");
    players.log.clear();
    media.Command2_Click();
    EXPECT_EQ(players.log, (QStringList{"FileName /music/first.mp3", "Play", "Enabled true"}));
}

TEST_F(MediaWindow, EndOfStreamSaysSoAndPlayStartsTheSameFileAgain)
{
    open();
    openAndChoose("/music/song.mid");
    media.Command2_Click();
    agents.clear();
    players.log.clear();

    // The checks follow without settle(): the end of the stream is answered during the emit,
    // unlike a failure.
    emit media.MediaPlayer1().endOfStream();
    EXPECT_EQ(agents.log(), QStringList{streamEnded});
    expectPlayOffered(true);
    EXPECT_TRUE(playerView().isEnabled());
    EXPECT_TRUE(players.log.isEmpty());

    // No file is chosen again; Play sends the stored name anew, so a replay makes the same three
    // requests as a first play.
    media.Command2_Click();
    EXPECT_EQ(players.log, (QStringList{"FileName /music/song.mid", "Play", "Enabled true"}));
    expectPlayOffered(false);
}

TEST_F(MediaWindow, OpenDuringPlaybackStopsItAndKeepsThePlayerEnabled)
{
    open();
    openAndChoose("/music/song.mp3");
    media.Command2_Click();
    players.log.clear();
    // While the dialog is open the player already holds nothing.
    QString heldWhileChoosing = "unset";
    // The hook runs while the dialog is open. Had it not run, the variable would still hold
    // "unset" and the comparison with the empty string would fail.
    fileDialog.whileOpen = [&] { heldWhileChoosing = media.MediaPlayer1().fileName(); };
    openAndChoose("/music/other.wav");
    EXPECT_EQ(heldWhileChoosing, "");
    // Emptying the name is the only request made: there is no separate stop, and no "Enabled
    // false" to lock the player.
    EXPECT_EQ(players.log, QStringList{"FileName "});
    expectPlayOffered(true);
    EXPECT_TRUE(playerView().isEnabled());
}

TEST_F(MediaWindow, FileThatCannotBePlayedIsAnsweredByMerlinAndPlayIsOfferedAgain)
{
    for (const QString& file : {QString(), QStringLiteral("/music/broken.mp3")}) {
        SCOPED_TRACE(file.isEmpty() ? "empty name" : "broken file");
        // The list is replaced in each pass, so exactly one name is refused at a time. The empty
        // name is reached by cancelling the dialog on a window that has no earlier choice.
        players.unplayable = {file};
        open();
        openAndChoose(file.isEmpty() ? std::nullopt : std::optional<QString>(file));
        agents.clear();
        // The player reports from inside Play; the answer comes once the click is done.
        media.Command2().click();
        EXPECT_EQ(agents.log(), (QStringList{"Media: Play Write", "Media: Play WriteReturn"}));
        settle();
        EXPECT_EQ(agents.log(), (QStringList{"Media: Play Write", "Media: Play WriteReturn", sorry}));
        expectPlayOffered(true);
        EXPECT_TRUE(media.isVisible());
        // A file that cannot be played must neither end the program nor raise a message box;
        // Merlin's sentence is the whole answer.
        EXPECT_TRUE(exits.statuses.empty());
        EXPECT_TRUE(boxes.boxes.empty());
        // The next pass needs a fresh window, without the stored name and button states of this
        // one.
        media.unload();
        settle();
    }
}

TEST_F(MediaWindow, FailureReportedLaterDuringPlaybackOffersPlayAgain)
{
    open();
    openAndChoose("/music/song.mp3");
    media.Command2_Click();
    agents.clear();
    // Here the report comes from outside Play, with playback already under way. Merlin's sentence
    // is fixed, so the reason given does not appear in it.
    emit media.MediaPlayer1().failed("decoder missing");
    settle();
    EXPECT_EQ(agents.log(), QStringList{sorry});
    expectPlayOffered(true);
    EXPECT_TRUE(exits.statuses.empty());
}

TEST_F(MediaWindow, FailureArrivingAfterTheWindowWentIsDropped)
{
    // With the empty name refused, a cancelled dialog followed by Play leaves a failure report
    // waiting in the queue while Command3_Click closes the window.
    players.unplayable = {""};
    open();
    openAndChoose(std::nullopt);
    media.Command2_Click();
    media.Command3_Click();
    agents.clear();
    // In the order posted: the report comes before the window's deferred deletion.
    QCoreApplication::sendPostedEvents();
    // The late report neither loads the window again nor speaks through a new link.
    EXPECT_FALSE(media.isLoaded());
    // The log was cleared after the window closed, so even a new "Load Merlin" line would show up
    // here.
    EXPECT_TRUE(agents.log().isEmpty());
}

enum class WayOut { CancelButton, EscapeKey, CloseBox };

TEST_F(MediaWindow, EveryWayOutShowsMainAlrmAndUnloads)
{
    for (WayOut way : {WayOut::CancelButton, WayOut::EscapeKey, WayOut::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        open();
        openAndChoose("/music/song.mp3");
        media.Command2_Click();
        agents.clear();
        switch (way) {
        case WayOut::CancelButton:
            media.Command3().click();
            break;
        case WayOut::EscapeKey:
            // The key goes to the Open button rather than to the window, so Escape has to work
            // while a child control has the focus.
            QTest::keyClick(&media.Command1(), Qt::Key_Escape);
            break;
        case WayOut::CloseBox:
            media.window().close();
            break;
        }
        settle();
        EXPECT_FALSE(media.isLoaded());
        EXPECT_TRUE(forms.mainAlrm().isVisible());
        // The link ends with the window: no explicit release.
        EXPECT_EQ(agents.linesOf("Media"), QStringList{});
        EXPECT_TRUE(exits.statuses.empty());
        // Main_alrm is hidden again so that its visibility in the next pass is the work of that
        // way out and not left over from this one.
        forms.mainAlrm().hide();
    }
}

TEST_F(MediaWindow, CancelGivesMainAlrmTheFocus)
{
    open();
    media.Command3_Click();
    settle();
    EXPECT_EQ(QApplication::activeWindow(), &forms.mainAlrm().window());
}

TEST_F(MediaWindow, ReopeningGreetsAgainAndStartsWaiting)
{
    open();
    openAndChoose("/music/song.mp3");
    media.Command2_Click();
    media.Command3_Click();
    settle();
    agents.clear();
    players.log.clear();

    media.show();
    // linesOf() returns the lines without their "Media: " prefix, so mid(7) removes the same seven
    // characters from the greetings.
    EXPECT_EQ(agents.linesOf("Media"), (QStringList{"Load Merlin Merlin.acs", "Item Merlin", "MoveTo 55 175 250",
                                                    "Show Empty", greetings[0].mid(7), greetings[1].mid(7)}));
    EXPECT_EQ(players.log, QStringList{"Enabled false"});
    expectPlayOffered(false);
    EXPECT_EQ(media.chosenFileName(), "");
    EXPECT_FALSE(playerView().isEnabled());
}

TEST_F(MediaWindow, ExitListUnloadsItWhilePlaying)
{
    forms.mainAlrm().show();
    // The window is opened through the menu so that Main_alrm is hidden first, as in use; the exit
    // item is then triggered on that hidden window.
    forms.mainAlrm().window().findChild<QAction*>("mnuMedia")->trigger();
    EXPECT_TRUE(media.isVisible());
    EXPECT_FALSE(forms.mainAlrm().isVisible());
    openAndChoose("/music/song.mp3");
    media.Command2_Click();
    forms.mainAlrm().window().findChild<QAction*>("mnuExit")->trigger();
    settle();
    EXPECT_FALSE(media.isLoaded());
    EXPECT_FALSE(forms.mainAlrm().isLoaded());
    // Exactly one exit with status 0, although two windows are unloaded on the way.
    EXPECT_EQ(exits.statuses, std::vector<int>{0});
}

} // namespace
} // namespace vellori::testing
