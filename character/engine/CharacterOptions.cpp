// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/CharacterOptions.h"

#include <algorithm>
#include <iterator>
#include <QSettings>

#include "character/speech/VoiceCatalog.h"

namespace vellori {

namespace {

// espeak-ng's bounds for rate (words per minute) and volume.
constexpr int slowestRate = 80;
// Shared by the clamp in withOptions, so a slow or fast character stays inside the engine's range
// however the user's percentage multiplies its rate.
constexpr int fastestRate = 450;
constexpr int loudestVolume = 200;

// Both load and save open the settings through here, so they meet in the same file. QSettings
// cannot be copied; returning the temporary directly builds it in the caller's variable.
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vellori"), QStringLiteral("vellori"));
}

// Reads the value by way of its text, so a number and its written form are treated alike. A
// missing setting gives an empty text, which fails the conversion. For the speeds, "130" gives
// 130, while "120" or "fast" gives `fallback`.
template <size_t count>
int choiceOr(const QVariant& stored, const int (&choices)[count], int fallback)
{
    bool number = false;
    const int value = stored.toString().toInt(&number);
    return number && std::find(std::begin(choices), std::end(choices), value) != std::end(choices) ? value : fallback;
}

// The match is exact and case-sensitive: "True" or "1" gives `fallback`, not true.
bool flagOr(const QVariant& stored, bool fallback)
{
    const QString text = stored.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

} // namespace

VoiceSettings withOptions(const VoiceSettings& voice, const CharacterOptions& options)
{
    VoiceSettings adjusted = voice;
    // Multiplying before dividing keeps the precision of whole numbers: 175 at 130 percent is
    // 22750 / 100 = 227. A rate of 300 at 160 percent would be 480 and is held at 450.
    adjusted.rate = std::clamp(voice.rate * options.voiceSpeed / 100, slowestRate, fastestRate);
    adjusted.volume = std::clamp(voice.volume * options.voiceVolume / 100, 0, loudestVolume);
    // A pitch of 90 at 130 percent comes to 117 and is held at 100.
    adjusted.pitch = std::clamp(voice.pitch * options.voicePitch / 100, 0, 100);
    // Tested on the untouched `voice`: a character with a voice of another engine keeps the
    // fallback it came with.
    if (voice.engine == SpeechEngine::Espeak)
        adjusted.espeakFallback = voice.voice;
    const QString name = effectiveVoiceName(options.voiceName, installedVoices(), voice);
    // When the name cannot be parsed, engine and voice stay the character's own.
    if (const std::optional<NamedVoice> chosen = parseVoiceName(name)) {
        adjusted.engine = chosen->engine;
        adjusted.voice = chosen->voice;
    }
    return adjusted;
}

CharacterOptions CharacterOptionsStore::load() const
{
    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("Character"));
    const CharacterOptions defaults;
    CharacterOptions options;
    options.voice = flagOr(settings.value(QStringLiteral("voice")), defaults.voice);
    options.voiceVolume = choiceOr(settings.value(QStringLiteral("voiceVolume")), voiceVolumeChoices, defaults.voiceVolume);
    options.voiceSpeed = choiceOr(settings.value(QStringLiteral("voiceSpeed")), voiceSpeedChoices, defaults.voiceSpeed);
    options.soundEffects = flagOr(settings.value(QStringLiteral("soundEffects")), defaults.soundEffects);
    options.quiet = flagOr(settings.value(QStringLiteral("quiet")), defaults.quiet);
    options.stepAsideForFullScreen = flagOr(settings.value(QStringLiteral("stepAsideForFullScreen")), defaults.stepAsideForFullScreen);
    options.sizePercent = choiceOr(settings.value(QStringLiteral("size")), sizeChoices, defaults.sizePercent);
    const QString voiceName = settings.value(QStringLiteral("voiceName")).toString();
    // An unreadable name is dropped here, so a name that load returns either parses or is the
    // default.
    options.voiceName = parseVoiceName(voiceName) ? voiceName : defaults.voiceName;
    options.voicePitch = choiceOr(settings.value(QStringLiteral("voicePitch")), voicePitchChoices, defaults.voicePitch);
    return options;
}

// Group and key names must match those in load letter for letter; a key that differs would read
// back as its default. Note that sizePercent is kept under "size".
void CharacterOptionsStore::save(const CharacterOptions& options)
{
    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("Character"));
    settings.setValue(QStringLiteral("voice"), options.voice);
    settings.setValue(QStringLiteral("voiceVolume"), options.voiceVolume);
    settings.setValue(QStringLiteral("voiceSpeed"), options.voiceSpeed);
    settings.setValue(QStringLiteral("soundEffects"), options.soundEffects);
    settings.setValue(QStringLiteral("quiet"), options.quiet);
    settings.setValue(QStringLiteral("stepAsideForFullScreen"), options.stepAsideForFullScreen);
    settings.setValue(QStringLiteral("size"), options.sizePercent);
    settings.setValue(QStringLiteral("voiceName"), options.voiceName);
    settings.setValue(QStringLiteral("voicePitch"), options.voicePitch);
    settings.endGroup();
    // Writes the file now instead of at some later point, so that the status read next covers this
    // write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning("%s's options cannot be saved in %s", qUtf8Printable(characterName_), qUtf8Printable(settings.fileName()));
}

} // namespace vellori
