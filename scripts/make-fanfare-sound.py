#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes assets/merlin-fanfare.wav: Merlin's trumpet call, a rising G-C-E call held on G.

The tone is brass-like: a full series of harmonics whose upper ones swell as the note
gets louder, a short breathy attack and a slight vibrato on the held note. Only the
standard library is used and nothing is random, so running it again gives the same
bytes. Usage: make-fanfare-sound.py [output path]
"""

import math

from sound_file import scaled, target_path, write_mono

RATE = 44100
LENGTH_SECONDS = 1.0
PEAK = 0.5 * 32767  # about -6 dBFS: a flourish, not an alarm
HARMONICS = 12

# (start in seconds, length in seconds, fundamental in Hz): three quick rising notes, then the long one.
NOTES = [
    (0.00, 0.12, 392.00),
    (0.13, 0.12, 523.25),
    (0.26, 0.12, 659.25),
    (0.40, 0.60, 783.99),
]

ATTACK_SECONDS = 0.025
RELEASE_SECONDS = 0.04
VIBRATO_HZ = 5.5
VIBRATO_DEPTH = 0.004  # of the frequency, after the note has settled
VIBRATO_DELAY_SECONDS = 0.15


def envelope(elapsed, length):
    if elapsed < 0 or elapsed > length:
        return 0.0
    attack = min(1.0, elapsed / ATTACK_SECONDS)
    release = min(1.0, (length - elapsed) / RELEASE_SECONDS)
    # A brass note blooms just after the attack, then settles a little.
    bloom = 1.0 + 0.15 * math.exp(-((elapsed - ATTACK_SECONDS * 2) / 0.03) ** 2)
    return attack * release * bloom


def phase(frequency, elapsed):
    """The note's phase with vibrato; the wobble is integrated so the pitch bends smoothly."""
    depth = VIBRATO_DEPTH * min(1.0, max(0.0, elapsed - VIBRATO_DELAY_SECONDS) / 0.1)
    wobble = depth * frequency / VIBRATO_HZ * (1 - math.cos(2 * math.pi * VIBRATO_HZ * elapsed)) / (2 * math.pi)
    return 2 * math.pi * (frequency * elapsed + wobble)


def brass(frequency, elapsed, length):
    loudness = envelope(elapsed, length)
    if loudness == 0.0:
        return 0.0
    base = phase(frequency, elapsed)
    value = 0.0
    for number in range(1, HARMONICS + 1):
        if frequency * number > RATE / 2.2:
            break
        # Louder means brighter: upper harmonics fall off less at full breath.
        weight = (1.0 / number) * loudness ** (0.3 * (number - 1))
        value += weight * math.sin(number * base)
    return loudness * value


def render():
    count = int(RATE * LENGTH_SECONDS)
    samples = []
    for index in range(count):
        moment = index / RATE
        samples.append(sum(brass(frequency, moment - start, length) for start, length, frequency in NOTES))
    return scaled(samples, PEAK)



def main():
    path = target_path("merlin-fanfare.wav")
    write_mono(path, render(), RATE)
    print(f"wrote {path} ({LENGTH_SECONDS:.1f} s, {RATE} Hz mono)")


if __name__ == "__main__":
    main()
