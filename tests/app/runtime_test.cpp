// SPDX-License-Identifier: GPL-3.0-or-later
// The window runtime's semantics that every window relies on.

#include <functional>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "FakeServices.h"
#include "app/Form.h"
#include "app/Label.h"
#include "base/PlatformError.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

// A form whose handlers the test supplies; it logs what happens to it.
class ProbeForm final : public Form {
public:
    // The log is kept by reference and shared by both forms of the fixture, so it shows the order
    // of events across windows. It must outlive the form.
    ProbeForm(Runtime& runtime, const QString& name, QStringList& log) : Form(runtime, name), log_(log) {}

    // The call to window() has to come first: it loads an unloaded form, which runs createControls
    // and sets label_. Without it the pointer could be null.
    Label& caption() { window(); return *label_; }
    QTimer& timer() { window(); return *timer_; }
    // Runs a handler under the runtime's guard, which turns an error that escapes it into a
    // message box and an exit status.
    void fire(std::function<void()> handler) { runtime().guard(std::move(handler)); }

    std::function<void()> onLoad;
    std::function<void()> onUnload;

protected:
    FormDesign design() const override { return FormDesign{name(), 1500, 1500}; }
    void createControls(FormWindow& window) override
    {
        // Qt parentage owns both controls: the label goes with the client area and the timer with
        // the window.
        label_ = new Label(&window.client());
        timer_ = new QTimer(&window);
        // The timer is only prepared here; a test that wants ticks starts it.
        timer_->setInterval(10);
        on(timer_, &QTimer::timeout, [this] { log_.append(name() + " tick"); });
    }
    // Only the pointers are dropped, since the parents delete the objects.
    void forgetControls() override { label_ = nullptr; timer_ = nullptr; }
    void Form_Load() override
    {
        // Logged before the hook runs, so whatever the hook causes in other windows appears after
        // this entry.
        log_.append(name() + " Load");
        if (onLoad)
            onLoad();
    }
    void Form_Unload() override
    {
        log_.append(name() + " Unload");
        if (onUnload)
            onUnload();
    }

private:
    QStringList& log_;
    Label* label_ = nullptr;
    QTimer* timer_ = nullptr;
};

// The order of members matters: the runtime and the log are built before the forms that refer to
// them and destroyed after them. The FakeServices base is ready before any member, so services()
// can be used here.
class RuntimeTest : public ::testing::Test, protected FakeServices {
protected:
    Runtime runtime{services()};
    QStringList log;
    ProbeForm first{runtime, "First", log};
    ProbeForm second{runtime, "Second", log};
};

} // namespace

TEST_F(RuntimeTest, UnloadingAWindowThatIsNotLoadedDoesNothing)
{
    second.show();
    first.unload();
    EXPECT_EQ(log, QStringList{"Second Load"});
    EXPECT_TRUE(exits.statuses.empty());
}

TEST_F(RuntimeTest, UnloadRequestedDuringItsOwnUnloadHandlerDoesNothing)
{
    // A second loaded window keeps the unload under test from being the last one, which would end
    // the program.
    second.show();
    first.show();
    // The request comes from inside Form_Unload; if it were carried out, the handler would run
    // again and log a second entry.
    first.onUnload = [&] { first.unload(); };
    first.unload();
    EXPECT_EQ(log.count("First Unload"), 1);
    EXPECT_FALSE(first.isLoaded());
}

TEST_F(RuntimeTest, AHandlerCanUnloadItsOwnWindowAsItsLastStep)
{
    second.show();
    first.show();
    first.fire([&] { first.unload(); });
    EXPECT_FALSE(first.isLoaded());
    // Carries out pending deleteLater calls now, so that the next reference cannot lean on the old
    // window's objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A later reference starts afresh, with a new Load.
    first.caption();
    // One Load came from show and the other from the reference to the caption.
    EXPECT_EQ(log.count("First Load"), 2);
    EXPECT_FALSE(first.isVisible());
}

TEST_F(RuntimeTest, ReadingAControlOfAnUnloadedWindowLoadsItHidden)
{
    first.caption().setCaption("x");
    EXPECT_TRUE(first.isLoaded());
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(log, QStringList{"First Load"});
}

TEST_F(RuntimeTest, ShowingAWindowDuringItsUnloadDoesNotStopTheUnload)
{
    second.show();
    first.show();
    first.onUnload = [&] { first.show(); };
    first.unload();
    EXPECT_FALSE(first.isLoaded());
}

TEST_F(RuntimeTest, TimersTickWhileHiddenAndStopWhenTheirWindowUnloads)
{
    second.show();
    // Reaching for the timer loads the window without showing it.
    first.timer().start();
    ASSERT_FALSE(first.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("First tick"); }, 2000));
    first.unload();
    // Ticks from before the unload are dropped, so one found later must be new. The log is read
    // instead of the timer, because timer() would load the window again.
    log.clear();
    // Room for about six ticks at the 10 ms interval.
    QTest::qWait(60);
    EXPECT_FALSE(log.contains("First tick"));
}

TEST_F(RuntimeTest, ALabelRaisesChangeOnlyOnARealChangeBeforeTheSetterReturns)
{
    int changes = 0;
    QObject::connect(&first.caption(), &Label::changed, [&] { ++changes; });
    first.caption().setCaption("1:00:00 AM");
    EXPECT_EQ(changes, 1);  // already counted: the event ran inside the setter
    first.caption().setCaption("1:00:00 AM");
    EXPECT_EQ(changes, 1);
    first.caption().setCaption("1:00:01 AM");
    EXPECT_EQ(changes, 2);
}

TEST_F(RuntimeTest, TheProgramEndsWhenTheLastWindowUnloads)
{
    first.show();
    second.show();
    first.unload();
    EXPECT_TRUE(exits.statuses.empty());
    second.unload();
    // One status in the list also shows that the exit was requested only once.
    EXPECT_EQ(exits.statuses, std::vector<int>{0});
}

TEST_F(RuntimeTest, AWindowShownByANestedUnloadKeepsTheProgramAlive)
{
    first.show();
    // Unloading the last window, whose handler brings another one up.
    first.onUnload = [&] { second.show(); };
    first.unload();
    // By the time the handler returns, second is loaded, so first is no longer the last window.
    EXPECT_TRUE(exits.statuses.empty());
    EXPECT_TRUE(second.isLoaded());
}

TEST_F(RuntimeTest, AnUntrappedErrorShowsItsBoxAndEndsWithFailure)
{
    first.show();
    first.fire([] { throw PlatformError("Cannot load character file 'Merlin.acs': not found"); });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], (ShownBox{"Cannot load character file 'Merlin.acs': not found", "Vellori"}));
    EXPECT_EQ(exits.statuses, std::vector<int>{1});
    // Nothing else runs once the program is ending.
    bool ran = false;
    // The exit is only recorded by the fake, so the test goes on running and can see that guard
    // refuses a new handler.
    first.fire([&] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST_F(RuntimeTest, TheCloseBoxUnloadsTheWindow)
{
    second.show();
    first.show();
    // Closes the real Qt window instead of calling unload, and the unload handler must run all the
    // same.
    first.window().close();
    EXPECT_FALSE(first.isLoaded());
    EXPECT_EQ(log.last(), "First Unload");
}
