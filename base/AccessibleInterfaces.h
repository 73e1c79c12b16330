// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What screen readers are told beyond Qt's own accessibility: a window's decoration (empty
// colour blocks, separator lines) is left out of its controls, a selector is named by its
// purpose rather than by the value it shows, and a widget may say which role it plays.

#include <QAccessible>

class QWidget;

namespace vellori {

// Call once, after the application object exists.
void installAccessibleInterfaces();

// The role a screen reader is told `widget` plays, in place of the one of its class; set
// again at any time.
void setAccessibleRole(QWidget& widget, QAccessible::Role role);

// A widget whose direct children are controls laid out on it: those that only decorate it
// are not offered to screen readers.
void hideDecorationOfChildren(QWidget& widget);

} // namespace vellori
