#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes assets/alarm.wav: the alarm's chime, a short bell phrase made from sine partials.

Only the standard library is used and nothing is random, so running it again gives the
same bytes. Usage: make-alarm-sound.py [output path]
"""

import math

from sound_file import scaled, target_path, write_mono

RATE = 44100
LENGTH_SECONDS = 3.0
PEAK = 0.7 * 32767

# A bell is not harmonic: these partial ratios give the struck-metal colour.
PARTIALS = [(1.0, 1.0, 1.6), (2.0, 0.45, 0.9), (2.76, 0.22, 0.5), (5.4, 0.08, 0.25)]

# (start in seconds, fundamental in Hz, loudness): a falling G-E-C call, then the chord.
NOTES = [
    (0.00, 783.99, 1.0),
    (0.32, 659.25, 0.9),
    (0.64, 523.25, 0.9),
    (1.10, 523.25, 0.6),
    (1.10, 659.25, 0.5),
    (1.10, 783.99, 0.5),
    (1.10, 1046.50, 0.35),
]

ATTACK_SECONDS = 0.004
FADE_SECONDS = 0.08


def bell(frequency, loudness, elapsed):
    if elapsed < 0:
        return 0.0
    attack = min(1.0, elapsed / ATTACK_SECONDS)
    value = 0.0
    for ratio, weight, decay in PARTIALS:
        value += weight * math.exp(-elapsed / decay) * math.sin(2 * math.pi * frequency * ratio * elapsed)
    return loudness * attack * value


def render():
    count = int(RATE * LENGTH_SECONDS)
    samples = []
    for index in range(count):
        moment = index / RATE
        samples.append(sum(bell(frequency, loudness, moment - start) for start, frequency, loudness in NOTES))
    # The last moments fade to silence so the player does not end on a click.
    fade = int(RATE * FADE_SECONDS)
    for index in range(fade):
        samples[count - fade + index] *= 1 - index / fade
    return scaled(samples, PEAK)



def main():
    path = target_path("alarm.wav")
    write_mono(path, render(), RATE)
    print(f"wrote {path} ({LENGTH_SECONDS:.1f} s, {RATE} Hz mono)")


if __name__ == "__main__":
    main()
