// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays one stream of sound (speech, effects or the bell) on the PulseAudio server (or PipeWire's stand-in for it) through one small
// stream, and reads back what the server has actually played from its timing reports.
// Everything is asynchronous: no call waits on the server, so a server that is missing,
// stalls or goes away never blocks the program; it merely reports nothing played.

#include <memory>

#include "audio/AudioOutput.h"

namespace vellori {

// What a mixer shows for a stream, and its media role.
struct StreamLabel {
    const char* name = "Speech";
    // Spoken words that read the screen aloud: neither an alert sound ("event"), which
    // users silence, nor a call ("phone"), which pauses the music that is playing.
    const char* role = "a11y";
};

class PulseAudioOutput : public AudioOutput {
public:
    // Starts connecting at once, so that the first speech finds the stream ready.
    explicit PulseAudioOutput(StreamLabel label = {});
    ~PulseAudioOutput() override;

    void begin() override;
    void write(const QByteArray& pcm) override;
    void end() override;
    void discard() override;
    std::optional<qint64> playedMicroseconds() const override;

private:
    class Server;
    std::unique_ptr<Server> server_;
};

} // namespace vellori
