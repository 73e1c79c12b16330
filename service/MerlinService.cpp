// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/MerlinService.h"

#include <algorithm>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QScreen>

#include "base/PlatformError.h"
#include "character/speech/VoiceCatalog.h"

namespace vellori {

namespace {

// Lets other programs on the session bus use the character engine. Calls that queue work go
// through queue, which applies the limit, loads the character on first use and submits under the
// service's own client. The id is kept in requests_ until the engine reports the end, and the
// engine's signals are passed on for those ids alone. Refusals travel as D-Bus errors through
// refuse, and changes of visibility, speech and voice are announced once exportOn has succeeded.
constexpr int moveMs = 1000;

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->geometry();
    return areas;
}

} // namespace

const QString MerlinService::busName = QStringLiteral("org.vellori.Vellori");
const QString MerlinService::objectPath = QStringLiteral("/org/vellori/Vellori/Merlin");
const QString MerlinService::interfaceName = QStringLiteral("org.vellori.Vellori.Merlin1");

MerlinService::MerlinService(CharacterEngine& engine, QString characterId, QString file, QObject* parent)
    : QObject(parent), engine_(engine), characterId_(std::move(characterId)), file_(std::move(file))
{
    // Queued: the reply that carries a request's id leaves before the request's signals.
    connect(&engine_, &CharacterEngine::requestStarted, this,
            [this](const QString&, const Request& request) { onStarted(request.id); }, Qt::QueuedConnection);
    connect(&engine_, &CharacterEngine::requestEnded, this, &MerlinService::onEnded, Qt::QueuedConnection);
    connect(&engine_, &CharacterEngine::shownChanged, this, [this](const QString& characterId, bool shown) {
        if (characterId == characterId_)
            announce(QStringLiteral("Visible"), shown);
    }, Qt::QueuedConnection);
    connect(&engine_, &CharacterEngine::speakingChanged, this, [this](const QString& characterId, bool speaking) {
        if (characterId == characterId_)
            announce(QStringLiteral("Speaking"), speaking);
    }, Qt::QueuedConnection);
    // A voice chosen in his menu is announced as one chosen through the bus.
    connect(&engine_, &CharacterEngine::optionsChosen, this, [this] {
        // The signal comes for other options too, so the effective voice is compared with the last
        // announced one and an unrelated change sends nothing.
        if (const QString now = voice(); now != announcedVoice_) {
            announcedVoice_ = now;
            announce(QStringLiteral("Voice"), now);
        }
    }, Qt::QueuedConnection);
}

MerlinService::~MerlinService()
{
    // Unregistered first, so that no call reaches the object while its client is being closed.
    // client_ stays empty when no call ever needed the character.
    if (bus_)
        bus_->unregisterObject(objectPath);
    if (client_)
        engine_.closeClient(*client_);
}

bool MerlinService::exportOn(QDBusConnection bus)
{
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableContents))
        return false;
    // Set only after a successful export, so a filled bus_ also tells announce and the destructor
    // that the object is on the bus. The voice noted next is the baseline for later comparisons.
    bus_ = bus;
    announcedVoice_ = voice();
    return true;
}

bool MerlinService::isVisible() const
{
    return engine_.isShown(characterId_);
}

bool MerlinService::isSpeaking() const
{
    return engine_.isSpeaking(characterId_);
}

int MerlinService::waitingRequests() const
{
    return int(std::count_if(requests_.begin(), requests_.end(), [](const auto& entry) { return !entry.second; }));
}

QString MerlinService::voice()
{
    // Asks the engine directly instead of heldCharacter, so reading the property never loads the
    // character; until he is loaded, default voice settings stand in for his.
    const CharacterData* character = engine_.character(characterId_);
    return effectiveVoiceName(engine_.options().voiceName, installedVoices(),
                              character ? character->voice : VoiceSettings{});
}

void MerlinService::setVoice(const QString& name)
{
    if (!isInstalledVoice(installedVoices(), name)) {
        refuse({serviceErrors::unknownVoice, QStringLiteral("No voice '%1' is installed; Voices() lists them.").arg(name)});
        return;
    }
    // Starts from a copy of the current options, so that only the voice changes and the user's
    // other choices stay.
    CharacterOptions options = engine_.options();
    options.voiceName = name;
    engine_.chooseOptions(options);
}

void MerlinService::SetVoice(const QString& name)
{
    setVoice(name);
}

QStringList MerlinService::Voices()
{
    return voiceNames(installedVoices());
}

uint MerlinService::Speak(const QString& text)
{
    return queueText(Request::Kind::Speak, text);
}

uint MerlinService::Think(const QString& text)
{
    return queueText(Request::Kind::Think, text);
}

