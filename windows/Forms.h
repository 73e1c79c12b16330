// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ten window kinds, one instance each, created unloaded with the application, and the
// character files they draw pictures from (parsed once, shared with the character engine).

#include <memory>
#include <vector>

#include <QMetaObject>

class QWindow;

#include "app/Runtime.h"

namespace vellori {

class CharacterLibrary;
class Intro;
class Main;
class Main_alrm;
class Alarm;
class Remind;
class Media;
class Agnt_test;
class Helper;
class Note;
class frmAbout;
class Form;
class LinkedForm;

class Forms {
public:
    Forms(Runtime& runtime, CharacterLibrary& characterFiles);
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    Runtime& runtime() { return runtime_; }
    CharacterLibrary& characterFiles() { return characterFiles_; }

    Intro& intro() { return *intro_; }
    Main& main() { return *main_; }
    Main_alrm& mainAlrm() { return *mainAlrm_; }
    Alarm& alarm() { return *alarm_; }
    Remind& remind() { return *remind_; }
    Media& media() { return *media_; }
    Agnt_test& agntTest() { return *agntTest_; }
    Helper& helper() { return *helper_; }
    Note& note() { return *note_; }
    frmAbout& about() { return *about_; }

    // Every kind, for bookkeeping such as "is anything loaded".
    std::vector<Form*> all();

    // A later start of the program brings forward the window the user last worked in, or
    // when that is gone, the window that has taken the main window's place.
    void comeForward();

private:
    std::vector<LinkedForm*> linkedForms();
    void rememberUsed(QWindow* focused);

    Runtime& runtime_;
    CharacterLibrary& characterFiles_;
    std::unique_ptr<Intro> intro_;
    std::unique_ptr<Main> main_;
    std::unique_ptr<Main_alrm> mainAlrm_;
    std::unique_ptr<Alarm> alarm_;
    std::unique_ptr<Remind> remind_;
    std::unique_ptr<Media> media_;
    std::unique_ptr<Agnt_test> agntTest_;
    std::unique_ptr<Helper> helper_;
    std::unique_ptr<Note> note_;
    std::unique_ptr<frmAbout> about_;
    LinkedForm* lastUsed_ = nullptr;
    QMetaObject::Connection focusFollower_;
};

} // namespace vellori
