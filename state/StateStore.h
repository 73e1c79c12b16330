// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kept state's file under the user's state folder: read at start, replaced atomically
// on every change, so a crash, a kill or the end of the session leaves the last one whole.

#include <QString>
#include <QStringList>

#include "state/KeptState.h"

namespace vellori {

class StateStore {
public:
    explicit StateStore(QString folder);

    // $XDG_STATE_HOME/vellori, or ~/.local/state/vellori when that is unset or relative.
    static QString defaultFolder();

    QString filePath() const;

    struct Loaded {
        KeptState state;  // what could be used of the file; empty when there was none
        QString fault;    // why the file or a part of it could not be used; empty when all was well
        QStringList lost;  // the items dropped from a file that was otherwise read
    };
    Loaded load() const;

    // Replaces the file as a whole, private to the user, never through a link; on failure the
    // previous file stays as it was. Returns why it could not, or an empty text.
    QString save(const KeptState& state) const;

private:
    QString folder_;
};

} // namespace vellori
