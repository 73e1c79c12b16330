// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Runtime.h"

#include "app/MessageBoxes.h"
#include "app/ProgramExit.h"

namespace vellori {

void Runtime::untrappedError(const QString& message)
{
    if (ended_)
        return;
    ended_ = true;  // no further handler runs while the box is up or after it
    services_.messageBoxes.show(message, applicationTitle);
    services_.programExit.exit(1);
}

void Runtime::endUnload(bool formWasUnloaded)
{
    if (formWasUnloaded)
        --loadedForms_;
    --unloadDepth_;
    // Nested unloads may show windows again (a close list showing Main_alrm), so only the
    // outermost one decides whether anything is left.
    if (unloadDepth_ == 0 && loadedForms_ == 0)
        end(0);
}

void Runtime::end(int status)
{
    if (ended_)
        return;
    ended_ = true;
    services_.programExit.exit(status);
}

} // namespace vellori
