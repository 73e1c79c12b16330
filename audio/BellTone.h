// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own alarm tone: beeps made here and played straight to the sound server,
// for when the alarm sound itself cannot be played. It needs no file and no media player,
// so a player left mute by a bad file cannot silence it.

#include <memory>
#include <QByteArray>
#include <QObject>
#include <QTimer>

namespace vellori {

class AudioOutput;

class BellTone final : public QObject {
    Q_OBJECT
public:
    BellTone();
    ~BellTone() override;

    // Beeps until stop().
    void start();
    void stop();
    bool isSounding() const { return sounding_; }

private:
    void topUp();

    // Connected on first use: most alarms never need the tone.
    std::unique_ptr<AudioOutput> output_;
    const QByteArray beat_;
    QTimer topUpTimer_;
    bool sounding_ = false;
    qint64 writtenMicroseconds_ = 0;
};

// One beat of the tone: half a second of 880 Hz and half a second of rest, as mono
// 16-bit samples at the speech sample rate.
QByteArray bellToneBeat();

} // namespace vellori
