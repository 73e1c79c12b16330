// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kept state's file under the user's state folder: read at start, replaced atomically
// on every change, so a crash, a kill or the end of the session leaves the last one whole.

#include <QString>

#include "state/KeptState.h"

namespace vellori {

class StateStore {
public:
    explicit StateStore(QString folder);

    // $XDG_STATE_HOME/vellori, or ~/.local/state/vellori when that is unset or relative.
    static QString defaultFolder();

    QString filePath() const;

    struct Loaded {
        KeptState state;  // empty when there was no file or it could not be used
        QString fault;    // why the file could not be used; empty when there is nothing to report
    };
    Loaded load() const;

    // Replaces the file as a whole. Returns why it could not, or an empty text.
    QString save(const KeptState& state) const;

private:
    QString folder_;
};

} // namespace vellori
