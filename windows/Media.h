// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media centre: the user picks one file with the file-open dialog and plays it in the
// embedded player while Merlin comments.

#include <memory>

#include "windows/LinkedForm.h"

class QPushButton;

namespace vellori {

class Label;
class MediaPlayer;

class Media final : public LinkedForm {
    Q_OBJECT
public:
    explicit Media(Forms& forms);
    ~Media() override;

    // Controls of a loaded window; referring to one loads the window hidden.
    QPushButton& Command1();
    QPushButton& Command2();
    QPushButton& Command3();
    MediaPlayer& MediaPlayer1();
    // The file chosen in the dialog (the dialog's FileName): empty until one is chosen.
    QString chosenFileName();

    // The handlers, also called by tests.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void MediaPlayer1_EndOfStream();
    void MediaPlayer1_Failed();

protected:
    FormDesign design() const override;
    void createOwnControls(FormWindow& window) override;
    void forgetOwnControls() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    enum class State { Waiting, Ready, Playing };

    struct Controls;

    void enter(State state);
    void placePlayer(FormWindow& window);
    Controls& controls();

    std::unique_ptr<Controls> ui_;
};

} // namespace vellori
