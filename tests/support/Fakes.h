#pragma once
// Fakes of the outside world for window tests: a settable clock, a message-box recorder,
// an exit recorder and a media player that records what it was asked to do.

#include <functional>
#include <optional>
#include <QStringList>

#include "QtPrinters.h"
#include "app/Clock.h"
#include "app/MediaPlayer.h"
#include "app/MessageBoxes.h"
#include "app/ProgramExit.h"

namespace vellori::testing {

class FakeClock final : public Clock {
public:
    QDateTime now() const override { return now_; }
    void set(const QDateTime& now) { now_ = now; }
    void advance(qint64 seconds) { now_ = now_.addSecs(seconds); }

private:
    QDateTime now_{QDate(2002, 2, 7), QTime(10, 15, 30)};
};

struct ShownBox {
    QString text;
    QString title;
    bool operator==(const ShownBox&) const = default;
};

class MessageBoxRecorder final : public MessageBoxes {
public:
    void show(const QString& text, const QString& title) override
    {
        boxes.push_back({text, title});
        if (whileOpen)
            whileOpen();
    }
    std::vector<ShownBox> boxes;
    // Runs while the box is "open", to simulate events delivered by its modal loop.
    std::function<void()> whileOpen;
};

class ExitRecorder final : public ProgramExit {
public:
    void exit(int status) override { statuses.push_back(status); }
    std::vector<int> statuses;
};

class RecordingMediaPlayer final : public MediaPlayer {
public:
    explicit RecordingMediaPlayer(QStringList& log) : log_(log) {}
    void setFileName(const QString& fileName) override { fileName_ = fileName; log_.append("FileName " + fileName); }
    QString fileName() const override { return fileName_; }
    void play() override { log_.append("Play"); }
    void setEnabled(bool enabled) override { log_.append(enabled ? "Enabled true" : "Enabled false"); }
    QWidget* view() override { return nullptr; }

private:
    QStringList& log_;
    QString fileName_;
};

class RecordingMediaPlayers final : public MediaPlayerFactory {
public:
    std::unique_ptr<MediaPlayer> create(QWidget*) override { return std::make_unique<RecordingMediaPlayer>(log); }
    QStringList log;
};

} // namespace vellori::testing
