// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the two main windows share: the live date and clock, reading them aloud, explaining
// the fields, the menus that open every other window, and the exit and close lists.

#include <memory>
#include <vector>

#include "app/Design.h"
#include "windows/LinkedForm.h"

class QAction;
class QMenu;
class QPushButton;
class QTimer;

namespace vellori {

class Label;

class MainFormBase : public LinkedForm {
    Q_OBJECT
public:
    // Controls of a loaded main window; referring to one loads the window hidden.
    Label& Label5();
    Label& Label7();
    QPushButton& Command1();
    QPushButton& Command2();
    QTimer& Timer1();
    QAction& menuItem(const QString& name);

    // The handlers, also called by tests.
    void Timer1_Timer();
    void Command2_Click();
    void Label5_Click();
    void Label7_Click();
    void mnuRemind_Click();
    void mnuTest_Click();
    void mnuMedia_Click();
    void mnuHlp_Click();
    void mnuNote_Click();
    void mnuAbout_Click();
    void mnuExit_Click();

protected:
    struct Variant {
        quint32 backColor;
        QString alarmCaption;   // "Set &Alarm" or "Modify &Alarm"
        Twips label2;           // the bottom-right colour block
        QString aboutItemName;  // mnuAbout or mnuabout
    };

    MainFormBase(Forms& forms, const QString& name, Variant variant);
    ~MainFormBase() override;

    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;

    QWidget& client();

    virtual void alarmEntry() = 0;
    virtual std::vector<Form*> exitList() = 0;
    virtual std::vector<Form*> closeList() = 0;
    void Form_Unload() override;

private:
    struct Controls;

    void createMenus(FormWindow& window);
    void openBeside(Form& other, bool hideSelf);

    Variant variant_;
    std::unique_ptr<Controls> ui_;
};

} // namespace vellori
