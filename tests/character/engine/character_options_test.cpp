// SPDX-License-Identifier: GPL-3.0-or-later
// Merlin's options: the right-click menu that sets them, the engine that applies them to
// every figure, and the user's settings file that keeps them across starts.

#include <gtest/gtest.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "EngineProbe.h"
#include "EngineTestSupport.h"
#include "character/engine/CharacterEngine.h"
#include "character/engine/CharacterOptionsMenu.h"
#include "character/engine/FigureWindow.h"
#include "character/engine/MannersMenu.h"
#include "character/speech/VoiceCatalog.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

const QString tiny = QStringLiteral("Tiny");

// Points the user's settings at a folder of the test's own for as long as it lives.
class SettingsFolder {
public:
    // The path is set for the whole process and applies to QSettings objects created after the
    // call, so this object has to exist before a test builds its first options store.
    SettingsFolder() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path()); }
    ~SettingsFolder() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString()); }
    // QSettings adds the organisation as a folder and the application as the file name, so this
    // path also fixes both of those names.
    QString file() const { return folder_.filePath(QStringLiteral("vellori/vellori.ini")); }

private:
    QTemporaryDir folder_;
};

// Walks down the submenus one label at a time, as in "Voice/Pitch/85%", and returns null when a
// label is not there. Labels are compared exactly and must not contain a slash themselves.
QAction* entry(QMenu& menu, const QString& path)
{
    const QStringList steps = path.split(u'/');
    QMenu* current = &menu;
    for (const QString& step : steps) {
        QAction* found = nullptr;
        for (QAction* action : current->actions())
            if (action->text() == step)
                found = action;
        if (!found)
            return nullptr;
        if (step == steps.last())
            return found;
        current = found->menu();
    }
    return nullptr;
}

// Answers the menu that opens next by choosing the entry at `path`.
void chooseInNextMenu(const QString& path)
{
    // An open menu can hold up its caller until it closes, so the answer is arranged beforehand
    // and given from a timer. The timer lives on the heap because this function returns long
    // before the menu appears.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, path] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(widget);
            if (!menu || !menu->isVisible())
                continue;
            // Stopped before the entry is triggered, since the trigger may run the event loop
            // again and a second tick would then choose twice.
            timer->stop();
            timer->deleteLater();
            if (QAction* chosen = entry(*menu, path))
                chosen->trigger();
            // Triggering an action from code leaves the menu open; closing it lets a caller that
            // waits for the menu go on.
            menu->close();
            return;
        }
    });
    timer->start();
}

TEST(CharacterOptionsStore, KeepsWhatWasChosenAcrossStarts)
{
    SettingsFolder settings;
    EXPECT_EQ(CharacterOptionsStore(tiny).load(), CharacterOptions{});
    // Each field differs from its default, so one that is forgotten in saving or loading comes
    // back as the default and fails the comparison.
    const CharacterOptions chosen{.voice = false, .voiceVolume = 50, .voiceSpeed = 130, .soundEffects = false,
                                  .quiet = true, .stepAsideForFullScreen = false, .sizePercent = 150,
                                  .voiceName = "espeak-ng:en-gb+m3", .voicePitch = 85};
    CharacterOptionsStore(tiny).save(chosen);
    EXPECT_TRUE(QFile::exists(settings.file()));
    // A fresh store object reads the options back, so they must have come through the file and not
    // from something the first object remembered.
    EXPECT_EQ(CharacterOptionsStore(tiny).load(), chosen);
}

TEST(CharacterOptionsStore, ReadsAnythingElseInTheFileAsTheDefault)
{
    SettingsFolder settings;
    // The folder named after the organisation does not exist yet, and QFile does not create
    // folders when it opens a file.
    QDir().mkpath(QFileInfo(settings.file()).path());
    QFile file(settings.file());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Character]\nvoice=maybe\nvoiceVolume=1000\nvoiceSpeed=fast\nsoundEffects=false\nsize=7\nquiet=1\n"
               "voiceName=flite:../../tmp/evil\nvoicePitch=7\n\0\xff garbage");
    // Closing writes out what QFile still buffers; without it the store could read an empty or
    // partial file.
    file.close();
    const CharacterOptions loaded = CharacterOptionsStore(tiny).load();
    EXPECT_TRUE(loaded.voice);
    EXPECT_EQ(loaded.voiceVolume, 100);
    EXPECT_EQ(loaded.voiceSpeed, 100);
    // The one valid entry that is not a default: it must survive among the bad ones, which shows
    // that values are judged singly and the file is not thrown away as a whole.
    EXPECT_FALSE(loaded.soundEffects);
    EXPECT_EQ(loaded.sizePercent, 100);
    // The file says "1", not "true", and that is not taken as a yes, so the default stands.
    EXPECT_FALSE(loaded.quiet);
    EXPECT_EQ(loaded.voiceName, QString());
    EXPECT_EQ(loaded.voicePitch, 100);
}

