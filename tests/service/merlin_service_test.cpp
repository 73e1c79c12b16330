// SPDX-License-Identifier: GPL-3.0-or-later
// The service as another program meets it: gdbus in a process of its own on a private
// session bus, calling the object that the engine stands behind.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

#include "EngineProbe.h"
#include "PrivateSessionBus.h"
#include "QtPrinters.h"
#include "SourceAssets.h"
#include "character/engine/FigureWindow.h"
#include "service/MerlinService.h"
#include "tests/character/engine/EngineTestSupport.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

// Calls MerlinService from separate gdbus processes on a private bus and compares replies, errors,
// signals and properties with the state of the engine behind it. The service answers on the test's
// own thread, so a wait for a reply has to keep the event loop turning. Replies are read from the
// text gdbus prints, from which request ids are taken. Signals come through a long-running gdbus
// monitor, which has to be started before the calls whose signals a test checks. Speech is faked,
// and its length decides whether requests finish by themselves or pile up behind the first.
const QString merlin = QStringLiteral("Merlin");

// What a finished program left behind. A status of -1 means that it did not exit normally; the
// name and message of a D-Bus error are found in the error text.
struct Answer {
    int status = -1;
    QString output;
    QString error;
};

// Merlin (a tiny stand-in) behind the service on a private bus, with speech that lasts
// until stopped, or a moment when `quick`.
class MerlinServiceTest : public OnAPrivateSessionBus {
protected:
    void SetUp() override
    {
        OnAPrivateSessionBus::SetUp();
        // A skip in the base class returns from the base's SetUp alone, so without this check the
        // code below would go on without a bus.
        if (IsSkipped())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty())
            GTEST_SKIP() << "gdbus is not installed";
        // Handed to the programs started by run and startMonitor. Without it their --session
        // option would lead to the session bus of whoever runs the tests.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        programBus = bus.connect(QStringLiteral("program"));
        // The object is exported before the name is claimed, so a client that sees the name owned
        // also finds the object there.
        ASSERT_TRUE(service.exportOn(programBus));
        ASSERT_TRUE(programBus.registerService(MerlinService::busName));
    }

    Answer run(const QString& program, const QStringList& arguments)
    {
        // The process is local to this function: if the wait times out, its destructor kills a
        // program that is still running.
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // The service answers from this thread: wait with the event loop running.
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 120000)) << qPrintable(arguments.join(' '));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }
    // Calls a method of the service's own interface. The "--" ends the options of gdbus, so that
    // an argument such as -5000 is taken as a coordinate and not as an unknown option.
    Answer call(const QString& method, const QStringList& arguments = {})
    {
        return run(QStringLiteral("gdbus"), QStringList{"call", "--session", "--dest", MerlinService::busName, "--object-path",
                                                        MerlinService::objectPath, "--method",
                                                        MerlinService::interfaceName + u'.' + method, "--"}
                                                + arguments);
    }
    // Takes 7 from a reply printed as "(uint32 7,)". Other output, such as the empty one of a
    // refused call, gives 0, which the tests treat as "no request was made".
    static RequestId idOf(const Answer& answer)
    {
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^\\(uint32 (\\d+),\\)")).match(answer.output);
        return match.hasMatch() ? match.captured(1).toUInt() : 0;
    }
    // A client that stays: gdbus monitor, hearing the object's signals in order.
    void startMonitor()
    {
        monitor.setProcessEnvironment(environment);
        monitor.start(QStringLiteral("gdbus"), {"monitor", "--session", "--dest", MerlinService::busName, "--object-path",
                                                MerlinService::objectPath});
        // The monitor reports the owner of the name once it is connected. A signal sent before
        // that could be missed, and the tests that compare whole sequences would fail.
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard().contains(QStringLiteral("is owned by")); }, 30000)) << qPrintable(heard());
    }
    QString heard()
    {
        // Reading empties the process's buffer, so the text is gathered in a member. That lets a
        // wait ask again and again and still see what came earlier.
        monitored += QString::fromUtf8(monitor.readAllStandardOutput());
        return monitored;
    }
    // The object's own signals, as "RequestStarted 3" and "RequestComplete 3 true".
    QStringList requestSignals()
    {
        QStringList found;
        // The third group is there for RequestComplete alone: "(uint32 3, true)" has it, "(uint32
        // 3,)" does not. Property changes do not match and are left out.
        static const QRegularExpression signal(QStringLiteral("Merlin1\\.(RequestStarted|RequestComplete) \\(uint32 (\\d+),(?: (true|false))?\\)"));
        for (auto match = signal.globalMatch(heard()); match.hasNext();) {
            const QRegularExpressionMatch next = match.next();
            // A RequestStarted has no third part, so joining leaves a space at its end, which
            // trimmed takes off.
            found << QStringList{next.captured(1), next.captured(2), next.captured(3)}.join(u' ').trimmed();
        }
        return found;
    }
    void TearDown() override
    {
        // The monitor runs until it is killed. It was never started in tests that do without it,
        // or when SetUp skipped.
        if (monitor.state() != QProcess::NotRunning) {
            monitor.kill();
            monitor.waitForFinished(5000);
        }
    }

    // The members below are built in this order and destroyed in reverse. The file needs the
    // folder, the engine needs the library and the list of spoken texts, and the service needs the
    // engine, so moving one up could leave it with something not yet built.
    CharacterFolder folder;
    QString file = folder.write("Tiny.acs", tinyCharacter());
    QStringList spoken;
    CharacterLibrary library;
    // Ten minutes, longer than the longest wait here, so that a speech does not end by itself
    // during a test.
    int speechMs = 600000;
    // The function reads speechMs through this when a speech is made, not when the engine is
    // built, so a later change to the member counts for the speeches that follow.
    CharacterEngine engine{library, nullptr, [this] { return std::make_unique<FakeSpeech>(&spoken, speechMs); }};
    EngineProbe probe{engine};
    MerlinService service{engine, merlin, file};
    // A QDBusConnection cannot be built without a name; this one is a placeholder until SetUp
    // assigns the connection to the private bus.
    QDBusConnection programBus{QString()};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess monitor;
    QString monitored;
};

