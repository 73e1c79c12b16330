#include "windows/Watch.h"

namespace vellori {

// FIXME: the watch, the ring and the peek land with the alarm settings work.
void Watch::Label7_Change() {}
void Watch::Timer2_Timer() {}
void Watch::Command3_MouseDown() {}
void Watch::Label8_MouseUp() {}

} // namespace vellori
