// SPDX-License-Identifier: GPL-3.0-or-later
// The presenter end to end on outputs that fail, stall or run fast: the balloon, the mouth
// and finished() behave the same whatever the audio does.
#include <algorithm>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "ScriptedAudioOutput.h"
#include "character/speech/SpeechSynthesis.h"
#include "character/speech/SpeechBalloon.h"
#include "character/speech/SpeechPresenter.h"
#include "character/speech/SynthesisWorker.h"

using namespace vellori;

namespace {

const QRect figure(500, 400, 128, 128);
const QString sentence = QStringLiteral("Good morning! The time is nine o'clock.");

// The synthesiser varies its timing a little from one run to the next (by up to about 2%),
// so lengths compare loosely; a missing or a stray speech's audio is far more.
bool aboutTheSameLength(const QByteArray& pcm, const QString& text)
{
    const qint64 expected = synthesizeWhole(text, {}).pcm.size();
    return std::abs(pcm.size() - expected) <= expected / 20;
}

qint64 spokenMilliseconds(const QString& text)
{
    return millisecondsFromSamples(synthesizeWhole(text, {}).sampleCount());
}

QList<const SpeechBalloon*> balloonWindows()
{
    QList<const SpeechBalloon*> balloons;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (const auto* balloon = qobject_cast<const SpeechBalloon*>(window))
            balloons.append(balloon);
    }
    return balloons;
}

struct Presenter {
    explicit Presenter(ScriptedAudioOutput::Behaviour behaviour, int speed = 1)
    {
        const QList<const SpeechBalloon*> before = balloonWindows();
        auto scripted = std::make_unique<ScriptedAudioOutput>(behaviour, speed);
        output = scripted.get();
        presenter = std::make_unique<SpeechPresenter>(std::move(scripted));
        QObject::connect(presenter.get(), &SpeechPresenter::mouthChanged, presenter.get(),
                         [this](Viseme viseme) { mouths.append(viseme); });
        // The presenter's balloon is the window the user sees: the one top-level balloon it added.
        for (const SpeechBalloon* window : balloonWindows()) {
            if (!before.contains(window))
                balloonWindow = window;
        }
    }
    const SpeechBalloon& balloon() const { return *balloonWindow; }

    ScriptedAudioOutput* output = nullptr;
    std::unique_ptr<SpeechPresenter> presenter;
    const SpeechBalloon* balloonWindow = nullptr;
    QList<Viseme> mouths;
};

class SpeechWithoutAudio : public testing::TestWithParam<ScriptedAudioOutput::Behaviour> {};

TEST_P(SpeechWithoutAudio, RunsOnTheWallClockToTheEndOfTheSpeech)
{
    const qint64 duration = spokenMilliseconds(sentence);
    Presenter speaking(GetParam());
    QSignalSpy finished(speaking.presenter.get(), &SpeechPresenter::finished);
    // Each mouth shape comes with a frame; the text shown then tells how far the speech is.
    QList<qsizetype> shownWithMouths;
    QObject::connect(speaking.presenter.get(), &SpeechPresenter::mouthChanged, speaking.presenter.get(),
                     [&] { shownWithMouths.append(speaking.balloon().shownLength()); });

    QElapsedTimer clock;
    clock.start();
    speaking.presenter->speak(sentence, figure);
    EXPECT_TRUE(speaking.presenter->isSpeaking());
    EXPECT_TRUE(speaking.balloon().isVisible());

    // A stalled output is given up on after a second of standing still.
    ASSERT_TRUE(finished.wait(int(duration) + 20000));
    EXPECT_GE(clock.elapsed(), duration - 50) << "finished before the speech's length";
    EXPECT_FALSE(speaking.presenter->isSpeaking());
    EXPECT_EQ(speaking.balloon().shownLength(), sentence.size());
    // The mouth moved along with the words, the text showing bit by bit, and ends at rest.
    EXPECT_GE(speaking.mouths.size(), 3);
    ASSERT_FALSE(speaking.mouths.isEmpty());
    EXPECT_EQ(speaking.mouths.last(), Viseme::Rest);
    EXPECT_TRUE(std::any_of(shownWithMouths.begin(), shownWithMouths.end(),
                            [&](qsizetype shown) { return shown > 0 && shown < sentence.size(); }))
        << "the text came all at once";

    // The balloon lingers a moment for the last words, then goes.
    EXPECT_TRUE(speaking.balloon().isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !speaking.balloon().isVisible(); }, 10000));
    EXPECT_GE(clock.elapsed(), duration + 800);
    EXPECT_EQ(finished.count(), 1);
}