class QuickMerlinServiceTest : public MerlinServiceTest {
protected:
    // Runs after the base's members are built, which is early enough because the length is read
    // when a speech is made.
    QuickMerlinServiceTest() { speechMs = 30; }
};

TEST_F(QuickMerlinServiceTest, RequestsAnswerWithTheirIdsAndTheirSignalsFollowInOrder)
{
    startMonitor();
    const RequestId shown = idOf(call("Show"));
    const RequestId said = idOf(call("Speak", {"Hello from a script"}));
    // The name is given in lower case although the animation is listed as 'Wave', so the match has
    // to ignore case.
    const RequestId played = idOf(call("Play", {"wave"}));
    ASSERT_NE(shown, 0u);
    EXPECT_LT(shown, said);
    EXPECT_LT(said, played);
    const QString lastEnd = QStringLiteral("RequestComplete %1 true").arg(played);
    // The last request's end is a sufficient mark: requests run one after another, so the signals
    // of the earlier two have been heard by then. The comparison below also shows that none of the
    // three overlap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestSignals().contains(lastEnd); }, 30000)) << qPrintable(heard());
    EXPECT_EQ(requestSignals(), (QStringList{QStringLiteral("RequestStarted %1").arg(shown), QStringLiteral("RequestComplete %1 true").arg(shown),
                                             QStringLiteral("RequestStarted %1").arg(said), QStringLiteral("RequestComplete %1 true").arg(said),
                                             QStringLiteral("RequestStarted %1").arg(played), lastEnd}));
    EXPECT_EQ(spoken, QStringList{"Hello from a script"});
    EXPECT_TRUE(heard().contains(QStringLiteral("PropertiesChanged ('org.vellori.Vellori.Merlin1', {'Visible': <true>}")));
    EXPECT_TRUE(heard().contains(QStringLiteral("{'Speaking': <true>}")));
    EXPECT_TRUE(heard().contains(QStringLiteral("{'Speaking': <false>}")));
    EXPECT_EQ(service.openRequests(), 0u);

    // Goes through run because call would put the service's own interface before the method, and
    // properties are read through the standard Properties interface. The value comes back as a
    // variant, which gdbus prints in angle brackets.
    const Answer visible = run("gdbus", {"call", "--session", "--dest", MerlinService::busName, "--object-path", MerlinService::objectPath,
                                         "--method", "org.freedesktop.DBus.Properties.Get", MerlinService::interfaceName, "Visible"});
    EXPECT_EQ(visible.output.trimmed(), QStringLiteral("(<true>,)"));
    EXPECT_TRUE(call("Animations").output.contains(QStringLiteral("'Wave'")));
}

