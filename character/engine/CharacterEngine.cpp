// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/CharacterEngine.h"

#include "base/PlatformError.h"
#include "character/speech/SpeechPresenter.h"

namespace vellori {

namespace {

constexpr int defaultMoveSpeedMs = 1000;
// Long enough for a window that releases him and opens the next one (the splash handing
// over to the main window) to pass him on without a flicker.
constexpr int handOverMs = 500;

[[noreturn]] void fail(const QString& message)
{
    throw PlatformError(message.toStdString());
}

} // namespace

CharacterEngine::CharacterEngine(CharacterLibrary& library, QObject* parent, SpeechFactory speech)
    : QObject(parent)
    , speechFactory_(speech ? std::move(speech) : presenterSpeechFactory())
    , library_(library)
{
}

CharacterEngine::~CharacterEngine() = default;

void CharacterEngine::setOptions(const CharacterOptions& options)
{
    options_ = options;
    for (auto& [characterId, slot] : slots_) {
        if (slot.figure)
            slot.figure->setOptions(options);
    }
}

AgentClientId CharacterEngine::openClient(const QString& ownerWindow)
{
    const AgentClientId id = nextClient_++;
    clients_[id].owner = ownerWindow;
    return id;
}

void CharacterEngine::closeClient(AgentClientId id)
{
    const auto found = clients_.find(id);
    if (found == clients_.end())
        return;
    const std::set<QString> held = found->second.characters;
    for (const QString& characterId : held)
        release(id, characterId);
    clients_.erase(id);
}

CharacterEngine::Client& CharacterEngine::client(AgentClientId id, const QString& characterId)
{
    const auto found = clients_.find(id);
    if (found == clients_.end())
        fail(QStringLiteral("Character '%1': the agent control is closed").arg(characterId));
    return found->second;
}

void CharacterEngine::requireLoaded(const Client& owner, const QString& characterId, const char* operation) const
{
    if (!owner.characters.contains(characterId))
        fail(QStringLiteral("%1: the character '%2' is not loaded").arg(QLatin1String(operation), characterId));
}

void CharacterEngine::load(AgentClientId id, const QString& characterId, const QString& file)
{
    Client& owner = client(id, characterId);
    if (owner.characters.contains(characterId))
        fail(QStringLiteral("Load: the character '%1' is already loaded").arg(characterId));
    // Parsed before anything changes, so a bad file leaves the server as it was.
    std::shared_ptr<const CharacterData> character = library_.load(file);
    Slot& slot = slots_[characterId];
    if (!slot.figure) {
        slot.figure = std::make_unique<Figure>(std::move(character), speechFactory_(), this);
        Figure* figure = slot.figure.get();
        figure->setUpcoming([this, characterId] { return slots_[characterId].queue.peek(); });
        // Idle from the moment the request ends, so that nobody finds the queue empty and
        // the figure resting while the engine still counts it busy; the next request
        // starts from the event loop, never inside the figure's own call.
        connect(figure, &Figure::requestDone, this, [this, characterId] {
            slots_[characterId].busy = false;
            QMetaObject::invokeMethod(this, [this, characterId] { advance(characterId); },
                                      Qt::QueuedConnection);
        });
        connect(figure, &Figure::hideRequested, this, [this, characterId] { hideNow(characterId); });
        connect(figure, &Figure::stopTalkingRequested, this, [this, characterId] { stopTalking(characterId); });
        figure->setOptions(options_);
        connect(figure, &Figure::optionsChosen, this, [this](const CharacterOptions& options) {
            setOptions(options);
            emit optionsChosen(options);
        });
        slot.hideAfterRelease = std::make_unique<QTimer>();
        slot.hideAfterRelease->setSingleShot(true);
        slot.hideAfterRelease->setInterval(handOverMs);
        connect(slot.hideAfterRelease.get(), &QTimer::timeout, this, [this, characterId] { hideIfUnheld(characterId); });
    }
    slot.hideAfterRelease->stop();
    ++slot.references;
    owner.characters.insert(characterId);
}

void CharacterEngine::item(AgentClientId id, const QString& characterId)
{
    requireLoaded(client(id, characterId), characterId, "Item");
}

void CharacterEngine::unload(AgentClientId id, const QString& characterId)
{
    requireLoaded(client(id, characterId), characterId, "Unload");
    release(id, characterId);
}

void CharacterEngine::moveTo(AgentClientId id, const QString& characterId, int x, int y, std::optional<int> speedMs)
{
    Request request;
    request.kind = Request::Kind::MoveTo;
    request.target = QPoint(x, y);
    request.speedMs = std::max(0, speedMs.value_or(defaultMoveSpeedMs));
    enqueue(id, characterId, std::move(request));
}

void CharacterEngine::show(AgentClientId id, const QString& characterId, ShowArgument)
{
    Request request;
    request.kind = Request::Kind::Show;
    enqueue(id, characterId, std::move(request));
}

void CharacterEngine::play(AgentClientId id, const QString& characterId, const QString& animation)
{
    requireLoaded(client(id, characterId), characterId, "Play");
    const Animation* found = slots_[characterId].figure->character().animation(animation);
    if (!found)
        fail(QStringLiteral("Play: the character '%1' has no animation '%2'").arg(characterId, animation));
    Request request;
    request.kind = Request::Kind::Play;
    request.text = found->name;
    enqueue(id, characterId, std::move(request));
}

void CharacterEngine::speak(AgentClientId id, const QString& characterId, const QString& text)
{
    Request request;
    request.kind = Request::Kind::Speak;
    request.text = text;
    enqueue(id, characterId, std::move(request));
}

void CharacterEngine::enqueue(AgentClientId id, const QString& characterId, Request request)
{
    requireLoaded(client(id, characterId), characterId, Request::name(request.kind));
    request.client = id;
    slots_[characterId].queue.push(std::move(request));
    advance(characterId);
}

void CharacterEngine::release(AgentClientId id, const QString& characterId)
{
    clients_[id].characters.erase(characterId);
    Slot& slot = slots_[characterId];
    slot.queue.dropClient(id);
    // What a window asked Merlin to say ends with its link: a closed window is not read on.
    if (slot.busy && slot.performer == id)
        slot.figure->stopTalking();
    if (--slot.references > 0)
        return;
    slot.hideAfterRelease->start();
}

void CharacterEngine::hideIfUnheld(const QString& characterId)
{
    Slot& slot = slots_[characterId];
    if (slot.references > 0)
        return;
    Request hide;
    hide.kind = Request::Kind::Hide;
    slot.queue.push(hide);
    advance(characterId);
}

void CharacterEngine::advance(const QString& characterId)
{
    Slot& slot = slots_[characterId];
    if (slot.busy)
        return;
    const std::optional<Request> next = slot.queue.takeNext();
    if (!next)
        return;
    slot.busy = true;
    slot.performer = next->client;
    if (requestStarted_)
        requestStarted_(characterId, *next);
    slot.figure->perform(*next);
}

void CharacterEngine::hideNow(const QString& characterId)
{
    Slot& slot = slots_[characterId];
    slot.queue.clear();
    Request hide;
    hide.kind = Request::Kind::Hide;
    slot.queue.push(hide);
    // The interrupted request reports done, which performs the hide.
    if (slot.busy)
        slot.figure->interrupt();
    else
        advance(characterId);
}

void CharacterEngine::stopTalking(const QString& characterId)
{
    Slot& slot = slots_[characterId];
    slot.queue.clear();
    slot.figure->stopTalking();
}

} // namespace vellori
