// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's choice to start Vellori with the desktop session: an XDG autostart entry in
// the user's autostart folder ($XDG_CONFIG_HOME/autostart), written or removed.

#include <QString>

namespace vellori {

class AutostartEntry {
public:
    // `program` is the executable the session starts, as an absolute path.
    explicit AutostartEntry(QString program);

    // The entry's file: vellori.desktop in the user's autostart folder.
    static QString filePath();
    // Whether the session starts Vellori: an entry exists and is not hidden.
    static bool isOn();
    // Writes or removes the entry; the answer is empty on success, else what went wrong.
    QString setOn(bool on) const;
    // What the entry holds.
    QString contents() const;

private:
    QString program_;
};

// `program` as the Exec key of a desktop entry takes it: quoted where it must be.
QString desktopExecArgument(const QString& program);

} // namespace vellori
