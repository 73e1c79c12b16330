// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The second main window, where the user works after leaving Main: the same clock and
// menus plus the alarm's watch, ring and peek button.

#include <memory>

#include "windows/MainFormBase.h"

namespace vellori {

class AlarmBell;
class Watch;

class Main_alrm final : public MainFormBase {
    Q_OBJECT
public:
    explicit Main_alrm(Forms& forms);
    ~Main_alrm() override;

    QPushButton& Command3();
    Label& Label8();
    QTimer& Timer2();
    Watch& watch();
    // The ring's sound.
    AlarmBell& alarmBell();

protected:
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;
    void alarmEntry() override;
    std::vector<Form*> exitList() override;
    std::vector<Form*> closeList() override;

private:
    struct AlarmControls;
    std::unique_ptr<AlarmControls> alarmUi_;
};

} // namespace vellori
