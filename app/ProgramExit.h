// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ends the program with a status. Tests record the request instead.

#include <optional>

namespace vellori {

class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    virtual void exit(int status) = 0;
};

// Quits the event loop, or, when it is not running yet, remembers the status for main().
class QtProgramExit final : public ProgramExit {
public:
    void exit(int status) override;
    std::optional<int> requestedStatus() const { return requested_; }

private:
    std::optional<int> requested_;
};

} // namespace vellori
