// SPDX-License-Identifier: GPL-3.0-or-later
// The entry point through which the program takes the players of this module once it has
// loaded it (app/MediaModule.cpp). The module is built with the program and shares its
// classes, so it answers only a program of its own version.

#include <cstring>

#include "media/QtMediaPlayer.h"

extern "C" __attribute__((visibility("default"))) vellori::MediaPlayerFactory* vellori_media_players(
    const char* programVersion)
{
    if (!programVersion || std::strcmp(programVersion, VELLORI_VERSION) != 0)
        return nullptr;
    static vellori::QtMediaPlayerFactory players;
    return &players;
}
