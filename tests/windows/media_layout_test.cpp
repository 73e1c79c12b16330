// The media centre as designed: places, colours, fonts, stacking and tab order, and the
// real player's view inside it.

#include <QFontInfo>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "WindowFixture.h"
#include "app/Design.h"
#include "app/MediaPlayerView.h"
#include "app/QtMediaPlayer.h"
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

TEST_F(MediaLayout, ControlsSitWhereTheirTwipsSayWithTheirColoursAndFonts)
{
    Media& media = forms.media();
    const std::pair<const char*, Twips> places[] = {
        {"Label1", {0, 0, 615, 2535}},         {"MediaPlayer1", {600, 0, 4335, 3015}},
        {"Command1", {120, 3120, 1455, 375}},  {"Command2", {1560, 3120, 1335, 375}},
        {"Label2", {3000, 3000, 2175, 735}},   {"Command3", {3360, 3120, 1335, 375}}};
    for (const auto& [name, place] : places) {
        ASSERT_NE(control(media, name), nullptr) << name;
        EXPECT_EQ(control(media, name)->geometry(), place.toPixels()) << name;
    }
    EXPECT_EQ(client(media).size(), QSize(329, 237));
    EXPECT_EQ(client(media).palette().color(QPalette::Window), designColor(0x8000000E));

    EXPECT_EQ(control(media, "Label1")->palette().color(QPalette::Window), QColor(0, 0, 0xFF));
    EXPECT_EQ(control(media, "Label2")->palette().color(QPalette::Window), QColor(0x80, 0x80, 0xFF));
    const std::tuple<QPushButton*, const char*, QColor> buttons[] = {
        {&media.Command1(), "&Open Media File", QColor(0xC0, 0xC0, 0xFF)},
        {&media.Command2(), "&Play Media File", QColor(0x80, 0x80, 0xFF)},
        {&media.Command3(), "&Cancel", QColor(0xC0, 0xC0, 0xFF)}};
    for (const auto& [button, caption, back] : buttons) {
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->palette().color(QPalette::Button), back) << caption;
        EXPECT_EQ(button->font(), designFont({"Lucida Sans", 8.25, false, true})) << caption;
        EXPECT_TRUE(QFontInfo(button->font()).italic()) << caption;
    }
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

// The media window with Qt's player in it.
class MediaWithRealPlayer : public WindowFixture {
protected:
    QtMediaPlayerFactory realPlayers;
    Runtime realRuntime{services(realPlayers)};
    Forms realForms{realRuntime};
    Media& media = realForms.media();

    MediaPlayerView& view() { return *qobject_cast<MediaPlayerView*>(media.MediaPlayer1().view()); }
};

TEST_F(MediaWithRealPlayer, PlayerIsLockedUntilPlayAndTabReachesItsControls)
{
    media.show();
    ASSERT_NE(media.MediaPlayer1().view(), nullptr);
    EXPECT_EQ(media.MediaPlayer1().view()->geometry(), (Twips{600, 0, 4335, 3015}.toPixels()));
    EXPECT_FALSE(view().isEnabled());
    EXPECT_EQ(media.window().focusWidget(), &media.Command1());

    fileDialog.answer = QStringLiteral("/music/song.mp3");
    media.Command1_Click();
    EXPECT_FALSE(view().isEnabled());
    media.Command2_Click();
    EXPECT_TRUE(view().isEnabled());
    EXPECT_TRUE(view().playPauseButton().isEnabled());
    EXPECT_EQ(view().shownFileName(), "song.mp3");

    media.Command2().setEnabled(true);  // offered again, as after the end of the stream
    const std::vector<QWidget*> expected{&media.Command1(), &media.Command2(), &view().playPauseButton(),
                                         &view().positionSlider(), &media.Command3()};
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
    EXPECT_EQ(agents.log(), (QStringList{"Media: Play Write", "Media: Play WriteReturn",
                                         "Media: Speak Sorry! I cannot play that file. Please choose another one!"}));
    EXPECT_TRUE(media.Command2().isEnabled());
    EXPECT_TRUE(exits.statuses.empty());
    EXPECT_TRUE(boxes.boxes.empty());
    media.unload();
    settle();
}

} // namespace
} // namespace vellori::testing
