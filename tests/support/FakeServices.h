// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every outside service as a fake, and the Services that hand them to a runtime.

#include "Fakes.h"
#include "RecordingAgentServer.h"
#include "app/Services.h"
#include "character/engine/CharacterLibrary.h"

namespace vellori::testing {

struct FakeServices {
    FakeClock clock;
    MessageBoxRecorder boxes;
    RecordingAgentServer agents;
    RecordingMediaPlayers players;
    ExitRecorder exits;
    FakeRegistry registry;
    FakeProgramLauncher programs;
    FakeFileDialog fileDialog;
    RecordingNotifications notifications;
    // Not a fake: the windows draw their pictures from the real character file.
    CharacterLibrary characterFiles;

    Services services() { return services(players); }
    // The same fakes with players of another kind (the real one, or one that fails).
    Services services(MediaPlayerFactory& mediaPlayers)
    {
        return Services{clock, boxes, agents, mediaPlayers, exits, registry, programs, fileDialog, notifications};
    }
};

} // namespace vellori::testing
