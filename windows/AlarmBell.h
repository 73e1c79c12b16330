// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ring's sound: the alarm sound played again and again through a media player until
// the ring is silenced, for five minutes at most. A sound that cannot be played (missing,
// empty, corrupt) is reported once on standard error and replaced by the program's own tone.

#include <chrono>
#include <QObject>
#include <QTimer>

#include "audio/BellTone.h"

namespace vellori {

class MediaPlayer;

class AlarmBell final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes longestRing{5};

    explicit AlarmBell(MediaPlayer& player, std::chrono::milliseconds longest = longestRing);
    ~AlarmBell() override;

    void ring(const QString& soundPath);
    void silence();
    bool isRinging() const;
    // The alarm sound could not be played: the program's own tone rings in its place.
    bool isRingingTone() const;

private:
    enum class State { Silent, RingingFile, RingingTone };

    void startPass();
    void passEnded();
    void soundFailed(const QString& reason);
    void ringTone(const QString& fault);

    MediaPlayer& player_;
    BellTone tone_;
    State state_ = State::Silent;
    QString sound_;
    QTimer limit_;
};

} // namespace vellori
