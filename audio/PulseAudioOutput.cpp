// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/PulseAudioOutput.h"

#include <pulse/pulseaudio.h>

#include "audio/SampleFormat.h"

namespace vellori {

PulseAudioOutput::Lock::Lock(pa_threaded_mainloop* loop)
    : loop(loop)
{
    pa_threaded_mainloop_lock(loop);
}

PulseAudioOutput::Lock::~Lock()
{
    pa_threaded_mainloop_unlock(loop);
}

namespace {

constexpr pa_sample_spec speechSpec{PA_SAMPLE_S16LE, outputSampleRate, 1};

// The sink runs just a few milliseconds ahead of the speaker (minreq with early requests),
// so the first sound comes at once and a speech cut short goes quiet at once; the server
// queues up to the target length of speech ahead of that, which carries the voice through
// the moments a busy machine keeps this process from feeding it. Playback starts as soon
// as the pre-buffer is there.
constexpr pa_usec_t targetBufferUs = 400'000;
constexpr pa_usec_t prebufferUs = 15'000;
constexpr pa_usec_t requestUs = 20'000;
// How often the server is asked where it stands while a speech plays.
constexpr pa_usec_t timingIntervalUs = 5'000;
// A stream that keeps running keeps the sound card awake; this long after the last
// speech it is paused, so the device may sleep, and resumed at the next.
constexpr pa_usec_t idlePauseUs = 15'000'000;

uint32_t bytesOf(pa_usec_t microseconds)
{
    return uint32_t(pa_usec_to_bytes(microseconds, &speechSpec));
}

void forget(pa_operation* operation)
{
    if (operation)
        pa_operation_unref(operation);
}

} // namespace

PulseAudioOutput::PulseAudioOutput(StreamLabel label)
    : label_(label)
{
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return;
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        return;
    }
    Lock lock(loop_);
    connect();
}

PulseAudioOutput::~PulseAudioOutput()
{
    if (!loop_)
        return;
    {
        Lock lock(loop_);
        disconnect();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseAudioOutput::connect()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Vellori");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "vellori");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "vellori");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Vellori", properties);
    pa_proplist_free(properties);
    if (!context_) {
        link_ = Link::Lost;
        return;
    }
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { static_cast<PulseAudioOutput*>(self)->onContextState(); }, this);
    link_ = Link::Connecting;
    // Never start a server of our own: without one, speech runs on the wall clock.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        link_ = Link::Lost;
}

void PulseAudioOutput::disconnect()
{
    const pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    for (pa_time_event** event : {&ticker_, &idleTimer_}) {
        if (*event)
            api->time_free(*event);
        *event = nullptr;
    }
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_started_callback(stream_, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    link_ = Link::Absent;
    timingRequested_ = false;
    timing_.reset();
    startIndex_.reset();
}

void PulseAudioOutput::onContextState()
{
    switch (pa_context_get_state(context_)) {
    case PA_CONTEXT_READY:
        openStream();
        return;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        link_ = Link::Lost;
        return;
    case PA_CONTEXT_UNCONNECTED:
    case PA_CONTEXT_CONNECTING:
    case PA_CONTEXT_AUTHORIZING:
    case PA_CONTEXT_SETTING_NAME:
        return;
    }
}

void PulseAudioOutput::openStream()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, label_.role);
    stream_ = pa_stream_new_with_proplist(context_, label_.name, &speechSpec, nullptr, properties);
    pa_proplist_free(properties);
    if (!stream_) {
        link_ = Link::Lost;
        return;
    }
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { static_cast<PulseAudioOutput*>(self)->onStreamState(); }, this);
    pa_stream_set_write_callback(
        stream_, [](pa_stream*, size_t, void* self) { static_cast<PulseAudioOutput*>(self)->feed(); }, this);
    // The moments the stream starts or runs dry are when the position changes course.
    pa_stream_set_started_callback(
        stream_, [](pa_stream*, void* self) { static_cast<PulseAudioOutput*>(self)->requestTiming(); }, this);
    pa_stream_set_underflow_callback(
        stream_, [](pa_stream*, void* self) { static_cast<PulseAudioOutput*>(self)->requestTiming(); }, this);

    pa_buffer_attr buffer;
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = bytesOf(targetBufferUs);
    buffer.prebuf = bytesOf(prebufferUs);
    buffer.minreq = bytesOf(requestUs);
    buffer.fragsize = uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_EARLY_REQUESTS | PA_STREAM_START_CORKED);
    corked_ = !playing_;
    if (pa_stream_connect_playback(stream_, nullptr, &buffer,
                                   playing_ ? PA_STREAM_EARLY_REQUESTS : flags, nullptr, nullptr) < 0)
        link_ = Link::Lost;
}

void PulseAudioOutput::onStreamState()
{
    switch (pa_stream_get_state(stream_)) {
    case PA_STREAM_READY:
        link_ = Link::Ready;
        if (playing_) {
            resume();
            requestTiming();
            feed();
        }
        return;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        link_ = Link::Lost;
        return;
    case PA_STREAM_UNCONNECTED:
    case PA_STREAM_CREATING:
        return;
    }
}

void PulseAudioOutput::begin()
{
    if (!loop_)
        return;
    Lock lock(loop_);
    switch (link_) {
    case Link::Absent:
    case Link::Lost:
        // The server went away or was never there: try again, it may be back.
        disconnect();
        connect();
        break;
    case Link::Connecting:
    case Link::Ready:
        break;
    }
    pending_.clear();
    pendingOffset_ = 0;
    written_ = 0;
    startIndex_.reset();
    timing_.reset();
    playing_ = true;
    ended_ = false;
    triggered_ = false;
    if (link_ != Link::Ready)
        return;
    // What is left of the last speech goes; the write index then stands where the read
    // index stood, which the next timing report tells.
    forget(pa_stream_flush(stream_, nullptr, nullptr));
    resume();
    requestTiming();
}

