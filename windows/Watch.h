#pragma once
// The alarm and reminder watch, the ring and the peek button of Main_alrm.

namespace vellori {

class Forms;

class Watch {
public:
    explicit Watch(Forms& forms) : forms_(forms) {}

    void Label7_Change();
    void Timer2_Timer();
    void Command3_MouseDown();
    void Label8_MouseUp();

private:
    Forms& forms_;
};

} // namespace vellori
