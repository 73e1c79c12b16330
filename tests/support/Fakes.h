// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fakes of the outside world for window tests: a settable clock, a message-box recorder,
// an exit recorder, a media player that records what it was asked to do, a registry, a
// program launcher, a file-open dialog and desktop notifications.

#include <functional>
#include <map>
#include <optional>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "QtPrinters.h"
#include "app/Clock.h"
#include "app/DesktopNotifications.h"
#include "app/FileDialog.h"
#include "app/MediaPlayer.h"
#include "app/MessageBoxes.h"
#include "app/ProgramExit.h"
#include "app/ProgramLauncher.h"
#include "app/Registry.h"
#include "base/PlatformError.h"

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
    void dismiss(const QString& title) override { dismissed.append(title); }
    std::vector<ShownBox> boxes;
    QStringList dismissed;
    // Runs while the box is "open", to simulate events delivered by its modal loop.
    std::function<void()> whileOpen;
};

class ExitRecorder final : public ProgramExit {
public:
    void exit(int status) override { statuses.push_back(status); }
    std::vector<int> statuses;
};

// Its view is a plain focusable widget that follows Enabled, as the real player's does.
class RecordingMediaPlayer final : public MediaPlayer {
public:
    RecordingMediaPlayer(QStringList& log, const QStringList& unplayable, QWidget* parent)
        : log_(log), unplayable_(unplayable), parent_(parent) {}
    void setFileName(const QString& fileName) override { fileName_ = fileName; log_.append("FileName " + fileName); }
    QString fileName() const override { return fileName_; }
    qint64 reachedMilliseconds() const override { return reached; }
    // How far each playback gets before its end: a whole sound, unless a test says less.
    qint64 reached = 3000;
    void play() override
    {
        log_.append("Play");
        // Reported from inside play(), as the real player does for a missing or empty name.
        if (unplayable_.contains(fileName_))
            emit failed("cannot play " + fileName_);
    }
    void setEnabled(bool enabled) override
    {
        enabled_ = enabled;
        log_.append(enabled ? "Enabled true" : "Enabled false");
        if (view_)
            view_->setEnabled(enabled);
    }
    QWidget* view() override
    {
        if (!view_) {
            view_ = new QWidget(parent_);
            view_->setFocusPolicy(Qt::StrongFocus);
            view_->setEnabled(enabled_);
        }
        return view_;
    }

private:
    QStringList& log_;
    const QStringList& unplayable_;
    QPointer<QWidget> parent_;
    QPointer<QWidget> view_;
    QString fileName_;
    bool enabled_ = true;
};

class RecordingMediaPlayers final : public MediaPlayerFactory {
public:
    std::unique_ptr<MediaPlayer> create(QWidget* parent, SoundKind) override
    {
        return std::make_unique<RecordingMediaPlayer>(log, unplayable, parent);
    }
    QStringList log;
    // File names whose play() reports failure.
    QStringList unplayable;
};

// Records each desktop notification as "summary | body".
class RecordingNotifications final : public DesktopNotifications {
public:
    void notify(const QString& summary, const QString& body) override { shown.append(summary + " | " + body); }
    void notifyRing(const QString& summary, const QString& body, std::function<void(RingAnswer)> answered) override
    {
        notify(summary, body);
        ringAnswered = std::move(answered);
    }
    void endRing() override
    {
        ringAnswered = nullptr;
        ++ringsEnded;
    }
    QStringList shown;
    // The open ring's answer, for the test to give as the user would.
    std::function<void(RingAnswer)> ringAnswered;
    int ringsEnded = 0;
};

// Answers the file-open dialog with `answer` (nothing: the user cancelled) and records
// what each opening was given.
class FakeFileDialog final : public FileDialog {
public:
    struct Opening {
        QString filter;
        int filterIndex = 0;
        QWidget* parent = nullptr;
    };
    std::optional<QString> showOpen(const QString& filter, int filterIndex, QWidget* parent) override
    {
        openings.push_back({filter, filterIndex, parent});
        if (whileOpen)
            whileOpen();
        return answer;
    }
    std::optional<QString> answer;
    std::vector<Opening> openings;
    // Runs while the dialog is "open", to simulate events delivered by its modal loop.
    std::function<void()> whileOpen;
};

// Registry values by key path and value name; every read is logged as "Read KEY VALUE".
class FakeRegistry final : public Registry {
public:
    std::optional<RegistryValue> value(RegistryRoot, const QString& keyPath, const QString& valueName) const override
    {
        reads.append("Read " + keyPath + " " + valueName);
        const auto found = values.find({keyPath, valueName});
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
    void setText(const QString& keyPath, const QString& valueName, const QByteArray& stored)
    {
        values[{keyPath, valueName}] = RegistryValue{registryType::text, stored};
    }
    std::map<std::pair<QString, QString>, RegistryValue> values;
    mutable QStringList reads;
};

// Files that exist, and a log of "Test PATH" and "Launch PATH"; a launch of anything but an
// existing file fails as the real one would.
class FakeProgramLauncher final : public ProgramLauncher {
public:
    void launch(const QString& programFile) override
    {
        log.append("Launch " + programFile);
        if (!files.contains(programFile))
            throw PlatformError("File not found: " + programFile.toStdString());
    }
    bool isOrdinaryFile(const QString& path) const override
    {
        log.append("Test " + path);
        return files.contains(path);
    }
    QStringList files;
    mutable QStringList log;
};

} // namespace vellori::testing