// Counts the times a window shows: a screen reader announces an alert as it shows.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        shows += event->type() == QEvent::Show ? 1 : 0;
        return false;
    }
};

TEST_P(SpeechWithoutAudio, AScreenReaderReadsTheSentenceThatNobodyHears)
{
    Presenter speaking(GetParam());
    ShowCounter counter;
    const_cast<SpeechBalloon&>(speaking.balloon()).installEventFilter(&counter);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<SpeechBalloon*>(&speaking.balloon()));
    ASSERT_NE(accessible, nullptr);

    speaking.presenter->speak(sentence, figure);
    // An output that plays nothing is known at once; one that stands still, once given up on.
    const bool knownAtOnce = GetParam() == ScriptedAudioOutput::Behaviour::Broken;
    EXPECT_EQ(speaking.balloon().announced(), knownAtOnce);
    ASSERT_TRUE(QTest::qWaitFor([&] { return speaking.balloon().announced(); }, 10000));
    EXPECT_TRUE(speaking.balloon().isVisible());
    EXPECT_EQ(accessible->role(), QAccessible::AlertMessage);
    EXPECT_EQ(accessible->text(QAccessible::Name), sentence) << "announced without its sentence";
    // Shown once more when it was already up, so that the reader announces it then.
    EXPECT_EQ(counter.shows, knownAtOnce ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Outputs, SpeechWithoutAudio,
                         testing::Values(ScriptedAudioOutput::Behaviour::Broken,
                                         ScriptedAudioOutput::Behaviour::Stalled));

TEST(SpeechPresenter, HandsTheWholeSynthesisToTheOutput)
{
    Presenter speaking(ScriptedAudioOutput::Behaviour::Fast, 20);
    QSignalSpy finished(speaking.presenter.get(), &SpeechPresenter::finished);
    speaking.presenter->speak(sentence, figure);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(aboutTheSameLength(speaking.output->written(), sentence));
    EXPECT_EQ(speaking.output->begins, 1);
    EXPECT_EQ(speaking.output->ends, 1);
    EXPECT_FALSE(speaking.balloon().announced()) << "a screen reader would talk over the voice";
}

TEST(SpeechPresenter, SpeaksALongTextWholeKeepingOnlyABoundedMarginAheadOfTheVoice)
{
    // About a minute of speech, played twenty times as fast.
    QString text;
    while (text.size() < 800)
        text += QStringLiteral("The wizard counted the stars above the old tower, one by one. ");
    Presenter speaking(ScriptedAudioOutput::Behaviour::Fast, 20);
    QSignalSpy finished(speaking.presenter.get(), &SpeechPresenter::finished);
    qint64 mostAheadSamples = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &sampler, [&] {
        const qint64 playedSamples = speaking.output->playedMicroseconds().value_or(0) * speechSampleRate / 1'000'000;
        mostAheadSamples = std::max(mostAheadSamples, speaking.output->written().size() / 2 - playedSamples);
    });
    sampler.start(5);
    speaking.presenter->speak(text, figure);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(aboutTheSameLength(speaking.output->written(), text));
    // The margin plus what one frame of the voice may leave unreported.
    EXPECT_LE(mostAheadSamples, SynthesisWorker::defaultMarginSamples + speechSampleRate);
    EXPECT_GT(mostAheadSamples, 0);
}

