// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/CharacterOptionsMenu.h"

#include <QActionGroup>
#include <QMenu>

namespace vellori {

namespace {

using Chosen = std::function<void(const CharacterOptions&)>;

void addSwitch(QMenu& menu, const QString& text, bool on, const std::function<CharacterOptions()>& toggled,
               const Chosen& chosen)
{
    QAction* entry = menu.addAction(text);
    entry->setCheckable(true);
    entry->setChecked(on);
    QObject::connect(entry, &QAction::triggered, &menu, [toggled, chosen] { chosen(toggled()); });
}

template <size_t count>
void addChoices(QMenu& menu, const QString& title, const int (&choices)[count], int current,
                const std::function<QString(int)>& label, const std::function<CharacterOptions(int)>& with,
                const Chosen& chosen)
{
    QMenu* submenu = menu.addMenu(title);
    auto* group = new QActionGroup(submenu);
    for (const int choice : choices) {
        QAction* entry = submenu->addAction(label(choice));
        entry->setCheckable(true);
        entry->setChecked(choice == current);
        group->addAction(entry);
        QObject::connect(entry, &QAction::triggered, submenu, [with, chosen, choice] { chosen(with(choice)); });
    }
}

QString percent(int value)
{
    return QStringLiteral("%1%").arg(value);
}

} // namespace

void addOptionEntries(QMenu& menu, const CharacterOptions& current, const Chosen& chosen)
{
    addSwitch(menu, QStringLiteral("Voice"), current.voice, [current] {
        CharacterOptions options = current;
        options.voice = !current.voice;
        return options;
    }, chosen);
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
    addSwitch(menu, QStringLiteral("Sound Effects"), current.soundEffects, [current] {
        CharacterOptions options = current;
        options.soundEffects = !current.soundEffects;
        return options;
    }, chosen);
}

} // namespace vellori
