// SPDX-License-Identifier: GPL-3.0-or-later
#include "SinkMonitor.h"

#include <csignal>

#include <cmath>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcessEnvironment>
#include <QTest>

namespace vellori::testing {

namespace {

// Runs the PulseAudio tools as child processes to start a sound server, record a sink's monitor
// and measure how much of the recording is audible. PrivateSoundServer points PULSE_SERVER at its
// own socket for as long as it lives, then puts the old value back. MonitorRecording gathers raw
// parec output in recorded_, and audibleMilliseconds adds up the 10 ms verdicts of loudWindows.
// The sample format requested from parec must agree with this constant and with the window size
// there.
constexpr int bytesPerMillisecond = 44100 * 4 / 1000;

QString runQuietly(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A missing program, a timeout, a crash and a non-zero exit all end as the same null string.
    if (!process.waitForFinished(3000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

QString defaultSink()
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        return {};
    return runQuietly(QStringLiteral("pactl"), {QStringLiteral("get-default-sink")});
}

QString playbackStreams(const QString& serverAddress)
{
    QStringList arguments{QStringLiteral("list"), QStringLiteral("sink-inputs")};
    if (!serverAddress.isEmpty())
        arguments.prepend(QStringLiteral("--server=") + serverAddress);
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), arguments);
    if (!pactl.waitForFinished(3000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
        return {};
    // Not null even when the server plays nothing.
    return QString::fromUtf8(pactl.readAllStandardOutput()) + u' ';
}

PrivateSoundServer::PrivateSoundServer()
    : previousAddress_(qgetenv("PULSE_SERVER"))
{
    // Set before the server starts, and kept even if the start fails, so streams of this process
    // do not fall back to another server.
    qputenv("PULSE_SERVER", address().toUtf8());
    start();
}

bool PrivateSoundServer::start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
        environment.insert(QString::fromLatin1(variable), folder_.path());
    server_.setProcessEnvironment(environment);
    // With -n no default script is loaded, so the -L modules supply the socket and the sink.
    // Without daemonizing, the server stays the direct child whose process id stop, freeze and
    // thaw rely on.
    server_.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                   QStringLiteral("--use-pid-file=no"), QStringLiteral("--system=false"), QStringLiteral("-F"),
                   QStringLiteral("/dev/null"), QStringLiteral("-L"),
                   QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=")
                       + folder_.filePath(QStringLiteral("native")),
                   QStringLiteral("-L"),
                   QStringLiteral("module-null-sink sink_name=%1 rate=44100 channels=2").arg(sink())});
    if (!server_.waitForStarted(3000))
        return false;
    // A started process may not be listening yet, so pactl is asked repeatedly until it gets an
    // answer.
    running_ = QTest::qWaitFor([this] {
        return !runQuietly(QStringLiteral("pactl"), {QStringLiteral("--server=") + address(), QStringLiteral("info")})
                    .isEmpty();
    }, 5000);
    return running_;
}

void PrivateSoundServer::stop()
{
    running_ = false;
    if (server_.state() == QProcess::NotRunning)
        return;
    // SIGKILL also ends a server that freeze has stopped; a SIGTERM would stay pending until it
    // was continued.
    server_.kill();
    server_.waitForFinished(3000);
}

void PrivateSoundServer::freeze()
{
    // The state check matters because processId is 0 without a process, and kill with 0 signals
    // the whole process group of the test.
    if (server_.state() == QProcess::Running)
        ::kill(pid_t(server_.processId()), SIGSTOP);
}

void PrivateSoundServer::thaw()
{
    if (server_.state() == QProcess::Running)
        ::kill(pid_t(server_.processId()), SIGCONT);
}

PrivateSoundServer::~PrivateSoundServer()
{
    // qgetenv returns the same empty array for an unset variable and an empty one, so either way
    // the variable is removed.
    if (previousAddress_.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previousAddress_);
    stop();
}

QString PrivateSoundServer::address() const
{
    return QStringLiteral("unix:") + folder_.filePath(QStringLiteral("native"));
}

MonitorRecording::MonitorRecording(const QString& sink, const QString& serverAddress)
{
    QStringList arguments{QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                          QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                          QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")};
    if (!serverAddress.isEmpty())
        arguments.prepend(QStringLiteral("--server=") + serverAddress);
    recorder_.start(QStringLiteral("parec"), arguments);
    recorder_.waitForStarted(3000);
    // Recording has begun once the sink's silence comes through; if it never does, the
    // test's own check on the recording reports it.
    if (!QTest::qWaitFor([this] { return recorder_.bytesAvailable() > 0; }, 3000))
        qWarning("parec delivered nothing within 3 s");
    // The recording's clock starts here, with the first silence.
    recorder_.readAllStandardOutput();
}

MonitorRecording::~MonitorRecording()
{
    if (recorder_.state() != QProcess::NotRunning)
        stop();
}

qint64 MonitorRecording::recordedMilliseconds()
{
    return recorded().size() / bytesPerMillisecond;
}

const QByteArray& MonitorRecording::recorded()
{
    // Reading drains the process's buffer, so each chunk is appended once. The returned reference
    // is to the growing buffer and its content changes with later calls.
    recorded_ += recorder_.readAllStandardOutput();
    return recorded_;
}

QByteArray MonitorRecording::stop()
{
    recorder_.terminate();
    recorder_.waitForFinished(3000);
    // Read after the wait, so that output parec delivered while ending is kept too.
    recorded_ += recorder_.readAllStandardOutput();
    return recorded_;
}

std::vector<bool> loudWindows(const QByteArray& recording)
{
    const auto* samples = reinterpret_cast<const qint16*>(recording.constData());
    const qsizetype count = recording.size() / 2;
    constexpr qsizetype window = 441 * 2;  // 10 ms of stereo
    std::vector<bool> loud;
    // Only full windows count: 2000 samples give two windows of 882, and the last 236 are dropped.
    for (qsizetype start = 0; start + window <= count; start += window) {
        double energy = 0;
        for (qsizetype index = start; index < start + window; ++index)
            energy += double(samples[index]) * samples[index];
        // The root mean square is taken over both channels together: a steady 400 on one channel
        // with the other silent gives about 283, which is not loud.
        loud.push_back(std::sqrt(energy / window) > 300);
    }
    return loud;
}

int audibleMilliseconds(const QByteArray& recording, qint64 fromMs, qint64 toMs)
{
    const std::vector<bool> loud = loudWindows(recording);
    // Times round down to whole windows: 25 to 58 covers windows 2 to 4, at most 30 ms. A negative
    // toMs means up to the end, and a later one is cut to the recording's length.
    const qint64 last = toMs < 0 ? qint64(loud.size()) : std::min<qint64>(toMs / 10, qint64(loud.size()));
    int audible = 0;
    for (qint64 index = std::max<qint64>(0, fromMs / 10); index < last; ++index)
        audible += loud[size_t(index)] ? 10 : 0;
    return audible;
}

} // namespace vellori::testing
