#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""From `vellori --say` starting to Merlin's first audio at the sink.

Run inside scripts/headless.sh, with the program to measure:
    scripts/headless.sh --wm openbox bench/say-latency.py build/vellori [runs]

A session bus of its own is started whose service file names the program. First, with no
copy running, one `vellori --say` starts it through D-Bus activation: how long until the
command returns (the request taken) and until the first audio at the sink (his greeting,
which comes before the request). Then, with that copy running and silent, `runs` times
(20 unless given): how long from starting `vellori --say "Hello"` until the sink plays his
first sound; and a flood of 200 requests of 100,000 characters, with the running copy's
memory before and after. The sink is read at its monitor through parec in 5 ms fragments; each onset
is placed at the sample where the level first rises, on the monotonic clock.
"""
import array
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RATE = 44100
LOUD = 600        # of 32767: speech rises far above it; the null sink is at 0
QUIET_SECONDS = 0.6


class Sink:
    """The sink's monitor, as (monotonic time of each sample's arrival, loud?) blocks."""

    def __init__(self):
        self.recorder = subprocess.Popen(
            ["parec", "-d", "vellori_sink.monitor", "--raw", "--format=s16le", f"--rate={RATE}",
             "--channels=1", "--latency-msec=5"], stdout=subprocess.PIPE)
        self.blocks = []  # (time the block's last sample arrived, samples, their peak)
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        while True:
            data = self.recorder.stdout.read1(4096)
            if not data:
                return
            arrived = time.monotonic()
            samples = array.array("h", data[: len(data) // 2 * 2])
            peak = max(map(abs, samples), default=0)
            with self.lock:
                self.blocks.append((arrived, samples, peak))

    def first_sound_after(self, start):
        """The time of the first loud sample that arrived after `start`, or None."""
        with self.lock:
            blocks = list(self.blocks)
        for arrived, samples, peak in blocks:
            first_time = arrived - len(samples) / RATE
            if arrived < start or peak <= LOUD:
                continue
            for index, sample in enumerate(samples):
                at = first_time + index / RATE
                if at >= start and abs(sample) > LOUD:
                    return at
        return None

    def quiet_since(self, seconds):
        with self.lock:
            recent = [block for block in self.blocks if block[0] > time.monotonic() - seconds]
        return bool(recent) and all(peak <= LOUD for _, _, peak in recent)

    def wait(self, condition, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = condition()
            if found:
                return found
            time.sleep(0.005)
        return None

    def stop(self):
        self.recorder.kill()


def start_bus(folder, program):
    services = os.path.join(folder, "services")
    os.mkdir(services)
    with open(os.path.join(services, "org.vellori.Vellori.service"), "w") as service:
        service.write(f"[D-BUS Service]\nName=org.vellori.Vellori\nExec={program}\n")
    config = os.path.join(folder, "bus.conf")
    with open(config, "w") as bus:
        bus.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir={folder}</listen><servicedir>{services}</servicedir>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>""")
    daemon = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = daemon.stdout.readline().strip()
    return daemon


def owner_pid():
    answer = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                             "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                             "org.vellori.Vellori"], capture_output=True, text=True).stdout
    digits = "".join(c if c.isdigit() else " " for c in answer).split()
    return int(digits[-1]) if digits else None


def say(program, text):
    """When the command started and ended, and the CPU time it took."""
    started = time.monotonic()
    command = subprocess.Popen([program, "--say", text], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(command.pid, 0)
    if status != 0:
        sys.exit(f"say-latency: vellori --say ended with status {status}")
    return started, time.monotonic(), usage.ru_utime + usage.ru_stime


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def flood(pid, calls):
    """`calls` requests of 100,000 characters each, as fast as gdbus makes them: how many
    were taken and refused as Busy, and the running copy's resident memory before and after."""
    text = "Flooding words. " * 6250
    before = resident_mb(pid)
    taken = busy = 0
    for _ in range(calls):
        answer = subprocess.run(["gdbus", "call", "--session", "--dest", "org.vellori.Vellori", "--object-path",
                                 "/org/vellori/Vellori/Merlin", "--method", "org.vellori.Vellori.Merlin1.Speak", text],
                                capture_output=True, text=True)
        taken += answer.stdout.startswith("(uint32")
        busy += "Error.Busy" in answer.stderr
    after = resident_mb(pid)
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.vellori.Vellori", "--object-path",
                    "/org/vellori/Vellori/Merlin", "--method", "org.vellori.Vellori.Merlin1.StopAll"],
                   capture_output=True)
    return taken, busy, before, after


def ms(seconds):
    return f"{seconds * 1000:.0f} ms"


def main():
    if len(sys.argv) < 2 or not os.environ.get("DISPLAY"):
        sys.exit("usage: scripts/headless.sh --wm openbox bench/say-latency.py <vellori> [runs]")
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    folder = tempfile.mkdtemp(prefix="say-latency.")
    os.environ["XDG_STATE_HOME"] = os.path.join(folder, "state")
    daemon = start_bus(folder, program)
    sink = Sink()
    pid = None
    try:
        time.sleep(0.5)  # the recorder is running
        started, returned, _ = say(program, "Hello")
        pid = owner_pid()
        heard = sink.wait(lambda: sink.first_sound_after(started), 60)
        print(f"through activation, no copy running: the command returned after {ms(returned - started)}, "
              f"first audio (the greeting) after {ms(heard - started) if heard else 'never'}")
        if not sink.wait(lambda: sink.quiet_since(8.0), 120):
            sys.exit("say-latency: Merlin did not fall silent after the greeting")
        latencies = []
        commands = []
        cpu = []
        for _ in range(runs):
            started, returned, used = say(program, "Hello")
            commands.append(returned - started)
            cpu.append(used)
            heard = sink.wait(lambda: sink.first_sound_after(started), 30)
            if heard is None:
                sys.exit("say-latency: nothing was heard")
            latencies.append(heard - started)
            sink.wait(lambda: sink.quiet_since(QUIET_SECONDS), 30)
        latencies.sort()
        print(f"with a running copy, {runs} runs: median {ms(statistics.median(latencies))}, "
              f"worst {ms(latencies[-1])}, best {ms(latencies[0])}; the command itself: median "
              f"{ms(statistics.median(commands))}, worst {ms(max(commands))}, CPU median {ms(statistics.median(cpu))}")
        taken, busy, before, after = flood(pid, 200)
        print(f"flood of 200 requests of 100,000 characters: {taken} taken, {busy} refused as Busy; "
              f"resident memory {before:.1f} MB before, {after:.1f} MB after")
        print(f"load average: {' '.join(f'{load:.1f}' for load in os.getloadavg())}")
    finally:
        if pid:
            subprocess.run(["kill", str(pid)])
        sink.stop()
        daemon.terminate()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
