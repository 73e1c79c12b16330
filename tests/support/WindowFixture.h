// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole set of windows on fakes: the recording character service, a settable clock,
// recorded message boxes and exits. Each test gets fresh windows.

#include <gtest/gtest.h>
#include <QApplication>

#include "FakeServices.h"
#include "app/Runtime.h"
#include "windows/Forms.h"

namespace vellori::testing {

class WindowFixture : public ::testing::Test, protected FakeServices {
protected:
    WindowFixture();
    ~WindowFixture() override;

    // Lets deferred deletions and posted events run.
    static void settle();

    Runtime runtime;
    Forms forms;
};

} // namespace vellori::testing
