// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/CharacterOptionsMenu.h"

#include <QActionGroup>
#include <QMenu>

#include "character/speech/VoiceCatalog.h"

namespace vellori {

namespace {

using Chosen = std::function<void(const CharacterOptions&)>;

// `toggled` is called at the click, not while the menu is built. It works from the options
// captured at building and ignores the entry's check mark, so a menu shows and changes a snapshot:
// build it anew once the options have changed.
void addSwitch(QMenu& menu, const QString& text, bool on, const std::function<CharacterOptions()>& toggled,
               const Chosen& chosen)
{
    QAction* entry = menu.addAction(text);
    entry->setCheckable(true);
    entry->setChecked(on);
    // The functions are captured by copy because the references end with this call, long before a
    // click. With `menu` as the context, the connection ends when the menu is destroyed.
    QObject::connect(entry, &QAction::triggered, &menu, [toggled, chosen] { chosen(toggled()); });
}

// The array's length is deduced, so a choice added to a list in the header appears here without
// further change. `label` runs while the submenu is built, `with` only when an entry is chosen.
template <size_t count>
void addChoices(QMenu& menu, const QString& title, const int (&choices)[count], int current,
                const std::function<QString(int)>& label, const std::function<CharacterOptions(int)>& with,
                const Chosen& chosen)
{
    QMenu* submenu = menu.addMenu(title);
    // A QActionGroup is exclusive by default, so checking one entry clears the others. The submenu
    // owns it as its parent.
    auto* group = new QActionGroup(submenu);
    for (const int choice : choices) {
        QAction* entry = submenu->addAction(label(choice));
        entry->setCheckable(true);
        // A `current` that is not among the choices leaves the whole submenu unmarked.
        entry->setChecked(choice == current);
        group->addAction(entry);
        QObject::connect(entry, &QAction::triggered, submenu, [with, chosen, choice] { chosen(with(choice)); });
    }
}

QString percent(int value)
{
    // Only "%1" is a place marker; the last percent sign stays as text, so 70 becomes "70%".
    return QStringLiteral("%1%").arg(value);
}

// One checkable entry of a group of voices; choosing it keeps `name`.
void addVoice(QMenu& menu, QActionGroup& group, const QString& label, const QString& name, bool current,
              const CharacterOptions& options, const Chosen& chosen)
{
    QAction* entry = menu.addAction(label);
    entry->setCheckable(true);
    entry->setChecked(current);
    group.addAction(entry);
    // The options are copied into the closure, so every field but voiceName comes back as it was
    // when the menu was built.
    QObject::connect(entry, &QAction::triggered, &menu, [options, name, chosen] {
        CharacterOptions changed = options;
        changed.voiceName = name;
        chosen(changed);
    });
}

// The espeak-ng languages and variants: choosing one keeps the other as it is.
void addEspeakChoices(QMenu& voiceMenu, const CharacterOptions& current, const QString& currentEspeak,
                      bool espeakChosen, const Chosen& chosen)
{
    const VoiceCatalog& catalog = installedVoices();
    // "en+m3" splits into the language "en" and the variant "m3"; a plain "en" leaves the variant
    // empty.
    const QString language = currentEspeak.section(u'+', 0, 0);
    const QString variant = currentEspeak.section(u'+', 1);
    QMenu* languages = voiceMenu.addMenu(QStringLiteral("espeak-ng Language"));
    auto* languageGroup = new QActionGroup(languages);
    for (const EspeakLanguage& entry : catalog.espeakLanguages) {
        // With the variant "m3" in use, choosing the language "de" gives "de+m3"; without one it
        // gives "de", with no trailing plus sign.
        const QString voice = variant.isEmpty() ? entry.code : entry.code + u'+' + variant;
        // `espeakChosen` keeps the mark away while a Flite voice speaks, when `language` is merely
        // the starting point the caller passed.
        addVoice(*languages, *languageGroup, QStringLiteral("%1 (%2)").arg(entry.name, entry.code),
                 voiceNameOf(SpeechEngine::Espeak, voice), espeakChosen && entry.code == language, current, chosen);
    }
    QMenu* variants = voiceMenu.addMenu(QStringLiteral("espeak-ng Variant"));
    auto* variantGroup = new QActionGroup(variants);
    // Goes back to the bare language, which is how a variant is removed again.
    addVoice(*variants, *variantGroup, QStringLiteral("None"), voiceNameOf(SpeechEngine::Espeak, language),
             espeakChosen && variant.isEmpty(), current, chosen);
    for (const QString& entry : catalog.espeakVariants)
        addVoice(*variants, *variantGroup, entry, voiceNameOf(SpeechEngine::Espeak, language + u'+' + entry),
                 espeakChosen && entry == variant, current, chosen);
}

// Works out which voice counts as the current one before any voice entry is built, since the marks
// in the Flite list and in both espeak-ng submenus depend on it.
void addVoiceEntries(QMenu& menu, const CharacterOptions& current, const Chosen& chosen,
                     const std::function<void()>& tryVoice)
{
    QMenu* voiceMenu = menu.addMenu(QStringLiteral("Voice"));
    addSwitch(*voiceMenu, QStringLiteral("Speak Aloud"), current.voice, [current] {
        CharacterOptions options = current;
        options.voice = !current.voice;
        return options;
    }, chosen);
    voiceMenu->addSeparator();
    const VoiceCatalog& catalog = installedVoices();
    // An empty name means that nothing was chosen, so the mark goes to the natural voice. The
    // options themselves keep the empty name until an entry is picked.
    const QString shownName = current.voiceName.isEmpty() ? naturalVoiceName(catalog.fliteNames) : current.voiceName;
    const std::optional<NamedVoice> shown = parseVoiceName(shownName);
    // A name that cannot be parsed counts as espeak-ng, and the call below then passes "en", so
    // the variant "None" is marked.
    const bool espeakChosen = !shown || shown->engine == SpeechEngine::Espeak;
    // Flite voices, languages and variants each have a group of their own, because one language
    // and one variant are marked at the same time.
    auto* fliteGroup = new QActionGroup(voiceMenu);
    for (const VoiceChoice& voice : catalog.flite)
        addVoice(*voiceMenu, *fliteGroup, voice.label, voice.name, voice.name == shownName, current, chosen);
    addEspeakChoices(*voiceMenu, current, shown && shown->engine == SpeechEngine::Espeak ? shown->voice : QStringLiteral("en"),
                     espeakChosen, chosen);
    voiceMenu->addSeparator();
    addChoices(*voiceMenu, QStringLiteral("Pitch"), voicePitchChoices, current.voicePitch, percent, [current](int pitch) {
        CharacterOptions options = current;
        options.voicePitch = pitch;
        return options;
    }, chosen);
    QAction* tryEntry = voiceMenu->addAction(QStringLiteral("Try"));
    // Without a function to call, the entry stays visible but greyed out, and nothing is
    // connected: calling an empty std::function would throw.
    tryEntry->setEnabled(bool(tryVoice));
    if (tryVoice)
        QObject::connect(tryEntry, &QAction::triggered, voiceMenu, tryVoice);
}

} // namespace

// Each closure copies `current` and changes one field, so options that have no entry here, such as
// the size or `quiet`, pass through to `chosen` unchanged.
void addOptionEntries(QMenu& menu, const CharacterOptions& current, const Chosen& chosen,
                      const std::function<void()>& tryVoice)
{
    addVoiceEntries(menu, current, chosen, tryVoice);
    addChoices(menu, QStringLiteral("Voice Volume"), voiceVolumeChoices, current.voiceVolume, percent, [current](int volume) {
        CharacterOptions options = current;
        options.voiceVolume = volume;
        return options;
    }, chosen);
    addChoices(menu, QStringLiteral("Voice Speed"), voiceSpeedChoices, current.voiceSpeed, percent, [current](int speed) {
        CharacterOptions options = current;
        options.voiceSpeed = speed;
        return options;
    }, chosen);
    // The new value is the opposite of the captured one, matching the mark that Qt flips at the
    // click.
    addSwitch(menu, QStringLiteral("Sound Effects"), current.soundEffects, [current] {
        CharacterOptions options = current;
        options.soundEffects = !current.soundEffects;
        return options;
    }, chosen);
}

} // namespace vellori