TEST(SpeechPresenter, TheVoiceReadsTimesAsSaidWhileTheBalloonShowsThemAsGiven)
{
    const QString shown = QStringLiteral("It is 12:00:00 AM.");
    Presenter speaking(ScriptedAudioOutput::Behaviour::Fast, 20);
    QSignalSpy finished(speaking.presenter.get(), &SpeechPresenter::finished);
    speaking.presenter->speak(shown, figure);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(aboutTheSameLength(speaking.output->written(), QStringLiteral("It is 12 midnight.")));
    EXPECT_FALSE(aboutTheSameLength(speaking.output->written(), shown));
    EXPECT_EQ(speaking.balloon().visibleText().join(QString()), shown);
}

TEST(SpeechPresenter, VoiceTurnedOffGoesQuietAtOnceWhileTheBalloonRunsItsTime)
{
    const qint64 duration = spokenMilliseconds(sentence);
    Presenter speaking(ScriptedAudioOutput::Behaviour::Fast);
    QSignalSpy finished(speaking.presenter.get(), &SpeechPresenter::finished);
    QElapsedTimer clock;
    clock.start();
    speaking.presenter->speak(sentence, figure);
    // Turned off once he is under way: the first words show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return speaking.balloon().shownLength() > 0; }, 10000));
    speaking.presenter->setVoiceOn(false);
    EXPECT_EQ(speaking.output->discards, 1) << "what the output still held was not dropped";
    EXPECT_LT(speaking.balloon().shownLength(), sentence.size());
    ASSERT_TRUE(finished.wait(int(duration) + 20000));
    EXPECT_GE(clock.elapsed(), duration - 50) << "the silent rest of the speech was skipped";
    EXPECT_EQ(speaking.balloon().shownLength(), sentence.size());
    EXPECT_EQ(speaking.output->lateWrites(), 0) << "synthesis wrote on after the voice was turned off";

    // The next speech hands the output nothing, and still takes its time.
    clock.start();
    speaking.presenter->speak(sentence, figure);
    ASSERT_TRUE(finished.wait(int(duration) + 20000));
    EXPECT_GE(clock.elapsed(), duration - 50);
    EXPECT_TRUE(speaking.output->written().isEmpty());
    EXPECT_EQ(speaking.balloon().shownLength(), sentence.size());
}

TEST(SpeechPresenter, StopCutsShortOnceAndNothingComesLater)
{
    Presenter speaking(ScriptedAudioOutput::Behaviour::Broken);
    QSignalSpy finished(speaking.presenter.get(), &SpeechPresenter::finished);
    speaking.presenter->speak(QStringLiteral("The wizard reads a long page aloud. ").repeated(50),
                              figure);
    ASSERT_TRUE(QTest::qWaitFor([&] { return speaking.balloon().shownLength() > 0; }, 10000));
    speaking.presenter->stop();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(speaking.presenter->isSpeaking());
    EXPECT_FALSE(speaking.balloon().isVisible());
    // On a busy machine the mouth may not have moved yet; if it did, it is back at rest.
    EXPECT_TRUE(speaking.mouths.isEmpty() || speaking.mouths.last() == Viseme::Rest);
    EXPECT_EQ(speaking.output->discards, 1);

    speaking.presenter->stop();  // nothing to stop
    QTest::qWait(300);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(speaking.output->lateWrites(), 0) << "synthesis wrote on after the stop";
}

TEST(SpeechPresenter, ANewSpeechCutsTheOldOneShort)
{
    Presenter speaking(ScriptedAudioOutput::Behaviour::Fast, 10);
    QSignalSpy finished(speaking.presenter.get(), &SpeechPresenter::finished);
    speaking.presenter->speak(QStringLiteral("The wizard reads a long page aloud. ").repeated(50),
                              figure);
    QTest::qWait(50);
    speaking.presenter->speak(QStringLiteral("Hello there."), figure);
    EXPECT_EQ(finished.count(), 1);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(speaking.balloon().visibleText().join(QString()), "Hello there.");
    EXPECT_TRUE(aboutTheSameLength(speaking.output->written(), QStringLiteral("Hello there.")));
}