TEST_F(MerlinServiceTest, BadRequestsAreRefusedByNameAndNothingIsQueued)
{
    struct Refusal {
        const char* method;
        QStringList arguments;
        QString error;
    };
    // One character over the maximum is the shortest text that is too long. The id 4242 is unknown
    // because no request has been accepted in this test.
    const Refusal refusals[] = {
        {"Speak", {QString(maximumTextCharacters + 1, u'a')}, serviceErrors::tooLong},
        {"Think", {QString(maximumTextCharacters + 1, u'a')}, serviceErrors::tooLong},
        {"Speak", {"   "}, serviceErrors::emptyText},
        {"Play", {"Juggle"}, serviceErrors::unknownAnimation},
        {"Stop", {"4242"}, serviceErrors::unknownRequest},
    };
    for (const Refusal& refusal : refusals) {
        const Answer answer = call(refusal.method, refusal.arguments);
        EXPECT_EQ(answer.status, 1) << refusal.method;
        EXPECT_TRUE(answer.error.contains(refusal.error)) << refusal.method << ": " << qPrintable(answer.error.left(300));
    }
    EXPECT_TRUE(call("Play", {"Juggle"}).error.contains(QStringLiteral("Merlin has no animation 'Juggle'")));
    // The refusals must leave no trace: the engine is idle, no request is open and the figure has
    // not even been shown.
    EXPECT_TRUE(probe.idle());
    EXPECT_EQ(service.openRequests(), 0u);
    EXPECT_FALSE(probe.figure(merlin)->isShown());
}

TEST_F(MerlinServiceTest, APointOutsideEveryScreenIsTakenAtTheNearestScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const RequestId moved = idOf(call("MoveTo", {"-5000", "-5000"}));
    ASSERT_NE(moved, 0u);
    // No open request means that the move has ended, so the position can be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.openRequests() == 0; }));
    EXPECT_EQ(probe.figure(merlin)->window().pos(), screen.topLeft());
    // Checks that the point is accepted; where the gesture goes is not looked at.
    EXPECT_NE(idOf(call("GestureAt", {"99999", "99999"})), 0u);
}

TEST_F(MerlinServiceTest, AFloodIsRefusedBeyondSixtyFourWaitingAndTheWindowsStillQueue)
{
    // This client talks to the engine directly, as a window does, and not through the bus. Its
    // long speech starts first and keeps the flood waiting behind it.
    const AgentClientId window = engine.openClient("Main_alrm");
    engine.load(window, merlin, file);
    engine.speak(window, merlin, "Reading the date");
    // The speech has to be under way before the flood begins, so that nothing from the flood can
    // be spoken and leave the queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spoken.isEmpty(); }, 30000));
    // All at once from one client, so the flood is over long before the speech ends even
    // on a busy machine.
    QDBusConnection flooder = bus.connect(QStringLiteral("flooder"));
    std::vector<QDBusPendingCall> flood;
    for (int i = 1; i <= 70; ++i) {
        QDBusMessage speak = QDBusMessage::createMethodCall(MerlinService::busName, MerlinService::objectPath,
                                                            MerlinService::interfaceName, QStringLiteral("Speak"));
        speak << QStringLiteral("Flood %1").arg(i);
        flood.push_back(flooder.asyncCall(speak, 120000));
    }
    // The replies arrive through the event loop of this same thread, so the test waits for all of
    // them before it counts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::all_of(flood.begin(), flood.end(), [](const QDBusPendingCall& call) { return call.isFinished(); }); }, 120000));
    const auto refused = std::count_if(flood.begin(), flood.end(), [](const QDBusPendingCall& call) { return call.error().name() == serviceErrors::busy; });
    const auto taken = std::count_if(flood.begin(), flood.end(), [](const QDBusPendingCall& call) { return !call.isError(); });
    // With a maximum of 64, as the test's name has it, 64 of the 70 calls are taken and 6 are
    // refused. Both sides are counted, so a call that failed for another reason would show up as a
    // missing one.
    EXPECT_EQ(taken, maximumWaitingRequests);
    EXPECT_EQ(refused, 70 - maximumWaitingRequests);
    EXPECT_EQ(service.waitingRequests(), maximumWaitingRequests);

    // A window's request during the flood is taken at once and waits its turn.
    // Every request ends exactly once, so one that has not ended waits behind the speech.
    QSignalSpy ended(&engine, &CharacterEngine::requestEnded);
    // The limit belongs to the service, so a request made on the engine itself is not held to it.
    engine.speak(window, merlin, "The time, clicked during the flood");
    EXPECT_EQ(ended.count(), 0) << "nothing was refused or dropped to make room for it";
    EXPECT_EQ(spoken, QStringList{"Reading the date"}) << "nothing cut the window's speech";
}

