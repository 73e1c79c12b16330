// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/SpeechPresenter.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>

#include "audio/PlaybackClock.h"
#include "audio/PulseAudioOutput.h"
#include "character/speech/SpeechBalloon.h"
#include "character/speech/SpeechTimeline.h"
#include "character/speech/SpokenText.h"
#include "character/speech/SynthesisWorker.h"

namespace vellori {

namespace {

// Often enough that the mouth is never a frame behind the voice.
constexpr int frameMilliseconds = 15;
// How long the balloon stays up after the last word, so it can be read to the end.
constexpr int lingerMilliseconds = 1000;
// Reading time that stands in for the audio when the synthesiser is broken.
constexpr qint64 readingMillisecondsPerCharacter = 70;

} // namespace

struct SpeechPresenter::Impl {
    enum class State { Idle, Speaking, Lingering };

    Impl(SpeechPresenter& owner, std::unique_ptr<AudioOutput> output);

    void speak(const QString& text, const QRect& figure);
    void stop();
    // Silences the current speech; tells whether there was one.
    bool halt();
    void hideBalloon();
    void takeChunk(quint64 job, const SpeechChunk& chunk);
    void endSynthesis(quint64 job, SynthesisOutcome outcome);
    void showFrame();
    void finishSpeech();
    void forgetSpeech();
    void setMouth(Viseme viseme);
    void setVoiceOn(bool on);

