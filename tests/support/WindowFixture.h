#pragma once
// A whole set of windows on fakes: the recording character service, a settable clock,
// recorded message boxes and exits. Each test gets fresh windows.

#include <gtest/gtest.h>
#include <QApplication>

#include "Fakes.h"
#include "RecordingAgentServer.h"
#include "app/Runtime.h"
#include "windows/Forms.h"

namespace vellori::testing {

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture();
    ~WindowFixture() override;

    // Lets deferred deletions and posted events run.
    static void settle();

    FakeClock clock;
    MessageBoxRecorder boxes;
    RecordingAgentServer agents;
    RecordingMediaPlayers players;
    ExitRecorder exits;
    FakeRegistry registry;
    FakeProgramLauncher programs;
    FakeFileDialog fileDialog;
    Runtime runtime;
    Forms forms;
};

} // namespace vellori::testing
