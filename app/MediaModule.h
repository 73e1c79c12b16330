// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media players of Qt Multimedia and GStreamer, which the program holds in a module of
// its own and loads when a window first asks for a player: until then none of that stack is
// in memory. The module's place is fixed when the program is built and installed; nothing
// from the environment can make the program load another.

#include <QString>

#include "app/MediaPlayer.h"

namespace vellori {

class MediaModule final : public MediaPlayerFactory {
public:
    // The module beside the running program: the build folder's for a program run from
    // there, else the installed one (../lib/<architecture>/vellori from the program's folder).
    static QString defaultPath();

    explicit MediaModule(QString path);

    // A player of the module; when the module cannot be loaded, a player that says why in
    // its view and reports every play as failed.
    std::unique_ptr<MediaPlayer> create(QWidget* parent, SoundKind kind) override;

    // Why the module could not be loaded; empty before the first player and after success.
    QString problem() const { return problem_; }

private:
    void load();

    QString path_;
    bool tried_ = false;
    MediaPlayerFactory* players_ = nullptr;  // the module's own; the module is never unloaded
    QString problem_;
};

} // namespace vellori
