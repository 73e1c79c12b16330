// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The agent server of the running program: one shared, reference-counted figure per
// character, and one request queue per figure across every client, performed in order.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <set>
#include <QSize>
#include <QObject>
#include <QTimer>

#include "character/AgentServer.h"
#include "character/engine/CharacterLibrary.h"
#include "character/engine/CharacterOptions.h"
#include "character/engine/FullScreenWatch.h"
#include "character/engine/RequestQueue.h"
#include "character/speech/SpeechChannel.h"

namespace vellori {

class Figure;

class CharacterEngine : public QObject, public AgentServer {
    Q_OBJECT
public:
    // Characters are loaded through `library`, which the program shares, so that a file is
    // parsed once. Without a factory each figure speaks through SpeechPresenter.
    explicit CharacterEngine(CharacterLibrary& library, QObject* parent = nullptr, SpeechFactory speech = {});
    ~CharacterEngine() override;

    AgentClientId openClient(const QString& ownerWindow) override;
    void closeClient(AgentClientId client) override;
    void load(AgentClientId client, const QString& characterId, const QString& file) override;
    void item(AgentClientId client, const QString& characterId) override;
    void unload(AgentClientId client, const QString& characterId) override;
    void moveTo(AgentClientId client, const QString& characterId, int x, int y,
                std::optional<int> speedMs) override;
    void show(AgentClientId client, const QString& characterId, ShowArgument argument) override;
    void play(AgentClientId client, const QString& characterId, const QString& animation) override;
    void speak(AgentClientId client, const QString& characterId, const QString& text) override;
    void speakWhenReached(AgentClientId client, const QString& characterId,
                          const std::function<QString()>& words) override;

    // Queues `request` for a client that holds the character and returns its id; the
    // windows' calls above end here too. Throws PlatformError as they do.
    RequestId submit(AgentClientId client, const QString& characterId, Request request);
    // Ends one request: taken from the queue if it waits, cut short if it runs. False when
    // no request of that id waits or runs.
    bool stop(RequestId id);
    // Everything waiting is dropped and his speech ends, as his menu's "Stop Talking" does.
    void stopTalking(const QString& characterId);
    // A loaded character's data, or null.
    const CharacterData* character(const QString& characterId) const;
    bool isShown(const QString& characterId) const;
    bool isSpeaking(const QString& characterId) const;
    // The windows' points were laid out for a screen of `size` with the windows centred on
    // it; from now on a MoveTo point moves with the centre of the primary screen. Until
    // this is called, points are taken as they are.
    void setLayoutScreen(QSize size) { layoutScreen_ = size; }

    // The user's voice and sound choices, for every figure now and to come.
    void setOptions(const CharacterOptions& options);
    const CharacterOptions& options() const { return options_; }
    // The user chose other options (in a figure's menu, or through the bus): they apply
    // at once and are reported, to be kept.
    void chooseOptions(const CharacterOptions& options);

signals:
    // The user chose other options; they already apply.
    void optionsChosen(const vellori::CharacterOptions& options);
    // Each request submitted is started at most once and ended exactly once; `finished`
    // is false when it was dropped, stopped or cut short. A Speak starts with its words made.
    void requestStarted(const QString& characterId, const vellori::Request& request);
    void requestEnded(vellori::RequestId id, bool finished);
    void shownChanged(const QString& characterId, bool shown);
    void speakingChanged(const QString& characterId, bool speaking);

private:
    struct Client {
        QString owner;
        std::set<QString> characters;
    };
    struct Slot {
        RequestQueue queue;  // before the figure, which reads it to its end
        std::unique_ptr<Figure> figure;
        int references = 0;
        // The last release hides him only if no window takes him over meanwhile.
        std::unique_ptr<QTimer> hideAfterRelease;
        std::optional<Request> running;
        bool runningCut = false;  // stopped before its end: it ends unfinished
    };

    Client& client(AgentClientId id, const QString& characterId);
    void requireLoaded(const Client& owner, const QString& characterId, const char* operation) const;
    void release(AgentClientId id, const QString& characterId);
    void hideIfUnheld(const QString& characterId);
    void advance(const QString& characterId);
    void onRequestDone(const QString& characterId);
    void hideNow(const QString& characterId);
    void stopRunningSpeech(Slot& slot);
    void endDropped(const std::vector<RequestId>& dropped);
    void pushByEngine(Slot& slot, Request::Kind kind, const QString& text = {});

    SpeechFactory speechFactory_;
    FullScreenWatch fullScreen_;
    std::optional<QSize> layoutScreen_;
    CharacterOptions options_;
    CharacterLibrary& library_;
    std::map<AgentClientId, Client> clients_;
    std::map<QString, Slot> slots_;
    AgentClientId nextClient_ = 1;
    RequestId nextRequest_ = 1;
};

} // namespace vellori
