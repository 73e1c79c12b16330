// SPDX-License-Identifier: GPL-3.0-or-later
// The media centre as designed: places, colours, fonts, stacking and tab order, and the
// real player's view inside it.

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSlider>
#include <QToolButton>

#include "LayoutChecks.h"
#include "WindowFixture.h"
#include "app/Design.h"
#include "app/MediaModule.h"
#include "windows/Media.h"

namespace vellori::testing {
namespace {

QWidget* nextTabStop(QWidget* widget)
{
    QWidget* next = widget->nextInFocusChain();
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

std::vector<QWidget*> tabCycleFrom(QWidget* first)
{
    std::vector<QWidget*> cycle{first};
    for (QWidget* next = nextTabStop(first); next != first && cycle.size() < 10; next = nextTabStop(next))
        cycle.push_back(next);
    return cycle;
}

class MediaLayout : public WindowFixture {
protected:
    QWidget& client(Media& media) { return media.window().client(); }
    QWidget* control(Media& media, const char* name)
    {
        return client(media).findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }
    // What a click at the design point (in twips) would land on.
    QWidget* frontAt(Media& media, int xTwips, int yTwips)
    {
        return client(media).childAt(twipsToPixels(xTwips), twipsToPixels(yTwips));
    }
};

TEST_F(MediaLayout, EveryControlLiesInTheWindowAndEveryButtonCanBeClicked)
{
    Media& media = forms.media();
    media.show();
    EXPECT_TRUE(media.window().isVisible());
    expectControlsReachable(client(media));
}

TEST_F(MediaLayout, PlayerAndButtonsLieInFrontOfTheLabels)
{
    Media& media = forms.media();
    QWidget* player = control(media, "MediaPlayer1");
    // The player overlaps the blue band by one pixel, and the block reaches behind Command3.
    QWidget* atOverlap = frontAt(media, 607, 1000);
    EXPECT_TRUE(atOverlap == player || player->isAncestorOf(atOverlap));
    EXPECT_EQ(frontAt(media, 4000, 3300), &media.Command3());
    EXPECT_EQ(frontAt(media, 3100, 3300), control(media, "Label2"));
    EXPECT_EQ(frontAt(media, 300, 1000), control(media, "Label1"));
}

TEST_F(MediaLayout, OpensOnOpenWithTabThroughPlayAndThePlayerToCancel)
{
    Media& media = forms.media();
    media.show();
    EXPECT_EQ(media.window().focusWidget(), &media.Command1());
    // The recording player's view is one stop; Play is skipped while disabled.
    media.Command2().setEnabled(true);
    const std::vector<QWidget*> expected{&media.Command1(), &media.Command2(), control(media, "MediaPlayer1"),
                                         &media.Command3()};
    EXPECT_EQ(tabCycleFrom(&media.Command1()), expected);
}

// After Play of a file that cannot play: Merlin says so, Play stays offered and nothing ends.
void expectPlayAnsweredByMerlin(Media& media, RecordingAgentServer& agents, const ExitRecorder& exits)
{
    EXPECT_EQ(agents.log(), (QStringList{"Media: Play Write", "Media: Play WriteReturn",
                                         "Media: Speak Sorry! I cannot play that file. Please choose another one!"}));
    EXPECT_TRUE(media.Command2().isEnabled());
    EXPECT_TRUE(exits.statuses.empty());
}

// The media window with Qt's player in it, from the media module the program loads.
class MediaWithRealPlayer : public WindowFixture {
protected:
    MediaModule realPlayers{MediaModule::defaultPath()};
    Runtime realRuntime{services(realPlayers)};
    Forms realForms{realRuntime, characterFiles};
    Media& media = realForms.media();

    // The module's view, known here only as widgets.
    QWidget& view() { return *media.MediaPlayer1().view(); }
    QToolButton& playPauseButton() { return *view().findChild<QToolButton*>(); }
    QSlider& positionSlider() { return *view().findChild<QSlider*>(); }
};

TEST_F(MediaWithRealPlayer, PlayerIsLockedUntilPlayAndTabReachesItsControls)
{
    media.show();
    ASSERT_NE(media.MediaPlayer1().view(), nullptr);
    ASSERT_EQ(realPlayers.problem(), QString());
    EXPECT_STREQ(view().metaObject()->className(), "vellori::MediaPlayerView");
    EXPECT_EQ(view().geometry(), (Twips{600, 0, 4335, 3015}.toPixels()));
    EXPECT_FALSE(view().isEnabled());
    EXPECT_EQ(media.window().focusWidget(), &media.Command1());

    fileDialog.answer = QStringLiteral("/music/song.mp3");
    media.Command1_Click();
    EXPECT_FALSE(view().isEnabled());
    media.Command2_Click();
    EXPECT_TRUE(view().isEnabled());
    EXPECT_TRUE(playPauseButton().isEnabled());
    EXPECT_TRUE(view().findChild<QLabel*>(QStringLiteral("fileName"))->toolTip().contains(QStringLiteral("song.mp3")));

    media.Command2().setEnabled(true);  // offered again, as after the end of the stream
    const std::vector<QWidget*> expected{&media.Command1(), &media.Command2(), &playPauseButton(),
                                         &positionSlider(), &media.Command3()};
    EXPECT_EQ(tabCycleFrom(&media.Command1()), expected);
    media.unload();
    settle();
}

TEST_F(MediaWithRealPlayer, EmptyNameIsAnsweredByMerlinAndTheProgramGoesOn)
{
    media.show();
    fileDialog.answer = std::nullopt;
    media.Command1_Click();
    agents.clear();
    media.Command2().click();
    settle();
    expectPlayAnsweredByMerlin(media, agents, exits);
    EXPECT_TRUE(boxes.boxes.empty());
    media.unload();
    settle();
}

// A module that cannot be loaded: the window says why, and Merlin answers Play as for a
// file that does not play; nothing ends.
class MediaWithoutItsModule : public WindowFixture {
protected:
    QTemporaryDir folder;
    MediaModule missing{folder.filePath(QStringLiteral("vellori-media.so"))};
    Runtime moduleRuntime{services(missing)};
    Forms moduleForms{moduleRuntime, characterFiles};
    Media& media = moduleForms.media();
};

TEST_F(MediaWithoutItsModule, WindowSaysWhyAndPlayIsAnsweredByMerlin)
{
    media.show();
    auto* notice = qobject_cast<QLabel*>(media.MediaPlayer1().view());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("The media player cannot start.")));
    EXPECT_TRUE(notice->text().contains(folder.path())) << notice->text().toStdString();

    fileDialog.answer = QStringLiteral("/music/song.mp3");
    media.Command1_Click();
    agents.clear();
    media.Command2().click();
    settle();
    expectPlayAnsweredByMerlin(media, agents, exits);
    media.unload();
    settle();
}

} // namespace
} // namespace vellori::testing
