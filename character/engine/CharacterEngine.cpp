// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/CharacterEngine.h"

#include <utility>

#include "base/PlatformError.h"
#include "character/engine/Figure.h"
#include "character/engine/FigureWindow.h"
#include "character/engine/ScreenPlacement.h"
#include "character/speech/SpeechPresenter.h"

namespace vellori {

namespace {

// Long enough for a window that releases him and opens the next one (the splash handing
// over to the main window) to pass him on without a flicker.
constexpr int handOverMs = 500;

[[noreturn]] void fail(const QString& message)
{
    throw PlatformError(message.toStdString());
}

} // namespace

// An empty speech factory is replaced by the presenter's. The connection passes a changed
// full-screen area to the figures that exist at that moment; load() gives the current area to each
// figure it creates later.
CharacterEngine::CharacterEngine(CharacterLibrary& library, QObject* parent, SpeechFactory speech)
    : QObject(parent)
    , speechFactory_(speech ? std::move(speech) : presenterSpeechFactory())
    , library_(library)
{
    connect(&fullScreen_, &FullScreenWatch::changed, this, [this] {
        for (auto& [characterId, slot] : slots_) {
            if (slot.figure)
                slot.figure->setFullScreenArea(fullScreen_.fullScreenArea());
        }
    });
}

// Defined here, where Figure is a complete type: the header only declares it, and the slots'
// unique_ptr needs the full type to delete it.
CharacterEngine::~CharacterEngine() = default;

void CharacterEngine::setOptions(const CharacterOptions& options)
{
    // Kept as well as passed on, because load() applies the stored options to figures created
    // later.
    options_ = options;
    for (auto& [characterId, slot] : slots_) {
        if (slot.figure)
            slot.figure->setOptions(options);
    }
}

void CharacterEngine::chooseOptions(const CharacterOptions& options)
{
    setOptions(options);
    emit optionsChosen(options);
}

AgentClientId CharacterEngine::openClient(const QString& ownerWindow)
{
    // Ids count up and are not handed out again, so a call with a closed window's id is refused
    // instead of reaching another window's client.
    const AgentClientId id = nextClient_++;
    clients_[id].owner = ownerWindow;
    return id;
}

void CharacterEngine::closeClient(AgentClientId id)
{
    const auto found = clients_.find(id);
    if (found == clients_.end())
        return;
    // A copy, because release() erases from the client's own set and would otherwise invalidate
    // this loop.
    const std::set<QString> held = found->second.characters;
    for (const QString& characterId : held)
        release(id, characterId);
    // Erased last: release() looks the client up with clients_[id], which would create an empty
    // entry again if it were already gone.
    clients_.erase(id);
}

// Throws for a closed or unknown id. The reference stays valid until closeClient() erases the
// entry, since a map does not move its elements.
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
    // A client counts once per character, so each name in its set matches exactly one reference in
    // the slot. Two windows that load the same character make two references.
    if (owner.characters.contains(characterId))
        fail(QStringLiteral("Load: the character '%1' is already loaded").arg(characterId));
    // Parsed before anything changes, so a bad file leaves the server as it was.
    std::shared_ptr<const CharacterData> character = library_.load(file);
    Slot& slot = slots_[characterId];
    // The figure is made on the first load and kept when the references fall to zero; later loads
    // only add a reference. It is given the slot's queue, which stays in place because map
    // elements do not move.
    if (!slot.figure) {
        slot.figure = std::make_unique<Figure>(std::move(character), speechFactory_(), slot.queue, this);
        Figure* figure = slot.figure.get();
        figure->setObjectName(characterId);
        connect(figure, &Figure::requestDone, this, [this, characterId] { onRequestDone(characterId); });
        connect(figure, &Figure::shownChanged, this, [this, characterId](bool shown) { emit shownChanged(characterId, shown); });
        figure->setOptions(options_);
        figure->setFullScreenArea(fullScreen_.fullScreenArea());
        // His menu speaks to the engine: a hide or a stop clears the queue first.
        const FigureWindow* window = &figure->window();
        connect(window, &FigureWindow::hideRequested, this, [this, characterId] { hideNow(characterId); });
        connect(window, &FigureWindow::stopTalkingRequested, this, [this, characterId] { stopTalking(characterId); });
        connect(window, &FigureWindow::optionsChosen, this, &CharacterEngine::chooseOptions);
        // "Try" in his voice menu: a sentence in the voice just chosen, after what he is saying.
        connect(window, &FigureWindow::voiceTryRequested, this, [this, characterId] {
            pushByEngine(slots_[characterId], Request::Kind::Speak, QStringLiteral("Hello! This is how I sound now."));
            advance(characterId);
        });
        slot.hideAfterRelease = std::make_unique<QTimer>();
        slot.hideAfterRelease->setSingleShot(true);
        slot.hideAfterRelease->setInterval(handOverMs);
        connect(slot.hideAfterRelease.get(), &QTimer::timeout, this, [this, characterId] { hideIfUnheld(characterId); });
    }
    // Cancels a hide that is still pending. If the splash releases him and the main window loads
    // him 200 ms later, the 500 ms timer never fires and no Hide is queued.
    slot.hideAfterRelease->stop();
    ++slot.references;
    owner.characters.insert(characterId);
}