TEST(CharacterOptions, ScaleTheCharactersOwnVoiceWithinTheSynthesisersBounds)
{
    const VoiceSettings own{.voice = "en", .pitch = 40, .range = 50, .rate = 160, .volume = 120};
    const VoiceSettings slowSoft = withOptions(own, {.voiceVolume = 25, .voiceSpeed = 70});
    // Options are percentages of the character's own values: 70% of a rate of 160 is 112, and 25%
    // of a volume of 120 is 30. The pitch has no option set here and stays at 40.
    EXPECT_EQ(slowSoft.rate, 112);
    EXPECT_EQ(slowSoft.volume, 30);
    EXPECT_EQ(slowSoft.pitch, 40);
    // 70% of 100 would be 70, which is raised to the lowest rate of 80.
    EXPECT_EQ(withOptions(VoiceSettings{.rate = 100}, {.voiceSpeed = 70}).rate, 80);
    // 160% of 400 would be 640, which is cut to the highest rate of 450.
    EXPECT_EQ(withOptions(VoiceSettings{.rate = 400}, {.voiceSpeed = 160}).rate, 450);
    EXPECT_EQ(withOptions(own, {}).rate, 160);
    EXPECT_EQ(withOptions(own, {.voicePitch = 130}).pitch, 52);
    // 130% of 90 would be 117, which is held at 100, while 40 in the line above scales freely to
    // 52.
    EXPECT_EQ(withOptions(VoiceSettings{.pitch = 90}, {.voicePitch = 130}).pitch, 100);
}

TEST(CharacterOptions, TheChosenVoiceNamesItsEngineAndTheCharactersOwnVoiceSaysWhatItCannot)
{
    const VoiceSettings own{.voice = "en+m3", .pitch = 32};
    struct Case {
        const char* chosen;
        SpeechEngine engine;
        const char* voice;
    } const cases[] = {
        {"flite:awb", SpeechEngine::Flite, "awb"},
        {"espeak-ng:de+klatt", SpeechEngine::Espeak, "de+klatt"},
        {"espeak-ng:en-gb", SpeechEngine::Espeak, "en-gb"},
    };
    // The part before the colon picks the engine and the rest is passed on as the voice, variant
    // included. The character's own voice is kept as the fallback in each case, even when the
    // chosen engine is espeak-ng itself.
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.chosen);
        const VoiceSettings voice = withOptions(own, {.voiceName = QString::fromLatin1(entry.chosen)});
        EXPECT_EQ(voice.engine, entry.engine);
        EXPECT_EQ(voice.voice, QString::fromLatin1(entry.voice));
        EXPECT_EQ(voice.espeakFallback, own.voice);
    }
    // Refused in turn: a path in place of a name, an empty name, a stray character, a missing
    // engine, a second variant and an engine in capitals. Names come from a settings file that
    // anyone may edit, so the form is strict.
    for (const char* refused : {"flite:../x", "flite:", "espeak-ng:en;rm", "rms", "espeak-ng:a+b+c", "FLITE:awb"})
        EXPECT_FALSE(parseVoiceName(QString::fromLatin1(refused))) << refused;
}

TEST(CharacterOptions, TheDefaultVoiceIsTheMostNaturalFliteVoiceInstalledElseHisOwn)
{
    // The result follows a ranking, not the order of the list: awb wins over all the others here,
    // rms over kal16, and slt over kal. A voice outside the ranking, like zzz, is still taken when
    // nothing else is installed.
    EXPECT_EQ(naturalVoiceName({"awb", "kal", "kal16", "rms", "slt"}), "flite:awb");
    EXPECT_EQ(naturalVoiceName({"kal16", "rms"}), "flite:rms");
    EXPECT_EQ(naturalVoiceName({"kal", "slt"}), "flite:slt");
    EXPECT_EQ(naturalVoiceName({"zzz"}), "flite:zzz");
    EXPECT_EQ(naturalVoiceName({}), QString());
}

