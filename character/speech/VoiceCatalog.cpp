// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/VoiceCatalog.h"

#include <algorithm>
#include <QRegularExpression>

#include "character/speech/FliteSynthesis.h"

namespace vellori {

namespace {

// Gathers the voices both engines report into one catalogue and handles the names that stand for
// them, an engine prefix followed by the engine's own voice name. voiceNameOf() builds such a name
// and parseVoiceName() takes it apart, so these prefixes and its patterns must stay in step.
// isInstalledVoice() checks a name against the catalogue, while effectiveVoiceName() checks only
// its form and picks a substitute if that fails.
const QString flitePrefix = QStringLiteral("flite:");
const QString espeakPrefix = QStringLiteral("espeak-ng:");

QString fliteLabel(const QString& voice)
{
    static const QList<std::pair<QString, QString>> known{
        {QStringLiteral("awb"), QStringLiteral("Scottish English, male")},
        {QStringLiteral("rms"), QStringLiteral("American English, male, deep")},
        {QStringLiteral("slt"), QStringLiteral("American English, female")},
        {QStringLiteral("kal16"), QStringLiteral("American English, male, plainer")},
        {QStringLiteral("kal"), QStringLiteral("American English, male, telephone quality")}};
    for (const auto& [name, description] : known)
        if (name == voice)
            return voice + QStringLiteral(": ") + description;
    // A voice without a description is still offered, under its bare name.
    return voice;
}

} // namespace

const VoiceCatalog& installedVoices()
{
    // Filled on the first call and kept until the program ends, so voices installed later are not
    // seen; the returned reference stays valid.
    static const VoiceCatalog catalog = [] {
        VoiceCatalog found;
        found.fliteNames = fliteVoices();
        for (const QString& voice : found.fliteNames)
            found.flite.append({voiceNameOf(SpeechEngine::Flite, voice), fliteLabel(voice)});
        found.espeakLanguages = espeakLanguages();
        found.espeakVariants = espeakVariants();
        return found;
    }();
    return catalog;
}

std::optional<NamedVoice> parseVoiceName(const QString& name)
{
    // Language codes, variant file names and Flite voices: letters, digits, '-', '_' and one '+'.
    static const QRegularExpression flite(QStringLiteral("^flite:([a-z0-9]{1,32})$"));
    // The capture leaves out the prefix but keeps the variant: "espeak-ng:en-us+f3" gives
    // "en-us+f3".
    static const QRegularExpression espeak(QStringLiteral("^espeak-ng:([A-Za-z0-9_-]{1,32}(\\+[A-Za-z0-9_-]{1,32})?)$"));
    if (const QRegularExpressionMatch match = flite.match(name); match.hasMatch())
        return NamedVoice{SpeechEngine::Flite, match.captured(1)};
    if (const QRegularExpressionMatch match = espeak.match(name); match.hasMatch())
        return NamedVoice{SpeechEngine::Espeak, match.captured(1)};
    return std::nullopt;
}

QString voiceNameOf(SpeechEngine engine, const QString& voice)
{
    switch (engine) {
    case SpeechEngine::Flite:
        return flitePrefix + voice;
    case SpeechEngine::Espeak:
        break;
    }
    return espeakPrefix + voice;
}

bool isInstalledVoice(const VoiceCatalog& catalog, const QString& name)
{
    const std::optional<NamedVoice> named = parseVoiceName(name);
    if (!named)
        return false;
    switch (named->engine) {
    case SpeechEngine::Flite:
        return catalog.fliteNames.contains(named->voice);
    case SpeechEngine::Espeak:
        break;
    }
    // "en-us+f3" splits into "en-us" and "f3". Without a '+' the variant is empty, and the
    // language alone decides.
    const QString language = named->voice.section(u'+', 0, 0);
    const QString variant = named->voice.section(u'+', 1);
    const bool languageKnown = std::any_of(catalog.espeakLanguages.begin(), catalog.espeakLanguages.end(),
                                           [&](const EspeakLanguage& known) { return known.code == language; });
    return languageKnown && (variant.isEmpty() || catalog.espeakVariants.contains(variant));
}

QStringList voiceNames(const VoiceCatalog& catalog)
{
    QStringList names;
    for (const VoiceChoice& voice : catalog.flite)
        names << voice.name;
    // Languages are listed without variants, so a name with a variant can pass isInstalledVoice()
    // and still not be in this list.
    for (const EspeakLanguage& language : catalog.espeakLanguages)
        names << voiceNameOf(SpeechEngine::Espeak, language.code);
    return names;
}

QString effectiveVoiceName(const QString& chosen, const VoiceCatalog& catalog, const VoiceSettings& own)
{
    // Only the form counts here: a well-formed name is kept even if the catalogue lacks that
    // voice.
    if (parseVoiceName(chosen))
        return chosen;
    const QString natural = naturalVoiceName(catalog.fliteNames);
    // own.voice gets the espeak-ng prefix whatever own.engine says, so it has to be an espeak-ng
    // voice name.
    return natural.isEmpty() ? voiceNameOf(SpeechEngine::Espeak, own.voice) : natural;
}

QString naturalVoiceName(const QStringList& fliteVoices)
{
    // The order is the preference: with "kal" and "slt" installed, "slt" is chosen.
    for (const char* preferred : {"awb", "rms", "slt", "kal16", "kal"})
        if (fliteVoices.contains(QLatin1String(preferred)))
            return voiceNameOf(SpeechEngine::Flite, QLatin1String(preferred));
    // Other voices are taken in the order given. An empty result means there is no Flite voice,
    // which effectiveVoiceName() answers with espeak-ng.
    return fliteVoices.isEmpty() ? QString() : voiceNameOf(SpeechEngine::Flite, fliteVoices.first());
}

} // namespace vellori