// Queues nothing: it only checks that the client is open and holds the character.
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
    // Converted when the request is made, not when it is reached, so a layout screen set later
    // does not affect moves already queued.
    if (layoutScreen_)
        request.target = fromLayoutPoint(request.target, *layoutScreen_, availableScreens().front());
    // A negative speed becomes 0, and only a missing one means walking pace: -200 gives 0, while
    // nullopt gives Request::walkingPace.
    request.speedMs = speedMs ? std::max(0, *speedMs) : Request::walkingPace;
    submit(id, characterId, std::move(request));
}

// The argument is not used: every value queues the same Show request.
void CharacterEngine::show(AgentClientId id, const QString& characterId, ShowArgument)
{
    Request request;
    request.kind = Request::Kind::Show;
    submit(id, characterId, std::move(request));
}

void CharacterEngine::play(AgentClientId id, const QString& characterId, const QString& animation)
{
    Request request;
    request.kind = Request::Kind::Play;
    request.text = animation;
    submit(id, characterId, std::move(request));
}

void CharacterEngine::speak(AgentClientId id, const QString& characterId, const QString& text)
{
    Request request;
    request.kind = Request::Kind::Speak;
    request.text = text;
    submit(id, characterId, std::move(request));
}

// The function travels in the request and is called by advance() when its turn comes, so whatever
// it refers to must still be valid then.
void CharacterEngine::speakWhenReached(AgentClientId id, const QString& characterId,
                                       const std::function<QString()>& words)
{
    Request request;
    request.kind = Request::Kind::Speak;
    request.words = words;
    submit(id, characterId, std::move(request));
}

// All checks come before the request gets an id or enters the queue, so a refused one throws
// without a signal and leaves the queue as it was.
RequestId CharacterEngine::submit(AgentClientId id, const QString& characterId, Request request)
{
    requireLoaded(client(id, characterId), characterId, Request::name(request.kind));
    Slot& slot = slots_[characterId];
    if (request.kind == Request::Kind::Play) {
        const Animation* found = slot.figure->character().animation(request.text);
        if (!found)
            fail(QStringLiteral("Play: the character '%1' has no animation '%2'").arg(characterId, request.text));
        // The lookup ignores case, so the animation's own spelling replaces the caller's: "WAVE"
        // becomes "Wave" if that is how the character file names it.
        request.text = found->name;
    }
    request.client = id;
    request.id = nextRequest_++;
    // Saved before the request is moved away. When the figure is idle, advance() starts the
    // request at once, so requestStarted can be emitted before the caller has received this id.
    const RequestId submitted = request.id;
    slot.queue.push(std::move(request));
    advance(characterId);
    return submitted;
}

// Request ids come from one counter for all characters, so at most one slot can match and the
// search ends there.
bool CharacterEngine::stop(RequestId id)
{
    for (auto& [characterId, slot] : slots_) {
        if (slot.running && slot.running->id == id) {
            // Marked before interrupt(), because the figure may report the request done inside
            // that call, and onRequestDone() reads the mark.
            slot.runningCut = true;
            slot.figure->interrupt();
            return true;
        }
        const std::vector<RequestId> dropped = slot.queue.drop(id);
        if (!dropped.empty()) {
            endDropped(dropped);
            return true;
        }
    }
    return false;
}

const CharacterData* CharacterEngine::character(const QString& characterId) const
{
    // find() instead of [], so that asking about an unknown character does not create an empty
    // slot.
    const auto found = slots_.find(characterId);
    return found == slots_.end() || !found->second.figure ? nullptr : &found->second.figure->character();
}

bool CharacterEngine::isShown(const QString& characterId) const
{
    const auto found = slots_.find(characterId);
    return found != slots_.end() && found->second.figure && found->second.figure->isShown();
}

// Tells whether a Speak request is running, which covers the whole request and not just the time
// when sound is heard.
bool CharacterEngine::isSpeaking(const QString& characterId) const
{
    const auto found = slots_.find(characterId);
    return found != slots_.end() && found->second.running && found->second.running->kind == Request::Kind::Speak;
}

