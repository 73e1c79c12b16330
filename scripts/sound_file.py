# SPDX-License-Identifier: GPL-3.0-or-later
"""What the sound generators share: scaling to a peak and writing 16-bit mono WAV files."""

import struct
import sys
import wave
from pathlib import Path


def scaled(samples, peak):
    """Rounds the samples after scaling them so the loudest one reaches `peak`."""
    scale = peak / max(abs(sample) for sample in samples)
    return [round(sample * scale) for sample in samples]


def write_mono(path, samples, rate):
    with wave.open(str(path), "wb") as output:
        output.setnchannels(1)
        output.setsampwidth(2)
        output.setframerate(rate)
        output.writeframes(struct.pack("<%dh" % len(samples), *samples))


def target_path(asset_name):
    """The path given on the command line, or the asset of that name in assets/."""
    default = Path(__file__).resolve().parent.parent / "assets" / asset_name
    return Path(sys.argv[1]) if len(sys.argv) > 1 else default
