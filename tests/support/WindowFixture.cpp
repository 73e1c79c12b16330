// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include <QCoreApplication>
#include <QEvent>

namespace vellori::testing {

WindowFixture::WindowFixture()
    : runtime(services()), forms(runtime, characterFiles)
{
}

WindowFixture::~WindowFixture()
{
    settle();
}

void WindowFixture::settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace vellori::testing