TEST_F(MerlinServiceTest, RequestsOfAClientThatHasGoneStillRunAndNothingIsLeftOver)
{
    startMonitor();
    const RequestId first = idOf(call("Speak", {"Asked by a script that ended"}));
    const RequestId second = idOf(call("Speak", {"And its second sentence"}));
    ASSERT_NE(second, 0u);  // both gdbus processes have ended and left the bus
    ASSERT_TRUE(QTest::qWaitFor([&] { return spoken.size() == 1; }));
    // Stopping the first request by its id must leave the second alone, which then begins: the
    // wait below sees a second spoken text.
    EXPECT_TRUE(call("Stop", {QString::number(first)}).error.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return spoken.size() == 2; }));
    call("StopAll");
    // Waits for the signal and not just for the engine, since it has to travel through the monitor
    // process before it can be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestSignals().contains(QStringLiteral("RequestComplete %1 false").arg(second)); }, 30000))
        << qPrintable(heard());
    // A stopped request is reported as not completed, and exactly once, even though StopAll came
    // after its own Stop.
    EXPECT_EQ(requestSignals().filter(QStringLiteral("RequestComplete %1 false").arg(first)).size(), 1);
    EXPECT_FALSE(engine.isSpeaking(merlin));
    EXPECT_EQ(service.openRequests(), 0u);
}

TEST_F(MerlinServiceTest, HisVoiceIsChosenThroughTheBusKeptAsTheUsersAndAnUnknownOneIsRefused)
{
    // Get and Set belong to the standard Properties interface and take the service's interface
    // name as their first argument, so call cannot be used for them.
    const auto property = [this](const QString& method, const QStringList& arguments) {
        return run(QStringLiteral("gdbus"), QStringList{"call", "--session", "--dest", MerlinService::busName, "--object-path",
                                                        MerlinService::objectPath, "--method",
                                                        "org.freedesktop.DBus.Properties." + method, MerlinService::interfaceName}
                                                + arguments);
    };
    const Answer voices = call("Voices");
    ASSERT_EQ(voices.status, 0) << qPrintable(voices.error);
    EXPECT_TRUE(voices.output.contains("'espeak-ng:en'") && voices.output.contains("'espeak-ng:de'")) << qPrintable(voices.output);
    EXPECT_EQ(call("SetVoice", {"espeak-ng:en+m3"}).status, 0);
    EXPECT_EQ(engine.options().voiceName, "espeak-ng:en+m3");
    const Answer before = property("Get", {"Voice"});
    EXPECT_TRUE(before.output.contains("flite:") || before.output.contains("espeak-ng:")) << qPrintable(before.output);

    startMonitor();
    std::vector<CharacterOptions> kept;
    // Connected after the first SetVoice, so the list holds just what is chosen from here on: the
    // one entry expected below comes from the Set.
    QObject::connect(&engine, &CharacterEngine::optionsChosen, &engine, [&](const CharacterOptions& options) { kept.push_back(options); });
    // gdbus reads arguments as GVariant text, and Set wants a variant: the angle brackets make one
    // around the quoted string.
    const Answer chosen = property("Set", {"Voice", "<'espeak-ng:de+m3'>"});
    ASSERT_EQ(chosen.status, 0) << qPrintable(chosen.error);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].voiceName, "espeak-ng:de+m3");
    EXPECT_EQ(property("Get", {"Voice"}).output.trimmed(), "(<'espeak-ng:de+m3'>,)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard().contains("'Voice': <'espeak-ng:de+m3'>"); }, 30000)) << qPrintable(heard());

    for (const char* unknown : {"espeak-ng:xx-nowhere", "espeak-ng:de+nosuchvariant", "flite:nosuchvoice", "flite:../../evil", ""}) {
        const Answer refused = call("SetVoice", {QLatin1String(unknown)});
        EXPECT_NE(refused.status, 0) << unknown;
        EXPECT_TRUE(refused.error.contains("org.vellori.Vellori.Error.UnknownVoice")) << qPrintable(refused.error);
        // The same name is tried through the property too. Its answer is not examined; the checks
        // after the loop show that neither way changed the voice or announced a choice.
        property("Set", {"Voice", QStringLiteral("<'%1'>").arg(QLatin1String(unknown))});
    }
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_EQ(engine.options().voiceName, "espeak-ng:de+m3");
}