TEST(CharacterOptionsMenu, ShowsTheCurrentChoicesAndHandsBackTheChanged)
{
    const CharacterOptions current{.voice = true, .voiceVolume = 75, .voiceSpeed = 100, .soundEffects = true};
    std::vector<CharacterOptions> chosen;
    QMenu menu;
    int tries = 0;
    // Trying the voice has a callback of its own because it changes no option; it must not add to
    // `chosen`.
    addOptionEntries(menu, current, [&](const CharacterOptions& options) { chosen.push_back(options); },
                     [&tries] { ++tries; });
    // entry() returns null for a missing label, so the presence of the entries is asserted before
    // they are dereferenced below.
    ASSERT_TRUE(entry(menu, "Voice/Speak Aloud") && entry(menu, "Voice Volume/75%") && entry(menu, "Voice Speed/100%")
                && entry(menu, "Sound Effects"));
    EXPECT_TRUE(entry(menu, "Voice/Speak Aloud")->isChecked());
    EXPECT_TRUE(entry(menu, "Voice Volume/75%")->isChecked());
    EXPECT_FALSE(entry(menu, "Voice Volume/100%")->isChecked());
    EXPECT_TRUE(entry(menu, "Voice Speed/100%")->isChecked());

    entry(menu, "Voice/Speak Aloud")->trigger();
    entry(menu, "Voice Volume/25%")->trigger();
    entry(menu, "Voice Speed/160%")->trigger();
    entry(menu, "Sound Effects")->trigger();
    ASSERT_EQ(chosen.size(), 4u);
    EXPECT_EQ(chosen[0], (CharacterOptions{.voice = false, .voiceVolume = 75}));
    // Each entry starts from the options the menu was opened with, not from the click before. The
    // voice is on again here although the first click turned it off, and the next result has
    // volume 75 again, not 25.
    EXPECT_EQ(chosen[1], (CharacterOptions{.voiceVolume = 25}));
    EXPECT_EQ(chosen[2], (CharacterOptions{.voiceVolume = 75, .voiceSpeed = 160}));
    EXPECT_EQ(chosen[3], (CharacterOptions{.voiceVolume = 75, .soundEffects = false}));
    entry(menu, "Voice/Try")->trigger();
    EXPECT_EQ(tries, 1);
}

TEST(CharacterOptionsMenu, OffersEveryInstalledVoiceAndItsPitchShowingTheChosen)
{
    // The catalogue describes the machine the test runs on. espeak-ng languages are required,
    // while flite voices may be absent, so the checks on them go through whatever list is found.
    const VoiceCatalog& installed = installedVoices();
    ASSERT_FALSE(installed.espeakLanguages.isEmpty());
    const CharacterOptions current{.voiceName = "espeak-ng:en-gb+m3", .voicePitch = 85};
    std::vector<CharacterOptions> chosen;
    QMenu menu;
    addOptionEntries(menu, current, [&](const CharacterOptions& options) { chosen.push_back(options); });
    QAction* english = entry(menu, "Voice/espeak-ng Language/English (Great Britain) (en-gb)");
    QAction* german = entry(menu, "Voice/espeak-ng Language/German (de)");
    ASSERT_TRUE(english && german && entry(menu, "Voice/espeak-ng Variant/m3") && entry(menu, "Voice/Pitch/85%"));
    EXPECT_TRUE(english->isChecked());
    EXPECT_TRUE(entry(menu, "Voice/espeak-ng Variant/m3")->isChecked());
    EXPECT_TRUE(entry(menu, "Voice/Pitch/85%")->isChecked());
    for (const VoiceChoice& flite : installed.flite) {
        ASSERT_TRUE(entry(menu, "Voice/" + flite.label)) << flite.label.toStdString();
        // With an espeak-ng voice chosen, no flite voice may carry a tick as well.
        EXPECT_FALSE(entry(menu, "Voice/" + flite.label)->isChecked());
    }

    german->trigger();  // keeps the variant
    // The menu still works from "en-gb+m3", since the click on German only reported a change.
    // Taking the variant away therefore leaves "en-gb", not "de".
    entry(menu, "Voice/espeak-ng Variant/None")->trigger();
    entry(menu, "Voice/Pitch/115%")->trigger();
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[0].voiceName, "espeak-ng:de+m3");
    EXPECT_EQ(chosen[1].voiceName, "espeak-ng:en-gb");
    EXPECT_EQ(chosen[2], (CharacterOptions{.voiceName = "espeak-ng:en-gb+m3", .voicePitch = 115}));
    if (!installed.flite.isEmpty()) {
        entry(menu, "Voice/" + installed.flite.last().label)->trigger();
        // A flite voice replaces the whole name, espeak-ng language and variant included.
        EXPECT_EQ(chosen.back().voiceName, installed.flite.last().name);
    }
}

