// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one error type that a failing platform operation throws; the runtime's guard
// turns it into the untrapped-error box and ends the program.

#include <stdexcept>
#include <string>

namespace vellori {

class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vellori
