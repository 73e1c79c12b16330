// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first main window: shown once by the splash; Merlin greets the user here.

#include "windows/MainFormBase.h"

namespace vellori {

class Main final : public MainFormBase {
    Q_OBJECT
public:
    explicit Main(Forms& forms);

protected:
    void Form_Load() override;
    void alarmEntry() override;
    std::vector<Form*> exitList() override;
    std::vector<Form*> closeList() override;
};

} // namespace vellori
