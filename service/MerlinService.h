// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Merlin for every program on the desktop: the object that the session bus exports as
// org.vellori.Vellori.Merlin1. Its requests join the one queue that the windows use, as
// one more client, so they wait their turn and never cut a window's request short.

#include <map>
#include <optional>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

#include "character/engine/CharacterEngine.h"
#include "service/RequestChecks.h"

namespace vellori {

class MerlinService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vellori.Vellori.Merlin1")
    Q_PROPERTY(bool Visible READ isVisible)
    Q_PROPERTY(bool Speaking READ isSpeaking)
    Q_PROPERTY(QString Voice READ voice WRITE setVoice)
public:
    static const QString busName;
    static const QString objectPath;
    static const QString interfaceName;

    // `characterId` and `file` name the character the windows load, so that every program
    // talks to the one figure on screen.
    MerlinService(CharacterEngine& engine, QString characterId, QString file, QObject* parent = nullptr);
    ~MerlinService() override;

    // Exports the object on `bus`; the name is the caller's to claim.
    bool exportOn(QDBusConnection bus);

    bool isVisible() const;
    bool isSpeaking() const;
    // The voice he speaks with, as Voices() names it; setting it is the user's choice, kept
    // with his options. An unknown name is refused and changes nothing.
    QString voice();
    void setVoice(const QString& name);
    // Bus requests queued and not yet started.
    int waitingRequests() const;
    // Bus requests that have not ended yet, running or waiting.
    size_t openRequests() const { return requests_.size(); }

public slots:
    Q_SCRIPTABLE uint Speak(const QString& text);
    Q_SCRIPTABLE uint Think(const QString& text);
    Q_SCRIPTABLE uint Play(const QString& animation);
    Q_SCRIPTABLE uint MoveTo(int x, int y);
    Q_SCRIPTABLE uint GestureAt(int x, int y);
    Q_SCRIPTABLE uint Show();
    Q_SCRIPTABLE uint Hide();
    Q_SCRIPTABLE void Stop(uint id);
    Q_SCRIPTABLE void StopAll();
    Q_SCRIPTABLE QStringList Animations();
    Q_SCRIPTABLE QStringList Voices();
    // As setting Voice, with UnknownVoice for a name Voices() does not give: QtDBus sends
    // no error of a property's setter.
    Q_SCRIPTABLE void SetVoice(const QString& name);

signals:
    Q_SCRIPTABLE void RequestStarted(uint id);
    Q_SCRIPTABLE void RequestComplete(uint id, bool finished);

private:
    uint queueText(Request::Kind kind, const QString& text);
    uint queueAt(Request::Kind kind, int x, int y);
    uint queue(Request request);
    uint refuse(const ServiceError& error);
    // The character, loaded through the service's own client on first use; null after a
    // refusal has been sent.
    const CharacterData* heldCharacter();
    void onStarted(RequestId id);
    void onEnded(RequestId id, bool finished);
    // Each change as it happened, in order, even when it has changed back since.
    void announce(const QString& property, const QVariant& value);

    CharacterEngine& engine_;
    QString characterId_;
    QString file_;
    std::optional<AgentClientId> client_;
    bool loaded_ = false;
    std::map<RequestId, bool> requests_;  // the bus's own requests, whether each has started
    std::optional<QDBusConnection> bus_;
    QString announcedVoice_;
};

} // namespace vellori
