// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About window: title, version and description, and a way to start the System
// Information tool. It has no character link.

#include "app/Form.h"
#include "app/Registry.h"

class QPushButton;

namespace vellori {

class Forms;
class Label;

class frmAbout final : public Form {
    Q_OBJECT
public:
    explicit frmAbout(Forms& forms);

    // Controls of a loaded window; referring to one loads the window hidden.
    Label& lblTitle();
    Label& lblVersion();
    QPushButton& cmdOK();
    QPushButton& cmdSysInfo();

    void cmdOK_Click();
    void cmdSysInfo_Click();

    // Finds the System Information tool and starts it, or says that it cannot.
    void StartSysInfo();
    bool GetKeyValue(RegistryRoot root, const QString& keyPath, const QString& valueName, QString& keyValue);

protected:
    FormDesign design() const override;
    void createControls(FormWindow& window) override;
    void forgetControls() override;
    void Form_Load() override;

private:
    bool launchFromToolsFolder(const QString& folder);

    Forms& forms_;
    Label* lblTitle_ = nullptr;
    Label* lblVersion_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdSysInfo_ = nullptr;
};

} // namespace vellori
