// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/MannersMenu.h"

#include <QActionGroup>
#include <QMenu>

namespace vellori {

namespace {

// Adds checkable entries for the manners to a menu the caller owns, with the sizes in a submenu.
// Each handler holds copies of the options and the callback, so it does not need the caller's
// arguments after the call. A choice sends the full options with one field changed, or a plain
// bool for the autostart entry. The values are fixed when the menu is built, so a second click on
// the same menu sends the same value again.
QAction* addCheckable(QMenu& menu, const QString& text, bool checked)
{
    QAction* entry = menu.addAction(text);
    entry->setCheckable(true);
    entry->setChecked(checked);
    return entry;
}

} // namespace

QString sizeLabel(int percent)
{
    // Dividing by 100.0 keeps the fraction, and no trailing zeros are written: 125 gives 1.25x,
    // 100 gives 1x.
    return QString::number(percent / 100.0) + QLatin1Char('x');
}

void addMannerEntries(QMenu& menu, const CharacterOptions& current, const MannerChoices& choices)
{
    const auto chosen = choices.optionsChosen;
    QObject::connect(addCheckable(menu, QStringLiteral("Quiet Mode"), current.quiet), &QAction::triggered, &menu,
                     [current, chosen] {
                         CharacterOptions options = current;
                         options.quiet = !current.quiet;
                         chosen(options);
                     });
    QObject::connect(addCheckable(menu, QStringLiteral("Step Aside for Full Screen"), current.stepAsideForFullScreen),
                     &QAction::triggered, &menu, [current, chosen] {
                         CharacterOptions options = current;
                         options.stepAsideForFullScreen = !current.stepAsideForFullScreen;
                         chosen(options);
                     });
    QMenu* sizes = menu.addMenu(QStringLiteral("Size"));
    // The group is exclusive by default, so checking one size unchecks the other. A current size
    // outside sizeChoices leaves them all unchecked.
    auto* group = new QActionGroup(sizes);
    for (const int percent : sizeChoices) {
        QAction* entry = addCheckable(*sizes, sizeLabel(percent), percent == current.sizePercent);
        group->addAction(entry);
        QObject::connect(entry, &QAction::triggered, sizes, [current, chosen, percent] {
            CharacterOptions options = current;
            options.sizePercent = percent;
            chosen(options);
        });
    }
    const auto startChosen = choices.startWithDesktopChosen;
    const bool starts = choices.startsWithDesktop;
    QObject::connect(addCheckable(menu, QStringLiteral("Start with the desktop"), starts), &QAction::triggered, &menu,
                     [startChosen, starts] { startChosen(!starts); });
}

} // namespace vellori
