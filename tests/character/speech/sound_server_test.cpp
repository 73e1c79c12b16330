// Speech reaching a real sound server: a PulseAudio null sink whose monitor is recorded.
// Runs under scripts/headless.sh, which starts a private server; skipped without one.
#include <cmath>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "character/speech/EspeakSynthesis.h"
#include "character/speech/SinkAudioOutput.h"
#include "character/speech/SpeechPresenter.h"
#include "SinkMonitor.h"

using namespace vellori;
using vellori::testing::MonitorRecording;
using vellori::testing::audibleMilliseconds;
using vellori::testing::defaultSink;

namespace {

class SoundServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        sink_ = defaultSink();
        if (sink_.isEmpty())
            GTEST_SKIP() << "no PulseAudio server to play to (run under scripts/headless.sh)";
    }
    QString sink_;
};

TEST_F(SoundServer, SpokenSentenceIsHeardAtTheSink)
{
    const QString sentence = QStringLiteral("Hello, I am Merlin. It is nine o'clock.");
    const qint64 duration = millisecondsFromSamples(synthesizeWhole(sentence, {}).sampleCount());

    MonitorRecording recording(sink_);
    SpeechPresenter presenter;
    QSignalSpy finished(&presenter, &SpeechPresenter::finished);
    presenter.speak(sentence, QRect(400, 300, 128, 128));
    ASSERT_TRUE(finished.wait(int(duration) + 5000));
    QTest::qWait(1500);  // what the server still holds
    const QByteArray recorded = recording.stop();

    ASSERT_GT(recorded.size(), 44100 * 4) << "recorded under a second";
    // Speech has pauses between words; most of it is sound.
    EXPECT_GT(audibleMilliseconds(recorded), duration / 2)
        << "of " << duration << " ms, recorded " << recorded.size() / 4 / 44.1 << " ms";
}

TEST_F(SoundServer, PlayedPositionCountsEachSpeechFromItsStart)
{
    // One second of a loud tone per speech.
    QByteArray tone(speechSampleRate * 2, Qt::Uninitialized);
    auto* samples = reinterpret_cast<qint16*>(tone.data());
    for (int index = 0; index < speechSampleRate; ++index)
        samples[index] = qint16(8000 * std::sin(index * 0.12));

    SinkAudioOutput output;
    for (int speech = 0; speech < 2; ++speech) {
        output.begin();
        EXPECT_LT(output.playedMicroseconds().value_or(-1), 100'000) << "speech " << speech;
        output.write(tone);
        output.end();
        // Some servers take a second or two to start a new stream.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return output.playedMicroseconds().value_or(0) >= 950'000; }, 5000))
            << "speech " << speech;
        EXPECT_LE(output.playedMicroseconds().value_or(0), 1'200'000) << "speech " << speech;
    }
    EXPECT_GE(output.bytesTaken(), 2 * tone.size());
}

} // namespace