TEST(MannersMenu, ShowsHisMannersAndHandsBackTheChanged)
{
    const CharacterOptions current{.sizePercent = 200};
    std::vector<CharacterOptions> chosen;
    std::vector<bool> startWithDesktop;
    QMenu menu;
    // Starting with the desktop is no part of CharacterOptions, so it comes with its own state and
    // callback. That is why four clicks below yield three sets of options and one separate answer.
    addMannerEntries(menu, current,
                     {.optionsChosen = [&](const CharacterOptions& options) { chosen.push_back(options); },
                      .startsWithDesktop = true,
                      .startWithDesktopChosen = [&](bool on) { startWithDesktop.push_back(on); }});
    ASSERT_TRUE(entry(menu, "Quiet Mode") && entry(menu, "Step Aside for Full Screen") && entry(menu, "Size/1x")
                && entry(menu, "Size/1.5x") && entry(menu, "Size/3x") && entry(menu, "Start with the desktop"));
    EXPECT_FALSE(entry(menu, "Quiet Mode")->isChecked());
    EXPECT_TRUE(entry(menu, "Step Aside for Full Screen")->isChecked());
    EXPECT_TRUE(entry(menu, "Size/2x")->isChecked());
    EXPECT_TRUE(entry(menu, "Start with the desktop")->isChecked());

    entry(menu, "Quiet Mode")->trigger();
    entry(menu, "Step Aside for Full Screen")->trigger();
    entry(menu, "Size/1.5x")->trigger();
    entry(menu, "Start with the desktop")->trigger();
    ASSERT_EQ(chosen.size(), 3u);
    // The size of 200 travels along unchanged: the receiver gets a full set of options, so a value
    // left out here would be reset by an unrelated click.
    EXPECT_EQ(chosen[0], (CharacterOptions{.quiet = true, .sizePercent = 200}));
    EXPECT_EQ(chosen[1], (CharacterOptions{.stepAsideForFullScreen = false, .sizePercent = 200}));
    EXPECT_EQ(chosen[2], (CharacterOptions{.sizePercent = 150}));
    // The entry was ticked when the menu was built, so one click must report false.
    EXPECT_EQ(startWithDesktop, std::vector<bool>{false});
}

// Loads Tiny once in the constructor, which makes the engine call the speech factory. The factory
// hands the new speech to the engine and keeps a bare pointer in `speech`, so tests can look at
// the very object the figure talks through. That pointer owns nothing and follows the speech made
// last. It and `spoken` are declared before the engine, whose factory uses both.
class CharacterOptionsInTheEngine : public ::testing::Test {
protected:
    CharacterOptionsInTheEngine()
    {
        const QString file = folder.write("Tiny.acs", tinyCharacter());
        client = engine.openClient("Main");
        engine.load(client, tiny, file);
    }
    CharacterFolder folder;
    QStringList spoken;
    FakeSpeech* speech = nullptr;
    CharacterLibrary library;
    CharacterEngine engine{library, nullptr, [this] {
                               auto made = std::make_unique<FakeSpeech>(&spoken);
                               speech = made.get();
                               return made;
                           }};
    EngineProbe probe{engine};
    AgentClientId client = 0;
};

TEST_F(CharacterOptionsInTheEngine, ChosenInHisRightClickMenuTheyApplyAndAreReported)
{
    ASSERT_NE(speech, nullptr);
    // 150 is the rate in Tiny's own file, so with default options the voice arrives unscaled.
    EXPECT_EQ(speech->voice().rate, 150);
    EXPECT_TRUE(speech->voiceOn());
    std::vector<CharacterOptions> reported;
    QObject::connect(&engine, &CharacterEngine::optionsChosen, &engine,
                     [&](const CharacterOptions& options) { reported.push_back(options); });
    FigureWindow& window = EngineProbe(engine).figure(tiny)->window();
    // The menu opens at the right click, as the user sees it; he turns the voice off.
    chooseInNextMenu("Voice/Speak Aloud");
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(10, 10), window.mapToGlobal(QPoint(10, 10)));
    // The result is checked straight after this call, without waiting: the menu opens, is answered
    // and closes while the event is still being handled.
    QApplication::sendEvent(&window, &rightClick);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FALSE(reported[0].voice);
    EXPECT_FALSE(speech->voiceOn());
    EXPECT_FALSE(engine.options().voice);

    // The signal carries a full set of options, so voice must be repeated as off or it would come
    // back on. 70% of Tiny's rate of 150 gives 105.
    emit window.optionsChosen({.voice = false, .voiceSpeed = 70});
    EXPECT_EQ(speech->voice().rate, 105);
    EXPECT_EQ(engine.options().voiceSpeed, 70);
}

