// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesis worker writes each text's audio to its output from its own thread: once a
// text is silenced, cancelled or replaced, none of its audio reaches an output any more,
// while its marks still come to the listener.
#include <map>
#include <gtest/gtest.h>
#include <QTest>

#include "ScriptedAudioOutput.h"
#include "character/speech/SynthesisWorker.h"

namespace vellori {
namespace {

const QString longText = QStringLiteral("The wizard counted the stars above the old tower, one by one. ").repeated(10);
// Synthesis stops half a second of audio ahead of the listener: after its first chunk it
// waits for the test to let it on.
constexpr qint64 marginSamples = speechSampleRate / 2;
constexpr qint64 farAhead = qint64(1) << 40;

// What the worker reports, as its listener on the event loop hears it.
struct Listener {
    explicit Listener(SynthesisWorker& worker)
    {
        QObject::connect(&worker, &SynthesisWorker::chunkReady, &worker,
                         [this](quint64 job, const SpeechChunk& chunk) { samples[job] += chunk.pcm.size() / 2; });
        QObject::connect(&worker, &SynthesisWorker::jobEnded, &worker,
                         [this](quint64 job, SynthesisOutcome outcome) { ended[job] = outcome; });
    }
    bool endOf(quint64 job) { return QTest::qWaitFor([&] { return ended.count(job) > 0; }, 30000); }

    std::map<quint64, qint64> samples;
    std::map<quint64, SynthesisOutcome> ended;
};

TEST(SynthesisWorker, ASilencedTextIsSynthesisedToItsEndWithoutAnotherWrite)
{
    auto output = std::make_unique<ScriptedAudioOutput>(ScriptedAudioOutput::Behaviour::Fast);
    output->begin();
    SynthesisWorker worker(nullptr, marginSamples);
    Listener heard(worker);
    const quint64 job = worker.start(longText, {}, output.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.samples[job] > 0; }, 10000));
    worker.silence();
    const qsizetype writtenBefore = output->written().size();
    // The worker writes ahead of the queued news of its chunks, never behind it.
    EXPECT_GE(writtenBefore, heard.samples[job] * 2) << "a chunk was told before its audio was written";

    worker.reach(job, farAhead);
    ASSERT_TRUE(heard.endOf(job));
    EXPECT_EQ(heard.ended[job], SynthesisOutcome::Completed);
    EXPECT_EQ(output->written().size(), writtenBefore);
    EXPECT_GT(heard.samples[job] * 2, writtenBefore) << "the marks stopped with the audio";
}

// A text cut short, by cancel() or by the next text, writes nothing more; the next text's
// audio goes whole to its own output.
TEST(SynthesisWorker, ATextCutShortWritesNothingMoreAndTheNextGoesToItsOwnOutput)
{
    SynthesisWorker worker(nullptr, marginSamples);
    Listener heard(worker);
    for (const bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel ? "cancelled" : "replaced");
        auto first = std::make_unique<ScriptedAudioOutput>(ScriptedAudioOutput::Behaviour::Fast);
        auto next = std::make_unique<ScriptedAudioOutput>(ScriptedAudioOutput::Behaviour::Fast);
        first->begin();
        next->begin();
        const quint64 cut = worker.start(longText, {}, first.get());
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.samples[cut] > 0; }, 10000));
        if (byCancel)
            worker.cancel();
        const quint64 said = worker.start(QStringLiteral("Hello there."), {}, next.get());
        const qsizetype writtenBefore = first->written().size();
        worker.reach(said, farAhead);
        ASSERT_TRUE(heard.endOf(said));
        ASSERT_TRUE(heard.endOf(cut));
        EXPECT_EQ(heard.ended[cut], SynthesisOutcome::Cancelled);
        EXPECT_EQ(first->written().size(), writtenBefore);
        EXPECT_EQ(writtenBefore, heard.samples[cut] * 2);
        EXPECT_EQ(heard.ended[said], SynthesisOutcome::Completed);
        EXPECT_GT(heard.samples[said], 0);
        EXPECT_EQ(next->written().size(), heard.samples[said] * 2);
        worker.cancel();  // the outputs go
    }
}

} // namespace
} // namespace vellori
