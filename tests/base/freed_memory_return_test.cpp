// SPDX-License-Identifier: GPL-3.0-or-later
// Heap memory freed by a burst of work goes back to the system once the program is quiet:
// measured where it shows, in the process's resident memory.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>
#include <QTest>

#include "base/FreedMemoryReturn.h"

namespace vellori {
namespace {

long residentKilobytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

TEST(FreedMemoryReturn, FreedHeapGoesBackAfterTheQuietSpell)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in its own quarantine";
#endif
    // 32 MB in small blocks, all freed but the last: that one keeps free() from giving the
    // top of the heap back by itself, as a long-lived block does in the program.
    constexpr int blockSize = 1000;
    std::vector<char*> blocks(32 * 1024);
    for (char*& block : blocks) {
        block = static_cast<char*>(std::malloc(blockSize));
        std::fill_n(static_cast<volatile char*>(block), blockSize, 1);
    }
    char* const kept = blocks.back();
    blocks.pop_back();
    for (char* block : blocks)
        std::free(block);
    const long held = residentKilobytes();

    FreedMemoryReturn memory(std::chrono::milliseconds(100));
    memory.workDone();
    EXPECT_TRUE(QTest::qWaitFor([&] { return residentKilobytes() < held - 16 * 1024; }, 30000))
        << "still resident: " << residentKilobytes() << " kB, after the burst " << held << " kB";
    std::free(kept);
}

} // namespace
} // namespace vellori
