// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names for the sound server the streams of the Qt players made while it lives, so that a
// mixer lists them as Vellori's and with their role, as it does the speech. Qt Multimedia
// has no word for this; its GStreamer backend makes the PulseAudio sink while the audio
// output is made, in the thread that makes it, and that sink takes stream properties.

struct _GstStructure;

namespace vellori {

class StreamNaming {
public:
    // `role` is a media role the sound server knows ("music", "alarm", ...).
    explicit StreamNaming(const char* role);
    ~StreamNaming();
    StreamNaming(const StreamNaming&) = delete;
    StreamNaming& operator=(const StreamNaming&) = delete;

    // Names `element` (a GstElement) if it is a sink that takes stream properties; a sink
    // that chooses its device later names the device's sink when it makes it.
    void name(void* element) const;

private:
    _GstStructure* properties_ = nullptr;
    void* thread_ = nullptr;
    unsigned signal_ = 0;
    unsigned long hook_ = 0;
};

} // namespace vellori