TEST_F(CharacterOptionsInTheEngine, TryInHisVoiceMenuSaysASentenceInTheVoiceJustChosen)
{
    FigureWindow& window = EngineProbe(engine).figure(tiny)->window();
    engine.show(client, tiny, ShowArgument::Omitted);
    emit window.optionsChosen({.voiceName = "espeak-ng:de"});
    // Sent directly after the choice, with no event loop run between them, so the new voice must
    // already be in force when the sentence is said.
    emit window.voiceTryRequested();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spoken.size() == 1; }));
    EXPECT_EQ(spoken.first(), "Hello! This is how I sound now.");
    EXPECT_EQ(speech->voice().engine, SpeechEngine::Espeak);
    EXPECT_EQ(speech->voice().voice, "de");
}

TEST_F(CharacterOptionsInTheEngine, SetAtStartTheyReachFiguresLoadedLater)
{
    // This engine's factory writes to the same `speech` pointer, so after the load below it refers
    // to the later engine's figure and no longer to the fixture's.
    CharacterEngine later{library, nullptr, [this] {
                              auto made = std::make_unique<FakeSpeech>(&spoken);
                              speech = made.get();
                              return made;
                          }};
    later.setOptions({.voice = false, .voiceVolume = 50});
    const AgentClientId other = later.openClient("Main");
    later.load(other, tiny, folder.write("Tiny.acs", tinyCharacter()));
    EXPECT_FALSE(speech->voiceOn());
    // Tiny's file names no volume, so the option takes half of the default 100.
    EXPECT_EQ(speech->voice().volume, 50);
}

TEST_F(CharacterOptionsInTheEngine, HisSizeSetsHisWindowAndHisPictureOnHisScreen)
{
    Figure& figure = *probe.figure(tiny);
    engine.show(client, tiny, ShowArgument::Omitted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.settled(tiny); }));
    const QSize design = figure.character().size;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The largest size is three times the design, 192 pixels a side for Tiny. On a smaller screen
    // the window could not fit, and the checks below would fail for the wrong reason.
    ASSERT_TRUE(screen.width() >= design.width() * 3 && screen.height() >= design.height() * 3);
    for (const int percent : sizeChoices) {
        engine.setOptions({.sizePercent = percent});
        // For Tiny's 64 pixels, 150 percent gives a window of 96.
        const QSize size = design * percent / 100;
        EXPECT_EQ(figure.window().size(), size) << percent;
        // Growing may push an edge past the screen, so a change of size must also keep the window
        // inside it.
        EXPECT_TRUE(screen.contains(figure.window().geometry())) << percent;
        // His picture is drawn at his size, not stretched from a smaller one.
        const QPixmap frame = figure.window().grab();
        // A grab counts device pixels: at a ratio of 2, a window of 96 gives a picture of 192.
        EXPECT_EQ(frame.size(), size * frame.devicePixelRatio()) << percent;
        const QImage picture = frame.toImage();
        // The sampled point scales with the picture. At 64 pixels it is (32, 48), below the face
        // and inside the body's rectangle.
        EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() * 3 / 4)), 255) << percent;
    }
}

TEST_F(CharacterOptionsInTheEngine, AFullScreenWindowOnHisScreenPutsHimAsideWhileHisRequestsGoOn)
{
    Figure& figure = *probe.figure(tiny);
    engine.show(client, tiny, ShowArgument::Omitted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.settled(tiny); }));
    // The area is handed to the figure directly, so no real full screen window is needed; it
    // covers the primary screen, where he stands.
    figure.setFullScreenArea(QGuiApplication::primaryScreen()->geometry());
    EXPECT_FALSE(figure.window().isVisible());
    EXPECT_TRUE(speech->outOfSight());
    engine.speak(client, tiny, "Nobody sees me");
    // The text is noted when the speech begins, so the test also waits for the queue to settle.
    // Only then does the next check show that the whole request ran without bringing the window
    // back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spoken.size() == 1 && probe.settled(tiny); }));
    EXPECT_FALSE(figure.window().isVisible());

    // No area means that no full screen window is left. He returns within the call, and the speech
    // is told that he is in sight again.
    figure.setFullScreenArea(std::nullopt);
    EXPECT_TRUE(figure.window().isVisible());
    EXPECT_FALSE(speech->outOfSight());

    // The user may keep him in sight.
    engine.setOptions({.stepAsideForFullScreen = false});
    figure.setFullScreenArea(QGuiApplication::primaryScreen()->geometry());
    EXPECT_TRUE(figure.window().isVisible());
}

} // namespace
