// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ring's sound: the alarm sound, a WAVE file, played again and again on the program's
// own sound stream until the ring is silenced, for five minutes at most. No call waits on
// the sound server, so a stopped or slow server holds up neither the ring's box nor the
// clock. A sound that cannot be played (missing, empty, corrupt) is reported once on
// standard error and replaced by the program's own tone.

#include <chrono>
#include <functional>
#include <memory>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "audio/AudioOutput.h"

namespace vellori {

class AlarmBell final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes longestRing{5};
    using OutputMaker = std::function<std::unique_ptr<AudioOutput>()>;

    // `makeOutput` is called at the first ring: most runs never ring, and need no stream.
    explicit AlarmBell(OutputMaker makeOutput = alarmStream, std::chrono::milliseconds longest = longestRing);
    ~AlarmBell() override;

    void ring(const QString& soundPath);
    void silence();
    bool isRinging() const;
    // The alarm sound could not be played: the program's own tone rings in its place.
    bool isRingingTone() const;

    // The sound server's stream named "Alarm" with the alarm role.
    static std::unique_ptr<AudioOutput> alarmStream();

private:
    enum class State { Silent, RingingFile, RingingTone };

    void ringTone(const QString& fault);
    void repeat(QByteArray pass);
    void topUp();

    OutputMaker makeOutput_;
    std::unique_ptr<AudioOutput> output_;
    State state_ = State::Silent;
    QByteArray pass_;  // what plays again and again
    qint64 passMicroseconds_ = 0;
    qint64 writtenMicroseconds_ = 0;
    QTimer topUpTimer_;
    QTimer limit_;
};

} // namespace vellori
