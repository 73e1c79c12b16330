// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Speaks one text at a time: synthesis, audio out, the word balloon beside the figure and
// the mouth shapes, all on one timeline that the played audio (or the wall clock) drives.

#include <memory>
#include <optional>
#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include "audio/AudioOutput.h"
#include "audio/PlaybackClock.h"
#include "character/speech/SpeechBalloon.h"
#include "character/speech/SpeechChannel.h"
#include "character/speech/SpeechTimeline.h"
#include "character/speech/SpokenText.h"
#include "character/speech/SynthesisWorker.h"
#include "character/speech/VoiceSettings.h"

namespace vellori {

class SpeechPresenter : public SpeechChannel {
    Q_OBJECT
public:
    // Plays through the default audio device.
    explicit SpeechPresenter(QObject* parent = nullptr);
    // Plays through `output` (tests hand in outputs that fail or stall).
    explicit SpeechPresenter(std::unique_ptr<AudioOutput> output, QObject* parent = nullptr);
    ~SpeechPresenter() override;

    void setVoice(const VoiceSettings& voice) override;
    // Off takes effect at once, also in the middle of a speech.
    void setVoiceOn(bool on) override;

    // Starts speaking `text` (always plain text) with the balloon beside `figure`
    // (the figure window's frame in global logical pixels). The balloon shows `text` as
    // given; the voice reads its dates and times as a person would. Emits finished()
    // once done, never before speak() returns. A speech still going is cut short: its
    // finished() comes just before speak() returns, once this one has begun.
    void speak(const QString& text, const QRect& figure) override;
    // The figure moved or was dragged: the balloon follows.
    void setAnchor(const QRect& figure) override;
    // Cuts the current speech short; emits finished() if something was being spoken.
    void stop() override;
    // The balloon goes at once (it otherwise lingers about a second after the speech).
    void hideBalloon() override;
    void setOutOfSight(bool outOfSight) override;
    bool isSpeaking() const override;

private:
    enum class State { Idle, Speaking, Lingering };

    // Silences the current speech; tells whether there was one.
    bool halt();
    void takeChunk(quint64 job, const SpeechChunk& chunk);
    void endSynthesis(quint64 job, SynthesisOutcome outcome);
    void showFrame();
    void finishSpeech();
    void forgetSpeech();
    void setMouth(Viseme viseme);

    std::unique_ptr<AudioOutput> output_;
    SpeechBalloon balloon_;
    // Unset until the character gives one; its data loads then, not before.
    std::optional<VoiceSettings> voice_;
    bool voiceOn_ = true;
    // Whether the current speech goes to the output; without, the wall clock drives it.
    bool audible_ = true;
    SpeechTimeline timeline_;
    SpokenText spoken_;
    PlaybackClock clock_;
    QElapsedTimer wall_;
    QTimer frameTimer_;
    QTimer lingerTimer_;
    // The voice's data loads once the event loop runs: of a character's own voice and the
    // user's choice, set one after the other, only the last is loaded.
    QTimer prepareTimer_;
    quint64 job_ = 0;
    State state_ = State::Idle;
    Viseme mouth_ = Viseme::Rest;
    // Last, so that its thread stops before anything it reports or writes to (the output)
    // goes away.
    SynthesisWorker worker_;
};

// Speech for each figure of the running program.
SpeechFactory presenterSpeechFactory();

} // namespace vellori