// Methods, signals and properties as one line each: "method Speak s>u".
QStringList outline(const QString& xml)
{
    // A method that takes a string and returns an unsigned integer gives "method Speak s>u", and a
    // signal with an integer and a boolean gives "signal RequestComplete ub>". The member is
    // remembered at its start and written at its end, since its arguments come in between.
    QStringList lines;
    QXmlStreamReader reader(xml);
    bool inside = false;
    QString member, in, out;
    while (!reader.atEnd()) {
        reader.readNext();
        const QString element = reader.name().toString();
        const QXmlStreamAttributes attributes = reader.attributes();
        // A live object also lists the standard interfaces, such as Properties. They are passed
        // over, so that only the service's own members are compared.
        if (reader.isStartElement() && element == QLatin1String("interface"))
            inside = attributes.value("name") == MerlinService::interfaceName;
        if (!inside)
            continue;
        if (reader.isStartElement() && (element == QLatin1String("method") || element == QLatin1String("signal"))) {
            member = element + u' ' + attributes.value("name").toString();
            in.clear();
            out.clear();
        } else if (reader.isStartElement() && element == QLatin1String("arg")) {
            // A signal's arguments go out whatever the file says of their direction.
            const bool returned = attributes.value("direction") == QLatin1String("out") && member.startsWith(QLatin1String("method"));
            (returned ? out : in) += attributes.value("type").toString();
        } else if (reader.isEndElement() && (element == QLatin1String("method") || element == QLatin1String("signal"))) {
            lines << member + u' ' + in + u'>' + out;
        } else if (reader.isStartElement() && element == QLatin1String("property")) {
            lines << QStringLiteral("property %1 %2 %3").arg(attributes.value("name"), attributes.value("type"), attributes.value("access"));
        } else if (reader.isEndElement() && element == QLatin1String("interface")) {
            inside = false;
        }
    }
    // Sorted, because the order in which members are declared makes no difference to a client.
    lines.sort();
    return lines;
}

TEST_F(MerlinServiceTest, TheInstalledInterfaceFileDescribesTheObjectAsItIs)
{
    QFile installed(sourceAsset("../dist/org.vellori.Vellori.Merlin1.xml"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    const Answer introspected = run("gdbus", {"introspect", "--session", "--xml", "--dest", MerlinService::busName, "--object-path",
                                              MerlinService::objectPath});
    ASSERT_EQ(introspected.status, 0) << qPrintable(introspected.error);
    const QStringList live = outline(introspected.output);
    // The count guards the comparison below: two outlines that both came out empty would be equal
    // too. It has to change when a member is added or removed.
    EXPECT_EQ(live.size(), 17) << qPrintable(live.join('\n'));
    EXPECT_EQ(outline(QString::fromUtf8(installed.readAll())), live);
}

} // namespace
