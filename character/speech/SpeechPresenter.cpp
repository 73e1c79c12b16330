// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/SpeechPresenter.h"

#include <QLocale>

#include "audio/PulseAudioOutput.h"

namespace vellori {

namespace {

// Often enough that the mouth is never a frame behind the voice.
constexpr int frameMilliseconds = 15;
// How long the balloon stays up after the last word, so it can be read to the end.
constexpr int lingerMilliseconds = 1000;
// Reading time that stands in for the audio when the synthesiser is broken.
constexpr qint64 readingMillisecondsPerCharacter = 70;

} // namespace

SpeechPresenter::SpeechPresenter(QObject* parent)
    : SpeechPresenter(std::make_unique<PulseAudioOutput>(), parent)
{
}

SpeechPresenter::SpeechPresenter(std::unique_ptr<AudioOutput> output, QObject* parent)
    : SpeechChannel(parent)
    , output_(std::move(output))
{
    wall_.start();
    frameTimer_.setTimerType(Qt::PreciseTimer);
    frameTimer_.setInterval(frameMilliseconds);
    connect(&frameTimer_, &QTimer::timeout, &worker_, [this] { showFrame(); });
    lingerTimer_.setSingleShot(true);
    lingerTimer_.setInterval(lingerMilliseconds);
    connect(&lingerTimer_, &QTimer::timeout, &worker_, [this] { hideBalloon(); });
    prepareTimer_.setSingleShot(true);
    prepareTimer_.setInterval(0);
    connect(&prepareTimer_, &QTimer::timeout, &worker_, [this] { worker_.prepare(*voice_); });
    // The worker's signals come from its thread; with the worker as context they arrive
    // queued on this one.
    connect(&worker_, &SynthesisWorker::chunkReady, &worker_,
            [this](quint64 job, const SpeechChunk& chunk) { takeChunk(job, chunk); });
    connect(&worker_, &SynthesisWorker::jobEnded, &worker_,
            [this](quint64 job, SynthesisOutcome outcome) { endSynthesis(job, outcome); });
}

SpeechPresenter::~SpeechPresenter() = default;

void SpeechPresenter::setVoice(const VoiceSettings& voice)
{
    if (voice == voice_)
        return;
    voice_ = voice;
    prepareTimer_.start();
}

void SpeechPresenter::speak(const QString& text, const QRect& figure)
{
    // A balloon still up after the last speech is reused rather than hidden and shown.
    if (state_ == State::Lingering) {
        lingerTimer_.stop();
        state_ = State::Idle;
    }
    const bool cutShort = halt();
    audible_ = voiceOn_;
    // Without a sound server nobody hears the voice: a screen reader reads the balloon.
    const bool heard = voiceOn_ && output_->playedMicroseconds().has_value();
    // The output's sound begins before synthesis can write to it; then synthesis starts,
    // so that its first audio is ready while the rest is set up.
    output_->begin();
    spoken_ = SpokenText(text, dateOrderOf(QLocale::system()));
    job_ = worker_.start(spoken_.text(), voice_.value_or(VoiceSettings{}), audible_ ? output_.get() : nullptr);
    state_ = State::Speaking;
    timeline_ = SpeechTimeline(text);
    clock_.start(wall_.nsecsElapsed() / 1000);
    balloon_.setAnnounced(!heard);
    balloon_.startSpeech(text, figure);
    if (text.trimmed().isEmpty())
        balloon_.hide();
    else
        balloon_.show();
    frameTimer_.start();
    // Told last, so that a listener who speaks again at once finds this speech going and
    // cuts it short in turn, rather than having it overwrite his.
    if (cutShort)
        emit finished();
}

void SpeechPresenter::stop()
{
    if (halt())
        emit finished();
}

bool SpeechPresenter::halt()
{
    switch (state_) {
    case State::Idle:
        return false;
    case State::Lingering:
        hideBalloon();
        return false;
    case State::Speaking:
        break;
    }
    state_ = State::Idle;
    worker_.cancel();
    output_->discard();
    frameTimer_.stop();
    forgetSpeech();
    hideBalloon();
    setMouth(Viseme::Rest);
    return true;
}

void SpeechPresenter::forgetSpeech()
{
    // The marks of a long text run to megabytes; nothing reads them once it has ended.
    timeline_ = SpeechTimeline();
    spoken_ = SpokenText();
}

void SpeechPresenter::hideBalloon()
{
    lingerTimer_.stop();
    balloon_.hide();
    if (state_ == State::Lingering)
        state_ = State::Idle;
}

void SpeechPresenter::takeChunk(quint64 chunkJob, const SpeechChunk& chunk)
{
    if (chunkJob != job_ || state_ != State::Speaking)
        return;
    // Its audio is already with the output: the worker wrote it.
    timeline_.addAudio(chunk.pcm.size() / 2);
    // Synthesis counts in the spoken text; the balloon shows the text as given.
    QList<WordMark> words = chunk.words;
    for (WordMark& word : words)
        std::tie(word.textStart, word.textLength) = spoken_.shownSpan(word.textStart, word.textLength);
    timeline_.addWords(words);
    timeline_.addMouths(chunk.mouths);
}

void SpeechPresenter::endSynthesis(quint64 endedJob, SynthesisOutcome outcome)
{
    if (endedJob != job_ || state_ != State::Speaking)
        return;
    switch (outcome) {
    case SynthesisOutcome::Completed:
    case SynthesisOutcome::Cancelled:
        break;
    case SynthesisOutcome::Failed:
        // Without a voice the balloon still gets the time it takes to read it.
        timeline_.addAudio(samplesFromMilliseconds(timeline_.text().size()
                                                   * readingMillisecondsPerCharacter));
        break;
    }
    timeline_.complete();
    output_->end();
}

void SpeechPresenter::showFrame()
{
    const qint64 endUs = timeline_.audioSamples() * 1'000'000 / speechSampleRate;
    const qint64 positionUs
        = clock_.positionUs(wall_.nsecsElapsed() / 1000, audible_ ? output_->playedMicroseconds() : std::nullopt, endUs);
    // Audio played to its end must count as the end, whatever the rounding on the way.
    const qint64 sample = positionUs >= endUs ? timeline_.audioSamples()
                                              : positionUs * speechSampleRate / 1'000'000;
    // The voice stopped or never started playing: what it would have said is read instead.
    if (audible_ && clock_.source() == PlaybackClock::Source::WallClock)
        balloon_.announceNow();
    const SpeechMoment moment = timeline_.advanceTo(sample);
    worker_.reach(job_, timeline_.position());
    balloon_.setShownLength(moment.shownLength);
    setMouth(moment.viseme);
    if (moment.ended)
        finishSpeech();
}

void SpeechPresenter::finishSpeech()
{
    frameTimer_.stop();
    forgetSpeech();
    state_ = State::Lingering;
    setMouth(Viseme::Rest);
    if (balloon_.isVisible()) {
        lingerTimer_.start();
    } else {
        state_ = State::Idle;
        balloon_.hide();  // out of sight, it must not come back with this speech
    }
    emit finished();
}

void SpeechPresenter::setMouth(Viseme viseme)
{
    if (viseme == mouth_)
        return;
    mouth_ = viseme;
    emit mouthChanged(viseme);
}

void SpeechPresenter::setVoiceOn(bool on)
{
    voiceOn_ = on;
    if (on || !audible_)
        return;
    // The rest of this speech goes on silently, where the voice had got to.
    audible_ = false;
    if (state_ == State::Speaking) {
        worker_.silence();
        output_->discard();
    }
}

void SpeechPresenter::setAnchor(const QRect& figure)
{
    balloon_.setAnchor(figure);
}

void SpeechPresenter::setOutOfSight(bool outOfSight)
{
    balloon_.setOutOfSight(outOfSight);
}

bool SpeechPresenter::isSpeaking() const
{
    return state_ == State::Speaking;
}

SpeechFactory presenterSpeechFactory()
{
    return [] { return std::make_unique<SpeechPresenter>(); };
}

} // namespace vellori
