// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Forms.h"

#include <QApplication>
#include <QWindow>

#include "windows/Agnt_test.h"
#include "windows/Alarm.h"
#include "windows/Helper.h"
#include "windows/Intro.h"
#include "windows/Main.h"
#include "windows/Main_alrm.h"
#include "windows/Media.h"
#include "windows/Note.h"
#include "windows/Remind.h"
#include "windows/frmAbout.h"

namespace vellori {

Forms::Forms(Runtime& runtime, CharacterLibrary& characterFiles)
    : runtime_(runtime),
      characterFiles_(characterFiles),
      intro_(std::make_unique<Intro>(*this)),
      main_(std::make_unique<Main>(*this)),
      mainAlrm_(std::make_unique<Main_alrm>(*this)),
      alarm_(std::make_unique<Alarm>(*this)),
      remind_(std::make_unique<Remind>(*this)),
      media_(std::make_unique<Media>(*this)),
      agntTest_(std::make_unique<Agnt_test>(*this)),
      helper_(std::make_unique<Helper>(*this)),
      note_(std::make_unique<Note>(*this)),
      about_(std::make_unique<frmAbout>(*this))
{
    focusFollower_ = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp,
                                      [this](QWindow* focused) { rememberUsed(focused); });
}

Forms::~Forms()
{
    QObject::disconnect(focusFollower_);
}

std::vector<Form*> Forms::all()
{
    return {intro_.get(), main_.get(), mainAlrm_.get(), alarm_.get(), remind_.get(),
            media_.get(), agntTest_.get(), helper_.get(), note_.get(), about_.get()};
}

std::vector<LinkedForm*> Forms::linkedForms()
{
    // The main windows first; otherwise whichever window has taken their place on screen.
    return {mainAlrm_.get(), main_.get(), alarm_.get(), remind_.get(), media_.get(),
            agntTest_.get(), note_.get(), helper_.get(), intro_.get()};
}

void Forms::rememberUsed(QWindow* focused)
{
    if (!focused)
        return;
    for (LinkedForm* form : linkedForms()) {
        if (form->isLoaded() && form->window().windowHandle() == focused) {
            lastUsed_ = form;
            return;
        }
    }
}

void Forms::comeForward()
{
    // A main window can stay on screen behind the window the user went on to (Main after
    // the character test): the one last used is the one the user means.
    if (lastUsed_ && lastUsed_->isLoaded() && lastUsed_->isVisible()) {
        lastUsed_->comeForward();
    } else {
        for (LinkedForm* form : linkedForms()) {
            if (form->isLoaded() && form->isVisible()) {
                form->comeForward();
                break;
            }
        }
    }
    // A box or dialog that waits for the user stays in front of the window brought forward.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

} // namespace vellori