    SpeechPresenter& owner;
    std::unique_ptr<AudioOutput> output;
    SpeechBalloon balloon;
    VoiceSettings voice;
    bool voiceOn = true;
    // Whether the current speech goes to the output; without, the wall clock drives it.
    bool audible = true;
    SpeechTimeline timeline;
    SpokenText spoken;
    PlaybackClock clock;
    QElapsedTimer wall;
    QTimer frameTimer;
    QTimer lingerTimer;
    quint64 job = 0;
    State state = State::Idle;
    Viseme mouth = Viseme::Rest;
    // Last, so that its thread stops before anything it reports to goes away.
    SynthesisWorker worker;
};

SpeechPresenter::Impl::Impl(SpeechPresenter& owner, std::unique_ptr<AudioOutput> output)
    : owner(owner)
    , output(std::move(output))
{
    wall.start();
    frameTimer.setTimerType(Qt::PreciseTimer);
    frameTimer.setInterval(frameMilliseconds);
    QObject::connect(&frameTimer, &QTimer::timeout, &worker, [this] { showFrame(); });
    lingerTimer.setSingleShot(true);
    lingerTimer.setInterval(lingerMilliseconds);
    QObject::connect(&lingerTimer, &QTimer::timeout, &worker, [this] { hideBalloon(); });
    // The worker's signals come from its thread; with the worker as context they arrive
    // queued on this one.
    QObject::connect(&worker, &SynthesisWorker::chunkReady, &worker,
                     [this](quint64 job, const SpeechChunk& chunk) { takeChunk(job, chunk); });
    QObject::connect(&worker, &SynthesisWorker::jobEnded, &worker,
                     [this](quint64 job, SynthesisOutcome outcome) { endSynthesis(job, outcome); });
}

void SpeechPresenter::Impl::speak(const QString& text, const QRect& figure)
{
    // A balloon still up after the last speech is reused rather than hidden and shown.
    if (state == State::Lingering) {
        lingerTimer.stop();
        state = State::Idle;
    }
    const bool cutShort = halt();
    // Synthesis first: its first audio is ready while the rest is set up.
    spoken = SpokenText(text, dateOrderOf(QLocale::system()));
    job = worker.start(spoken.text(), voice);
    state = State::Speaking;
    timeline = SpeechTimeline(text);
    audible = voiceOn;
    // Without a sound server nobody hears the voice: a screen reader reads the balloon.
    const bool heard = voiceOn && output->playedMicroseconds().has_value();
    output->begin();
    clock.start(wall.nsecsElapsed() / 1000);
    balloon.setAnnounced(!heard);
    balloon.startSpeech(text, figure);
    if (text.trimmed().isEmpty())
        balloon.hide();
    else
        balloon.show();
    frameTimer.start();
    // Told last, so that a listener who speaks again at once finds this speech going and
    // cuts it short in turn, rather than having it overwrite his.
    if (cutShort)
        emit owner.finished();
}

void SpeechPresenter::Impl::stop()
{
    if (halt())
        emit owner.finished();
}

bool SpeechPresenter::Impl::halt()
{
    switch (state) {
    case State::Idle:
        return false;
    case State::Lingering:
        hideBalloon();
        return false;
    case State::Speaking:
        break;
    }
    state = State::Idle;
    worker.cancel();
    output->discard();
    frameTimer.stop();
    forgetSpeech();
    hideBalloon();
    setMouth(Viseme::Rest);
    return true;
}

void SpeechPresenter::Impl::forgetSpeech()
{
    // The marks of a long text run to megabytes; nothing reads them once it has ended.
    timeline = SpeechTimeline();
    spoken = SpokenText();
}

void SpeechPresenter::Impl::hideBalloon()
{
    lingerTimer.stop();
    balloon.hide();
    if (state == State::Lingering)
        state = State::Idle;
}

void SpeechPresenter::Impl::takeChunk(quint64 chunkJob, const SpeechChunk& chunk)
{
    if (chunkJob != job || state != State::Speaking)
        return;
    if (audible)
        output->write(chunk.pcm);
    timeline.addAudio(chunk.pcm.size() / 2);
    // Synthesis counts in the spoken text; the balloon shows the text as given.
    QList<WordMark> words = chunk.words;
    for (WordMark& word : words)
        std::tie(word.textStart, word.textLength) = spoken.shownSpan(word.textStart, word.textLength);
    timeline.addWords(words);
    timeline.addMouths(chunk.mouths);
}

void SpeechPresenter::Impl::endSynthesis(quint64 endedJob, SynthesisOutcome outcome)
{
    if (endedJob != job || state != State::Speaking)
        return;
    switch (outcome) {
    case SynthesisOutcome::Completed:
    case SynthesisOutcome::Cancelled:
        break;
    case SynthesisOutcome::Failed:
        // Without a voice the balloon still gets the time it takes to read it.
        timeline.addAudio(samplesFromMilliseconds(timeline.text().size()
                                                  * readingMillisecondsPerCharacter));
        break;
    }
    timeline.complete();
    output->end();
}

void SpeechPresenter::Impl::showFrame()
{
    const qint64 endUs = timeline.audioSamples() * 1'000'000 / speechSampleRate;
    const qint64 positionUs
        = clock.positionUs(wall.nsecsElapsed() / 1000, audible ? output->playedMicroseconds() : std::nullopt, endUs);
    // Audio played to its end must count as the end, whatever the rounding on the way.
    const qint64 sample = positionUs >= endUs ? timeline.audioSamples()
                                              : positionUs * speechSampleRate / 1'000'000;
    // The voice stopped or never started playing: what it would have said is read instead.
    if (audible && clock.source() == PlaybackClock::Source::WallClock)
        balloon.announceNow();
    const SpeechMoment moment = timeline.advanceTo(sample);
    worker.reach(job, timeline.position());
    balloon.setShownLength(moment.shownLength);
    setMouth(moment.viseme);
    if (moment.ended)
        finishSpeech();
}

void SpeechPresenter::Impl::finishSpeech()
{
    frameTimer.stop();
    forgetSpeech();
    state = State::Lingering;
    setMouth(Viseme::Rest);
    if (balloon.isVisible()) {
        lingerTimer.start();
    } else {
        state = State::Idle;
        balloon.hide();  // out of sight, it must not come back with this speech
    }
    emit owner.finished();
}

void SpeechPresenter::Impl::setMouth(Viseme viseme)
{
    if (viseme == mouth)
        return;
    mouth = viseme;
    emit owner.mouthChanged(viseme);
}

void SpeechPresenter::Impl::setVoiceOn(bool on)
{
    voiceOn = on;
    if (on || !audible)
        return;
    // The rest of this speech goes on silently, where the voice had got to.
    audible = false;
    if (state == State::Speaking)
        output->discard();
}

SpeechPresenter::SpeechPresenter(QObject* parent)
    : SpeechPresenter(std::make_unique<PulseAudioOutput>(), parent)
{
}

SpeechPresenter::SpeechPresenter(std::unique_ptr<AudioOutput> output, QObject* parent)
    : SpeechChannel(parent)
    , impl_(std::make_unique<Impl>(*this, std::move(output)))
{
}

SpeechPresenter::~SpeechPresenter() = default;

void SpeechPresenter::setVoice(const VoiceSettings& voice)
{
    impl_->voice = voice;
}

void SpeechPresenter::setVoiceOn(bool on)
{
    impl_->setVoiceOn(on);
}

void SpeechPresenter::speak(const QString& text, const QRect& figure)
{
    impl_->speak(text, figure);
}

void SpeechPresenter::setAnchor(const QRect& figure)
{
    impl_->balloon.setAnchor(figure);
}

void SpeechPresenter::stop()
{
    impl_->stop();
}

void SpeechPresenter::hideBalloon()
{
    impl_->hideBalloon();
}

void SpeechPresenter::setOutOfSight(bool outOfSight)
{
    impl_->balloon.setOutOfSight(outOfSight);
}

bool SpeechPresenter::isSpeaking() const
{
    return impl_->state == Impl::State::Speaking;
}

SpeechFactory presenterSpeechFactory()
{
    return [] { return std::make_unique<SpeechPresenter>(); };
}

} // namespace vellori