uint MerlinService::Play(const QString& animation)
{
    // The animation table belongs to the character, so he is loaded before the name can be
    // checked. On null the error has already been sent, and a plain 0 avoids a second one.
    const CharacterData* character = heldCharacter();
    if (!character)
        return 0;
    const Animation* found = character->animation(animation);
    if (!found)
        return refuse({serviceErrors::unknownAnimation,
                       QStringLiteral("%1 has no animation '%2'; Animations() lists his.").arg(characterId_, animation)});
    Request request;
    request.kind = Request::Kind::Play;
    // Takes the name from the table's entry, not the caller's spelling.
    request.text = found->name;
    return queue(std::move(request));
}

uint MerlinService::MoveTo(int x, int y)
{
    return queueAt(Request::Kind::MoveTo, x, y);
}

uint MerlinService::GestureAt(int x, int y)
{
    return queueAt(Request::Kind::GestureAt, x, y);
}

uint MerlinService::Show()
{
    Request request;
    request.kind = Request::Kind::Show;
    return queue(std::move(request));
}

uint MerlinService::Hide()
{
    Request request;
    request.kind = Request::Kind::Hide;
    return queue(std::move(request));
}

void MerlinService::Stop(uint id)
{
    // Only the bus's own requests: a window's request is the user's, not a script's.
    if (!requests_.contains(id) || !engine_.stop(id))
        refuse({serviceErrors::unknownRequest, QStringLiteral("No request %1 of the bus waits or runs.").arg(id)});
}

void MerlinService::StopAll()
{
    // Names the character, not ids from requests_; the entries there are removed only by onEnded.
    engine_.stopTalking(characterId_);
}

QStringList MerlinService::Animations()
{
    QStringList names;
    if (const CharacterData* character = heldCharacter()) {
        for (const auto& [key, animation] : character->animations)
            names << animation.name;
    }
    return names;
}

uint MerlinService::queueText(Request::Kind kind, const QString& text)
{
    // Checked before queue, so unusable text is refused without loading the character, even when
    // the queue is full.
    if (const std::optional<ServiceError> refused = checkText(text))
        return refuse(*refused);
    Request request;
    request.kind = kind;
    request.text = text;
    return queue(std::move(request));
}

uint MerlinService::queueAt(Request::Kind kind, int x, int y)
{
    Request request;
    request.kind = kind;
    // Fixed when the call arrives, not when the request runs: a point off every screen is moved
    // onto the nearest one as the screens are now.
    request.target = nearestScreenPoint(QPoint(x, y), screenAreas());
    request.speedMs = moveMs;
    return queue(std::move(request));
}

uint MerlinService::queue(Request request)
{
    // Only requests not yet started count, so a running one takes no place. The limit comes before
    // loading, so a refused call costs little.
    if (waitingRequests() >= maximumWaitingRequests)
        return refuse({serviceErrors::busy, QStringLiteral("%1 requests are already waiting; try again once some have ended.")
                                                .arg(maximumWaitingRequests)});
    if (!heldCharacter())
        return 0;
    try {
        // client_ is surely filled here, because heldCharacter opens it before it returns a
        // character.
        const RequestId id = engine_.submit(*client_, characterId_, std::move(request));
        // The engine's signals arrive through queued connections, so even a request that starts or
        // ends inside submit finds this entry when onStarted or onEnded runs.
        requests_[id] = false;
        return id;
    } catch (const PlatformError& error) {
        return refuse({serviceErrors::failed, QString::fromStdString(error.what())});
    }
}

uint MerlinService::refuse(const ServiceError& error)
{
    // The error reply replaces the method's return value on the bus. A caller inside the program
    // gets no error, only the 0 that stands for a refused request.
    if (calledFromDBus())
        sendErrorReply(error.name, error.message);
    return 0;
}

const CharacterData* MerlinService::heldCharacter()
{
    // loaded_ is set only after load has returned, so a failed load is tried again at the next
    // call, with the client that is already open.
    if (!loaded_) {
        try {
            if (!client_)
                client_ = engine_.openClient(QStringLiteral("bus"));
            engine_.load(*client_, characterId_, file_);
            loaded_ = true;
        } catch (const PlatformError& error) {
            refuse({serviceErrors::failed, QString::fromStdString(error.what())});
            return nullptr;
        }
    }
    return engine_.character(characterId_);
}

void MerlinService::onStarted(RequestId id)
{
    // The engine reports every client's requests; an id not in the map belongs to another client
    // and is not passed on.
    const auto found = requests_.find(id);
    if (found == requests_.end())
        return;
    found->second = true;
    emit RequestStarted(id);
}

void MerlinService::onEnded(RequestId id, bool finished)
{
    // Erased before the signal goes out, so openRequests no longer counts it. A request that ends
    // without having started is reported too.
    if (requests_.erase(id) == 0)
        return;
    emit RequestComplete(id, finished);
}

void MerlinService::announce(const QString& property, const QVariant& value)
{
    if (!bus_)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The standard signal's three arguments: the interface, the changed properties with their new
    // values, and the names whose values are left out, here none.
    signal << interfaceName << QVariantMap{{property, value}} << QStringList();
    bus_->send(signal);
}

} // namespace vellori