void PulseAudioOutput::resume()
{
    if (idleTimer_) {
        pa_threaded_mainloop_get_api(loop_)->time_free(idleTimer_);
        idleTimer_ = nullptr;
    }
    if (corked_) {
        forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
        corked_ = false;
    }
    if (!ticker_)
        ticker_ = pa_context_rttime_new(
            context_, pa_rtclock_now() + timingIntervalUs,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
                static_cast<PulseAudioOutput*>(self)->onTick();
            },
            this);
}

void PulseAudioOutput::write(const QByteArray& pcm)
{
    if (!loop_ || pcm.isEmpty())
        return;
    Lock lock(loop_);
    // Audio after a discard belongs to a sound that was stopped; with the server gone it
    // could never play, and would only pile up until the next sound begins.
    if (!playing_ || link_ == Link::Lost)
        return;
    pending_.push_back(pcm);
    feed();
}

void PulseAudioOutput::feed()
{
    if (link_ != Link::Ready || !playing_)
        return;
    size_t room = pa_stream_writable_size(stream_);
    if (room == size_t(-1))
        return;
    while (room >= 2 && !pending_.empty()) {
        const QByteArray& front = pending_.front();
        const size_t length = std::min(room, size_t(front.size() - pendingOffset_)) & ~size_t(1);
        if (pa_stream_write(stream_, front.constData() + pendingOffset_, length, nullptr, 0,
                            PA_SEEK_RELATIVE) < 0)
            return;
        written_ += qint64(length);
        room -= length;
        pendingOffset_ += qsizetype(length);
        if (pendingOffset_ >= front.size()) {
            pending_.pop_front();
            pendingOffset_ = 0;
        }
    }
    // A speech shorter than the pre-buffer would otherwise wait for more that never comes.
    if (ended_ && pending_.empty() && !triggered_) {
        forget(pa_stream_trigger(stream_, nullptr, nullptr));
        triggered_ = true;
    }
}

void PulseAudioOutput::end()
{
    if (!loop_)
        return;
    Lock lock(loop_);
    ended_ = true;
    feed();
}

void PulseAudioOutput::discard()
{
    if (!loop_)
        return;
    Lock lock(loop_);
    pending_.clear();
    pendingOffset_ = 0;
    playing_ = false;
    if (link_ == Link::Ready)
        forget(pa_stream_flush(stream_, nullptr, nullptr));
    stopTicking();
}

void PulseAudioOutput::requestTiming()
{
    if (link_ != Link::Ready || timingRequested_)
        return;
    pa_operation* request = pa_stream_update_timing_info(
        stream_, [](pa_stream*, int success, void* self) { static_cast<PulseAudioOutput*>(self)->onTiming(success); },
        this);
    timingRequested_ = request != nullptr;
    forget(request);
}

void PulseAudioOutput::onTiming(bool success)
{
    timingRequested_ = false;
    const pa_timing_info* info = success ? pa_stream_get_timing_info(stream_) : nullptr;
    if (!info || info->read_index_corrupt || info->write_index_corrupt)
        return;
    // Every byte of this speech written so far sits just below the write index.
    if (playing_ && !startIndex_)
        startIndex_ = info->write_index - written_;
    timing_ = StreamTiming{info->read_index, qint64(info->sink_usec), info->since_underrun,
                           info->playing != 0};
    timingAt_ = pa_rtclock_now() - std::min<pa_usec_t>(info->transport_usec, 50'000);
}

void PulseAudioOutput::onTick()
{
    if (link_ != Link::Ready || !playing_ || soundHeardToItsEnd())
        return stopTicking();
    requestTiming();
    pa_context_rttime_restart(context_, ticker_, pa_rtclock_now() + timingIntervalUs);
}

bool PulseAudioOutput::soundHeardToItsEnd() const
{
    if (!ended_ || !pending_.empty() || !timing_ || !startIndex_)
        return false;
    const SpeechSpan span{*startIndex_, written_};
    const qint64 age = qint64(pa_rtclock_now() - timingAt_);
    return vellori::playedMicroseconds(*timing_, span, age, outputSampleRate)
        >= written_ / 2 * 1'000'000 / outputSampleRate;
}

void PulseAudioOutput::stopTicking()
{
    const pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    if (ticker_) {
        api->time_free(ticker_);
        ticker_ = nullptr;
    }
    if (link_ != Link::Ready || idleTimer_)
        return;
    idleTimer_ = pa_context_rttime_new(
        context_, pa_rtclock_now() + idlePauseUs,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            static_cast<PulseAudioOutput*>(self)->onIdle();
        },
        this);
}

void PulseAudioOutput::onIdle()
{
    pa_threaded_mainloop_get_api(loop_)->time_free(idleTimer_);
    idleTimer_ = nullptr;
    if (link_ != Link::Ready || corked_)
        return;
    forget(pa_stream_cork(stream_, 1, nullptr, nullptr));
    corked_ = true;
}

std::optional<qint64> PulseAudioOutput::playedMicroseconds() const
{
    if (!loop_)
        return std::nullopt;
    Lock lock(loop_);
    switch (link_) {
    case Link::Absent:
    case Link::Lost:
        return std::nullopt;
    case Link::Connecting:
        return 0;
    case Link::Ready:
        break;
    }
    if (!timing_ || !startIndex_)
        return 0;
    const qint64 age = qint64(pa_rtclock_now() - timingAt_);
    return vellori::playedMicroseconds(*timing_, SpeechSpan{*startIndex_, written_}, age,
                                       outputSampleRate);
}

} // namespace vellori
