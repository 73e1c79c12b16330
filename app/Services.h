// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outside world as the windows see it. The application object owns the real
// implementations; tests hand in fakes.

namespace vellori {

class AgentServer;
class Clock;
class DesktopNotifications;
class FileDialog;
class MediaPlayerFactory;
class MessageBoxes;
class ProgramExit;
class ProgramLauncher;
class Registry;

struct Services {
    Clock& clock;
    MessageBoxes& messageBoxes;
    AgentServer& agentServer;
    MediaPlayerFactory& mediaPlayers;
    ProgramExit& programExit;
    Registry& registry;
    ProgramLauncher& programs;
    FileDialog& fileDialog;
    DesktopNotifications& notifications;
};

} // namespace vellori
