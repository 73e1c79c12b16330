// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/CharacterParser.h"

#include <cmath>
#include <map>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/PlatformError.h"
#include "character/engine/ArtValidator.h"

namespace vellori {

namespace {

// Turns the JSON text of a character file into a CharacterData, or throws a PlatformError naming
// the first fault found. Small typed readers check each value's kind and range and carry a `where`
// text that says which field was wrong. Larger steps build on them in a fixed order: parts come
// first because faces and keys refer to them by index, then the animations, then the roles that
// name animations, and the art at the end. One SoundFiles object serves all animations of a parse,
// so a sound used repeatedly is checked on disk once.
constexpr int formatVersion = 1;

// Since it never returns, functions such as parseMouth can end in a call to it without a return
// value.
[[noreturn]] void fail(const QString& fault)
{
    throw PlatformError(fault.toStdString());
}

// The mouth shapes by the names a character file gives them.
const std::pair<const char*, Viseme> visemeNames[] = {
    {"Rest", Viseme::Rest}, {"Closed", Viseme::Closed}, {"Open", Viseme::Open},
    {"Wide", Viseme::Wide}, {"Round", Viseme::Round},   {"Teeth", Viseme::Teeth}};

// A missing key arrives as an undefined value and fails here too, so callers need no separate
// check for required fields.
QJsonObject object(const QJsonValue& value, const QString& where)
{
    if (!value.isObject())
        fail(QStringLiteral("%1 must be an object").arg(where));
    return value.toObject();
}

QJsonArray array(const QJsonValue& value, const QString& where)
{
    if (!value.isArray())
        fail(QStringLiteral("%1 must be a list").arg(where));
    return value.toArray();
}

QString text(const QJsonValue& value, const QString& where)
{
    if (!value.isString() || value.toString().isEmpty())
        fail(QStringLiteral("%1 must be a non-empty text").arg(where));
    return value.toString();
}

// Both bounds are allowed. The range test is written as a negation so that NaN, for which every
// comparison is false, is refused as well.
double number(const QJsonValue& value, const QString& where, double low, double high)
{
    const double result = value.toDouble(std::nan(""));
    if (!value.isDouble() || !(result >= low && result <= high))
        fail(QStringLiteral("%1 must be a number from %2 to %3").arg(where).arg(low).arg(high));
    return result;
}

// Fractions are rounded, not refused: 99.5 becomes 100. The range is checked first, and as both
// bounds are whole numbers, rounding cannot leave it.
int integer(const QJsonValue& value, const QString& where, int low, int high)
{
    return int(std::lround(number(value, where, low, high)));
}

// A single text may stand for a list of one, so "smile" and ["smile"] read the same. The result
// has at least one entry.
QStringList textList(const QJsonValue& value, const QString& where)
{
    if (value.isString())
        return {text(value, where)};
    QStringList result;
    for (const QJsonValue& entry : array(value, where))
        result << text(entry, where);
    if (result.isEmpty())
        fail(QStringLiteral("%1 must not be empty").arg(where));
    return result;
}

// The parts must have been parsed before, as ids are turned into indexes here.
std::vector<int> partList(const CharacterData& character, const QJsonValue& value, const QString& where)
{
    std::vector<int> result;
    for (const QString& id : textList(value, where)) {
        const int index = character.partIndex(id);
        // Refuses the figure itself along with unknown ids: a mouth or eye must be a part from the
        // file's list.
        if (index <= FigurePart)
            fail(QStringLiteral("%1 names the unknown part '%2'").arg(where, id));
        result.push_back(index);
    }
    return result;
}

// Pitch, range and rate are required, while a missing volume keeps the default of VoiceSettings.
// The limits for pitch, rate and volume are the ones withOptions clamps to after applying the
// user's percentages.
VoiceSettings parseVoice(const QJsonObject& voice)
{
    VoiceSettings result;
    result.voice = text(voice.value("voice"), "voice.voice");
    result.pitch = integer(voice.value("pitch"), "voice.pitch", 0, 100);
    result.range = integer(voice.value("range"), "voice.range", 0, 100);
    result.rate = integer(voice.value("rate"), "voice.rate", 80, 450);
    if (voice.contains("volume"))
        result.volume = integer(voice.value("volume"), "voice.volume", 0, 200);
    return result;
}

// Fills `character.parts` so that a part's index is greater than its parent's. Everything parsed
// later relies on these indexes, so the order must not change afterwards.
void parseParts(CharacterData& character, const QJsonObject& root)
{
    const QJsonArray origin = array(root.value("origin"), "origin");
    if (origin.size() != 2)
        fail("origin must be a list of two numbers");
    // The figure is the root and goes in before the loop, at index 0. That lets a part without a
    // parent find it, and makes a listed part called "figure" fail as a duplicate.
    RigPart figure;
    figure.id = QStringLiteral("figure");
    figure.pivot = QPointF(number(origin[0], "origin", -1024, 1024), number(origin[1], "origin", -1024, 1024));
    character.parts.push_back(figure);

    const QJsonArray parts = array(root.value("parts"), "parts");
    if (parts.isEmpty() || parts.size() > CharacterLimits::maxParts)
        fail(QStringLiteral("parts must list 1 to %1 parts").arg(CharacterLimits::maxParts));
    for (qsizetype index = 0; index < parts.size(); ++index) {
        const QString where = QStringLiteral("parts[%1]").arg(index);
        const QJsonObject entry = object(parts[index], where);
        RigPart part;
        part.id = text(entry.value("id"), where + ".id");
        if (character.partIndex(part.id) >= 0)
            fail(QStringLiteral("the part '%1' is listed twice").arg(part.id));
        const QString parent = entry.contains("parent") ? text(entry.value("parent"), where + ".parent") : "figure";
        // Only parts already added can be found, so a part cannot be its own parent and no cycle
        // can form.
        part.parent = character.partIndex(parent);
        if (part.parent < 0)
            fail(QStringLiteral("the part '%1' has the parent '%2', which is not listed before it").arg(part.id, parent));
        const QJsonArray pivot = array(entry.value("pivot"), where + ".pivot");
        if (pivot.size() != 2)
            fail(QStringLiteral("%1.pivot must be a list of two numbers").arg(where));
        part.pivot = QPointF(number(pivot[0], where + ".pivot", -1024, 1024), number(pivot[1], where + ".pivot", -1024, 1024));
        part.z = integer(entry.value("z"), where + ".z", -1000, 1000);
        // Anything but a JSON true, a missing field included, leaves the part visible at rest.
        part.hiddenAtRest = entry.value("hidden").toBool(false);
        character.parts.push_back(part);
    }
}

// Every shape in `visemeNames` and both states of the eyes are required, because partList fails on
// a missing value.
void parseFaces(CharacterData& character, const QJsonObject& root)
{
    const QJsonObject mouths = object(root.value("mouths"), "mouths");
    for (const auto& [name, viseme] : visemeNames)
        character.mouths[viseme] = partList(character, mouths.value(name), QStringLiteral("mouths.%1").arg(name));
    const QJsonObject eyes = object(root.value("eyes"), "eyes");
    character.eyesOpen = partList(character, eyes.value("open"), "eyes.open");
    character.eyesClosed = partList(character, eyes.value("closed"), "eyes.closed");
}

// No value means that the key says nothing about the mouth, which differs from asking for "Rest".
// A JSON null is not the same as a missing field and fails as a text.
std::optional<Viseme> parseMouth(const QJsonValue& value, const QString& where)
{
    if (value.isUndefined())
        return std::nullopt;
    const QString name = text(value, where);
    for (const auto& [candidate, viseme] : visemeNames) {
        if (name == QLatin1String(candidate))
            return viseme;
    }
    fail(QStringLiteral("%1 names the unknown mouth shape '%2'").arg(where, name));
}

// A key without "ease" gets the same easing as one that says "inOut".
Easing parseEasing(const QJsonValue& value, const QString& where)
{
    if (value.isUndefined())
        return Easing::InOut;
    static const std::pair<const char*, Easing> easings[] = {
        {"linear", Easing::Linear}, {"in", Easing::In}, {"out", Easing::Out},
        {"inOut", Easing::InOut}, {"outBack", Easing::OutBack}};
    const QString name = text(value, where);
    for (const auto& [candidate, easing] : easings) {
        if (name == QLatin1String(candidate))
            return easing;
    }
    fail(QStringLiteral("%1 names the unknown easing '%2'").arg(where, name));
}

PartPose parsePose(const QJsonObject& pose, const QString& where)
{
    // Unknown fields are refused so that a misspelt one is reported instead of silently having no
    // effect. A field added to the reads below must be added here too.
    static const QStringList known{"rotate", "x", "y", "scale", "scaleX", "scaleY", "opacity", "visible"};
    for (const QString& key : pose.keys()) {
        if (!known.contains(key))
            fail(QStringLiteral("%1 has the unknown field '%2'").arg(where, key));
    }
    PartPose result;
    // Leaves the default of PartPose in place when the field is absent.
    const auto read = [&](const char* field, double& target, double low, double high) {
        if (pose.contains(field))
            target = number(pose.value(field), where + '.' + field, low, high);
    };
    read("rotate", result.rotation, -720, 720);
    read("x", result.x, -1024, 1024);
    read("y", result.y, -1024, 1024);
    // The order matters: "scale" sets both axes, and the single-axis fields then override it. With
    // scale 2 and scaleY 0.5, the result is 2 across and 0.5 down. Reading "scale" last would wipe
    // out the finer fields.
    read("scale", result.scaleX, -8, 8);
    result.scaleY = result.scaleX;
    read("scaleX", result.scaleX, -8, 8);
    read("scaleY", result.scaleY, -8, 8);
    read("opacity", result.opacity, 0, 1);
    if (pose.contains("visible")) {
        if (!pose.value("visible").isBool())
            fail(QStringLiteral("%1.visible must be true or false").arg(where));
        result.visible = pose.value("visible").toBool();
    }
    return result;
}

// Checks the sound files that keys name, each once, and resolves them in the character's folder.
class SoundFiles {
public:
    explicit SoundFiles(QDir folder)
        : folder_(std::move(folder))
    {
    }