TEST(SpeechPresenter, EachSpeechFinishesOnceEvenWhenListenersSpeakAgainAtOnce)
{
    Presenter speaking(ScriptedAudioOutput::Behaviour::Fast, 10);
    int finishedCount = 0;
    QObject::connect(speaking.presenter.get(), &SpeechPresenter::finished,
                     speaking.presenter.get(), [&] {
                         if (++finishedCount == 1)
                             speaking.presenter->speak(QStringLiteral("Third."), figure);
                     });
    const QString longSpeech = QStringLiteral("The wizard reads a long page aloud. ").repeated(20);
    speaking.presenter->speak(longSpeech, figure);
    speaking.presenter->speak(longSpeech, figure);  // cuts the first; its end starts the third
    EXPECT_EQ(finishedCount, 2);
    EXPECT_TRUE(speaking.presenter->isSpeaking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishedCount == 3; }, 10000));
    EXPECT_EQ(speaking.balloon().visibleText().join(QString()), "Third.");
    QTest::qWait(300);
    EXPECT_EQ(finishedCount, 3);
}

TEST(SpeechPresenter, BlankTextFinishesAfterSpeakReturnsWithoutABalloon)
{
    Presenter speaking(ScriptedAudioOutput::Behaviour::Broken);
    QSignalSpy finished(speaking.presenter.get(), &SpeechPresenter::finished);
    speaking.presenter->speak(QStringLiteral("   "), figure);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(speaking.balloon().isVisible());
    EXPECT_TRUE(finished.wait(10000));
}

TEST(SpeechPresenter, BalloonHidesAtOnceAndFollowsTheFigure)
{
    Presenter speaking(ScriptedAudioOutput::Behaviour::Broken);
    QSignalSpy finished(speaking.presenter.get(), &SpeechPresenter::finished);
    speaking.presenter->speak(sentence, figure);
    const QRect before = speaking.balloon().geometry();
    speaking.presenter->setAnchor(figure.translated(-200, 50));
    EXPECT_EQ(speaking.balloon().geometry(), before.translated(-200, 50));

    speaking.presenter->hideBalloon();
    EXPECT_FALSE(speaking.balloon().isVisible());
    EXPECT_TRUE(speaking.presenter->isSpeaking()) << "the voice goes on";
    EXPECT_TRUE(finished.wait(int(spokenMilliseconds(sentence)) + 20000));
    EXPECT_FALSE(speaking.balloon().isVisible());
}

struct NamedText {
    const char* name;
    QString text;
};

class OddTextSpeech : public testing::TestWithParam<NamedText> {};

TEST_P(OddTextSpeech, FinishesAndEndsShowingTheText)
{
    // Fast enough that ten minutes of speech take seconds.
    Presenter speaking(ScriptedAudioOutput::Behaviour::Fast, 400);
    QSignalSpy finished(speaking.presenter.get(), &SpeechPresenter::finished);
    speaking.presenter->speak(GetParam().text, figure);
    // Synthesising ten thousand characters takes seconds on a busy machine.
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(speaking.balloon().shownLength(), GetParam().text.size());
    EXPECT_LE(speaking.balloon().visibleText().size(), SpeechBalloon::maxLines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OddTextSpeech,
    testing::Values(NamedText{"Ssml", QStringLiteral("<speak>Hello</speak>")},
                    NamedText{"Phonemes", QStringLiteral("[[h@'loU]]")},
                    NamedText{"ControlCharacters", QStringLiteral("tab\there\x01\x1b[0m bell\x07")},
                    NamedText{"EmojiArabicChinese", QStringLiteral("🧙‍♂️🎉 مرحبا 你好")},
                    NamedText{"TenThousandCharacters",
                              QStringLiteral("Every page of the old spell book speaks of stars. ")
                                  .repeated(200)
                                  .left(10'000)}),
    [](const testing::TestParamInfo<NamedText>& info) { return std::string(info.param.name); });

} // namespace
