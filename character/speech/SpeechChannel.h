// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a figure needs from speech: the seam between the engine and SpeechPresenter, so
// that the request queue can be driven without audio.

#include <functional>
#include <memory>
#include <QObject>
#include <QRect>
#include <QString>

#include "character/speech/VoiceSettings.h"

namespace vellori {

class SpeechChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setVoice(const VoiceSettings& voice) = 0;
    // Off: the balloon and the mouth go on by the clock, without a sound.
    virtual void setVoiceOn(bool on) = 0;
    virtual void speak(const QString& text, const QRect& figure) = 0;
    virtual void setAnchor(const QRect& figure) = 0;
    virtual void stop() = 0;
    virtual void hideBalloon() = 0;
    // Out of sight the balloon stays hidden while the speech goes on; back in sight it
    // shows again if a speech still needs it.
    virtual void setOutOfSight(bool outOfSight) = 0;
    virtual bool isSpeaking() const = 0;

signals:
    void mouthChanged(vellori::Viseme viseme);
    void finished();
};

using SpeechFactory = std::function<std::unique_ptr<SpeechChannel>()>;

} // namespace vellori