    // Returns the full path for a name, going to the disk only the first time the name appears.
    QString resolve(const QJsonValue& value, const QString& where)
    {
        const QString name = text(value, where);
        const auto known = checked_.find(name);
        if (known != checked_.end())
            return known->second;
        // The right side is evaluated first, so a name whose check throws leaves no entry behind.
        return checked_[name] = check(name, where);
    }

private:
    // Tests the name as text before asking the disk about it, so a path is only built from a plain
    // .wav name. Each test throws with its own message.
    QString check(const QString& name, const QString& where) const
    {
        // The message shows only the first 16 characters, as the name is too long by definition
        // here.
        if (name.size() > CharacterLimits::maxSoundNameLength)
            fail(QStringLiteral("%1 '%2' is longer than %3 characters").arg(where, name.left(16) + "...")
                     .arg(CharacterLimits::maxSoundNameLength));
        // Only a plain name in the character's own folder: a file may not point anywhere else.
        // A leading ":" would name one of Qt's built-in resources instead of a file.
        if (name.contains('/') || name.contains('\\') || name.startsWith('.') || name.startsWith(':'))
            fail(QStringLiteral("%1 '%2' must be a plain file name beside the character file").arg(where, name));
        for (const QChar character : name) {
            if (character.unicode() < 0x20)
                fail(QStringLiteral("%1 '%2' holds a control character").arg(where, name));
        }
        if (!name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
            fail(QStringLiteral("%1 '%2' must name a .wav file").arg(where, name));
        const QFileInfo file(folder_.filePath(name));
        if (!file.exists())
            fail(QStringLiteral("%1 names the sound file '%2', which does not exist").arg(where, name));
        // A link beside the file could lead anywhere on the disk.
        if (file.isSymLink())
            fail(QStringLiteral("%1 names '%2', which is a symbolic link, not a file").arg(where, name));
        // Both folders are compared with their links resolved, so a character folder that is
        // itself reached through a link still matches.
        if (!file.isFile() || file.canonicalPath() != folder_.canonicalPath())
            fail(QStringLiteral("%1 names '%2', which is not a regular file").arg(where, name));
        if (file.size() > CharacterLimits::maxSoundBytes)
            fail(QStringLiteral("%1 names the sound file '%2', which is larger than %3 bytes")
                     .arg(where, name).arg(CharacterLimits::maxSoundBytes));
        // The absolute path keeps the sound reachable whatever the working directory is later.
        return file.canonicalFilePath();
    }

    QDir folder_;
    // Maps each name that passed the check to its resolved path.
    std::map<QString, QString> checked_;
};

// Only "at" is required. Other fields may be left out, and the key then keeps the defaults of
// Keyframe for them.
Keyframe parseKey(const CharacterData& character, SoundFiles& sounds, const QJsonObject& key, const QString& where)
{
    Keyframe result;
    result.at = integer(key.value("at"), where + ".at", 0, CharacterLimits::maxDurationMs);
    result.easing = parseEasing(key.value("ease"), where + ".ease");
    result.mouth = parseMouth(key.value("mouth"), where + ".mouth");
    // When "eyes" is absent, eyesClosed is left alone, so a key can stay silent about the eyes.
    if (key.contains("eyes")) {
        const QString eyes = text(key.value("eyes"), where + ".eyes");
        if (eyes != QLatin1String("open") && eyes != QLatin1String("closed"))
            fail(QStringLiteral("%1.eyes must be \"open\" or \"closed\"").arg(where));
        result.eyesClosed = eyes == QLatin1String("closed");
    }
    if (key.contains("sound"))
        result.sound = sounds.resolve(key.value("sound"), where + ".sound");
    const QJsonObject poses = key.contains("poses") ? object(key.value("poses"), where + ".poses") : QJsonObject();
    for (auto entry = poses.begin(); entry != poses.end(); ++entry) {
        const int index = character.partIndex(entry.key());
        // Unlike partList, this accepts the figure, so a key can pose the character as a whole
        // under the name "figure".
        if (index < 0)
            fail(QStringLiteral("%1.poses names the unknown part '%2'").arg(where, entry.key()));
        result.poses[index] = parsePose(object(entry.value(), where + ".poses." + entry.key()),
                                        where + ".poses." + entry.key());
    }
    return result;
}

// Order inside matters: the keys set the shortest duration, the duration then limits speakFrom.
// The animation named by continuedBy may not have been parsed yet, so parseRoles checks it later.
Animation parseAnimation(const CharacterData& character, SoundFiles& sounds, const QString& name,
                         const QJsonObject& entry)
{
    const QString where = QStringLiteral("animation '%1'").arg(name);
    Animation result;
    result.name = name;
    result.loop = entry.value("loop").toBool(false);
    if (entry.contains("continuedBy"))
        result.continuedBy = text(entry.value("continuedBy"), where + " continuedBy");
    const QJsonArray keys = array(entry.value("keys"), where + " keys");
    if (keys.isEmpty() || keys.size() > CharacterLimits::maxKeysPerAnimation)
        fail(QStringLiteral("%1 must have 1 to %2 keys").arg(where).arg(CharacterLimits::maxKeysPerAnimation));
    for (qsizetype index = 0; index < keys.size(); ++index) {
        const QString keyWhere = QStringLiteral("%1 key %2").arg(where).arg(index);
        result.keys.push_back(parseKey(character, sounds, object(keys[index], keyWhere), keyWhere));
        // Two keys may share the same time; only going backwards is refused.
        if (index > 0 && result.keys[index].at < result.keys[index - 1].at)
            fail(QStringLiteral("%1 comes before the key above it").arg(keyWhere));
    }
    // The last key sets the length unless "duration" extends it. With the last key at 800, a
    // duration of 1200 lasts 400 ms beyond it, and 500 is refused, so no key can lie past the end.
    result.duration = result.keys.back().at;
    if (entry.contains("duration"))
        result.duration = integer(entry.value("duration"), where + " duration", result.duration, CharacterLimits::maxDurationMs);
    // A single key at 0 with no duration lasts 0 ms, which is accepted for an animation played
    // once but not for a loop.
    if (result.loop && result.duration <= 0)
        fail(QStringLiteral("%1 loops but lasts no time").arg(where));
    if (entry.contains("speakFrom"))
        result.speakFrom = integer(entry.value("speakFrom"), where + " speakFrom", 0, result.duration);
    return result;
}

void requireAnimation(const CharacterData& character, const QString& name, const QString& role)
{
    if (!character.animation(name))
        fail(QStringLiteral("the %1 animation '%2' is missing").arg(role, name));
}

// Must run after all animations are stored, because each name is looked up among them.
void parseRoles(CharacterData& character, const QJsonObject& root)
{
    const QJsonObject roles = object(root.value("roles"), "roles");
    CharacterRoles& result = character.roles;
    // Pairs each required role with the field it fills; a new required role needs only a line here
    // and its field.
    const std::pair<const char*, QString*> named[] = {
        {"appear", &result.appear}, {"disappear", &result.disappear},
        {"moveLeft", &result.moveLeft}, {"moveRight", &result.moveRight},
        {"moveUp", &result.moveUp}, {"moveDown", &result.moveDown}, {"speaking", &result.speaking}};
    for (const auto& [role, target] : named) {
        *target = text(roles.value(role), QStringLiteral("roles.%1").arg(role));
        requireAnimation(character, *target, role);
    }
    // The idle role may be left out, and it takes one name or a list of names.
    if (roles.contains("idle"))
        result.idle = textList(roles.value("idle"), "roles.idle");
    for (const QString& idle : result.idle)
        requireAnimation(character, idle, "idle");
    // A missing pointing role is skipped, so its field keeps the default and readers of the roles
    // must allow for that.
    const std::pair<const char*, QString*> optional[] = {{"pointLeft", &result.pointLeft}, {"pointRight", &result.pointRight}};
    for (const auto& [role, target] : optional) {
        if (!roles.contains(role))
            continue;
        *target = text(roles.value(role), QStringLiteral("roles.%1").arg(role));
        requireAnimation(character, *target, role);
    }
    // Done here rather than in parseAnimation so that an animation may be continued by one that
    // comes later in the file.
    for (const auto& [key, animation] : character.animations) {
        if (!animation.continuedBy.isEmpty())
            requireAnimation(character, animation.continuedBy, "continuing");
    }
}

QStringList artIds(const CharacterData& character)
{
    QStringList ids;
    // Starts at 1 to skip the figure, which parseParts adds itself and the file does not list.
    for (size_t index = 1; index < character.parts.size(); ++index)
        ids << character.parts[index].id;
    return ids;
}

} // namespace

CharacterData CharacterParser::parse(const QByteArray& bytes, const QDir& soundFolder)
{
    // Comes before the JSON is parsed, so an oversized input costs no parsing.
    if (bytes.size() > CharacterLimits::maxFileBytes)
        fail(QStringLiteral("the file is larger than %1 bytes").arg(CharacterLimits::maxFileBytes));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("not valid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (!document.isObject())
        fail("the file must hold a JSON object");
    const QJsonObject root = document.object();
    // Tested before the version, so that unrelated JSON is reported as the wrong kind of file and
    // not as a version fault.
    if (root.value("format").toString() != QLatin1String("vellori-character"))
        fail("not a Vellori character file (format must be \"vellori-character\")");
    const int version = integer(root.value("version"), "version", 0, 1000000);
    if (version != formatVersion)
        fail(QStringLiteral("format version %1 is not supported (expected %2)").arg(version).arg(formatVersion));

    CharacterData character;
    character.name = text(root.value("name"), "name");
    const QJsonArray size = array(root.value("size"), "size");
    if (size.size() != 2)
        fail("size must be a list of two numbers");
    character.size = QSize(integer(size[0], "size", CharacterLimits::minSide, CharacterLimits::maxSide),
                           integer(size[1], "size", CharacterLimits::minSide, CharacterLimits::maxSide));
    character.voice = parseVoice(object(root.value("voice"), "voice"));
    character.art = text(root.value("art"), "art").toUtf8();
    // The limit counts UTF-8 bytes, not characters, which is why the text is converted first.
    if (character.art.size() > CharacterLimits::maxArtBytes)
        fail(QStringLiteral("the art is larger than %1 bytes").arg(CharacterLimits::maxArtBytes));
    parseParts(character, root);
    parseFaces(character, root);

    // Shared by all animations, so its record of checked names spans the whole file.
    SoundFiles sounds(soundFolder);
    const QJsonObject animations = object(root.value("animations"), "animations");
    if (animations.isEmpty() || animations.size() > CharacterLimits::maxAnimations)
        fail(QStringLiteral("animations must hold 1 to %1 animations").arg(CharacterLimits::maxAnimations));
    // Counted before an animation is parsed, so the parse stops as soon as the sum passes the
    // limit. An entry of the wrong type adds 0 here and is refused by the typed readers further
    // down.
    qsizetype keysInAll = 0;
    for (auto entry = animations.begin(); entry != animations.end(); ++entry) {
        // Every key is evaluated on every frame of its animation: the sum is bounded too.
        keysInAll += entry.value().toObject().value("keys").toArray().size();
        if (keysInAll > CharacterLimits::maxKeysInAll)
            fail(QStringLiteral("the animations hold more than %1 keys in all").arg(CharacterLimits::maxKeysInAll));
        if (character.animation(entry.key()))
            fail(QStringLiteral("the animation '%1' is defined twice").arg(entry.key()));
        // Stored under the lower-case name, so "Wave" and "wave" would share one slot. The
        // animation's own name keeps the spelling of the file.
        character.animations[entry.key().toLower()] =
            parseAnimation(character, sounds, entry.key(), object(entry.value(), QStringLiteral("animation '%1'").arg(entry.key())));
    }
    parseRoles(character, root);
    // The art is checked last: it is the costly part, and field faults read better first.
    ArtValidator::validate(character.art, artIds(character));
    return character;
}

// Sounds are looked up in the folder that holds the character file. A fault found by parse is
// caught and thrown again with the path in front.
CharacterData CharacterParser::parseFile(const QString& path)
{
    // Path and fault go in through one arg call, so a "%2" inside the path is not mistaken for the
    // place of the fault.
    const QString inFile = QStringLiteral("Cannot load character file '%1': %2");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(inFile.arg(path, file.errorString()));
    // Checked before readAll, so a huge file is never brought into memory.
    if (file.size() > CharacterLimits::maxFileBytes)
        fail(inFile.arg(path, QStringLiteral("the file is larger than %1 bytes").arg(CharacterLimits::maxFileBytes)));
    // Only parse runs inside the try: the failures above already name the path and would otherwise
    // get it twice.
    try {
        return parse(file.readAll(), QFileInfo(path).absoluteDir());
    } catch (const PlatformError& error) {
        fail(inFile.arg(path, QString::fromStdString(error.what())));
    }
}

} // namespace vellori