// Expects a client that holds the character, as unload() and closeClient() ensure; otherwise the
// reference count would drop without a matching load. Requests from other clients stay in the
// queue.
void CharacterEngine::release(AgentClientId id, const QString& characterId)
{
    clients_[id].characters.erase(characterId);
    Slot& slot = slots_[characterId];
    endDropped(slot.queue.dropClient(id));
    // What a window asked Merlin to say ends with its link: a closed window is not read on.
    if (slot.running && slot.running->client == id)
        stopRunningSpeech(slot);
    // With two windows holding him, the first release goes from 2 to 1 and stops here; the second
    // reaches 0 and starts the hand-over timer.
    if (--slot.references > 0)
        return;
    slot.hideAfterRelease->start();
}

void CharacterEngine::hideIfUnheld(const QString& characterId)
{
    Slot& slot = slots_[characterId];
    if (slot.references > 0)
        return;
    // Queued like any other request, so he finishes what he is doing before he hides.
    pushByEngine(slot, Request::Kind::Hide);
    advance(characterId);
}

// Starts the next waiting request if none is running. It does nothing when the figure is busy or
// the queue is empty, so it may be called after any change.
void CharacterEngine::advance(const QString& characterId)
{
    Slot& slot = slots_[characterId];
    if (slot.running)
        return;
    std::optional<Request> next = slot.queue.takeNext();
    if (!next)
        return;
    if (next->words)
        next->text = next->words();
    // Set before the signals and perform(), so a listener that submits another request from inside
    // them only adds it to the queue and cannot start a second one.
    slot.running = std::move(next);
    slot.runningCut = false;
    // A copy: the figure may end the request, and with it slot.running, before perform() returns.
    const Request running = *slot.running;
    emit requestStarted(characterId, running);
    if (running.kind == Request::Kind::Speak)
        emit speakingChanged(characterId, true);
    slot.figure->perform(running);
}

void CharacterEngine::onRequestDone(const QString& characterId)
{
    Slot& slot = slots_[characterId];
    if (!slot.running)
        return;
    // Emptied before any signal, so isSpeaking() is already false when listeners hear that the
    // speech has ended.
    const Request ended = *std::exchange(slot.running, std::nullopt);
    // Idle from the moment the request ends, so that nobody finds the queue empty and the
    // figure resting while the engine still counts it busy; the next request starts from
    // the event loop, never inside the figure's own call.
    QMetaObject::invokeMethod(this, [this, characterId] { advance(characterId); }, Qt::QueuedConnection);
    if (ended.kind == Request::Kind::Speak)
        emit speakingChanged(characterId, false);
    emit requestEnded(ended.id, !slot.runningCut);
}

void CharacterEngine::hideNow(const QString& characterId)
{
    Slot& slot = slots_[characterId];
    // Cleared before the Hide is added, so the Hide is the only request left waiting and is next
    // in turn.
    endDropped(slot.queue.clear());
    pushByEngine(slot, Request::Kind::Hide);
    // The interrupted request reports done, which performs the hide.
    if (slot.running) {
        slot.runningCut = true;
        slot.figure->interrupt();
    } else {
        advance(characterId);
    }
}

void CharacterEngine::stopTalking(const QString& characterId)
{
    const auto found = slots_.find(characterId);
    if (found == slots_.end() || !found->second.figure)
        return;
    Slot& slot = found->second;
    // Drops every kind of waiting request, from all clients, not only speech.
    endDropped(slot.queue.clear());
    stopRunningSpeech(slot);
}

void CharacterEngine::stopRunningSpeech(Slot& slot)
{
    // Only a running Speak or Think is marked as cut. If a Play is running, the mark is left
    // alone, so stopping his speech does not by itself report that animation as unfinished.
    if (slot.running && (slot.running->kind == Request::Kind::Speak || slot.running->kind == Request::Kind::Think))
        slot.runningCut = true;
    slot.figure->stopTalking();
}

// Gives dropped requests their one requestEnded, with false; they never had a requestStarted.
void CharacterEngine::endDropped(const std::vector<RequestId>& dropped)
{
    for (const RequestId id : dropped)
        emit requestEnded(id, false);
}

// Adds a request on the engine's own behalf, with no client set and no check that someone holds
// the character. It does not start anything, so the caller must follow it with advance() or
// interrupt the running request.
void CharacterEngine::pushByEngine(Slot& slot, Request::Kind kind, const QString& text)
{
    Request request;
    request.kind = kind;
    request.text = text;
    request.id = nextRequest_++;
    slot.queue.push(std::move(request));
}

} // namespace vellori
