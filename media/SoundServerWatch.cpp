// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/SoundServerWatch.h"

#include <pulse/pulseaudio.h>

namespace vellori {

namespace {

// A question (the server's name and version) goes out this often while connected.
constexpr pa_usec_t askEveryUs = 200'000;
// Answers only while the last reply is this recent and no question waits longer than this.
constexpr pa_usec_t freshUs = 700'000;
constexpr pa_usec_t overdueUs = 400'000;
// A question or a connection unanswered this long: the server is silent (shown to the user).
constexpr pa_usec_t silentUs = 1'500'000;
// After a failed connection, the next one.
constexpr pa_usec_t retryUs = 1'000'000;

struct LoopLock {
    explicit LoopLock(pa_threaded_mainloop* loop) : loop(loop) { pa_threaded_mainloop_lock(loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop); }
    pa_threaded_mainloop* loop;
};

timeval wallClockIn(pa_usec_t microseconds)
{
    timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, microseconds);
    return when;
}

} // namespace

SoundServerWatch::SoundServerWatch(QObject* parent) : QObject(parent)
{
    loop_ = pa_threaded_mainloop_new();
    if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) {
        if (loop_)
            pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        answer_ = Answer::Absent;  // nothing can be asked, so nothing is waited for
        return;
    }
    LoopLock lock(loop_);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    const timeval first = wallClockIn(askEveryUs);
    ticker_ = api->time_new(
        api, &first, [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            static_cast<SoundServerWatch*>(self)->onTick();
        },
        this);
    connect();
}

SoundServerWatch::~SoundServerWatch()
{
    if (!loop_)
        return;
    {
        LoopLock lock(loop_);
        pa_threaded_mainloop_get_api(loop_)->time_free(ticker_);
        drop();
    }
    // libpulse's thread never waits on the server, so this returns at once.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

bool SoundServerWatch::answersNow() const
{
    switch (answer_.load()) {
    case Answer::Absent:
        return true;
    case Answer::Unknown:
    case Answer::Silent:
        return false;
    case Answer::Answers:
        break;
    }
    const pa_usec_t now = pa_rtclock_now();
    const std::uint64_t askedAt = askedAt_.load();
    return now - lastReply_.load() < freshUs && (askedAt == 0 || now - askedAt < overdueUs);
}

void SoundServerWatch::connect()
{
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Vellori");
    if (!context_) {
        failed(PA_ERR_INTERNAL);
        return;
    }
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { static_cast<SoundServerWatch*>(self)->onContextState(); }, this);
    connectingSince_ = pa_rtclock_now();
    // Never start a server: one that is not there is what this reports.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        failed(pa_context_errno(context_));
}

void SoundServerWatch::drop()
{
    if (!context_)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    askedAt_ = 0;
}

void SoundServerWatch::onContextState()
{
    switch (pa_context_get_state(context_)) {
    case PA_CONTEXT_READY:
        replied();
        return;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        failed(pa_context_errno(context_));
        return;
    case PA_CONTEXT_UNCONNECTED:
    case PA_CONTEXT_CONNECTING:
    case PA_CONTEXT_AUTHORIZING:
    case PA_CONTEXT_SETTING_NAME:
        return;
    }
}

void SoundServerWatch::onTick()
{
    const pa_usec_t now = pa_rtclock_now();
    if (!context_) {
        if (now >= retryAt_)
            connect();
    } else if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        if (now - connectingSince_ > silentUs)
            tell(Answer::Silent);
    } else if (const std::uint64_t askedAt = askedAt_.load(); askedAt != 0) {
        if (now - askedAt > silentUs)
            tell(Answer::Silent);
    } else {
        ask();
    }
    const timeval next = wallClockIn(askEveryUs);
    pa_threaded_mainloop_get_api(loop_)->time_restart(ticker_, &next);
}

void SoundServerWatch::ask()
{
    pa_operation* question = pa_context_get_server_info(
        context_, [](pa_context*, const pa_server_info*, void* self) { static_cast<SoundServerWatch*>(self)->replied(); },
        this);
    if (!question)
        return;
    pa_operation_unref(question);
    askedAt_ = pa_rtclock_now();
}

void SoundServerWatch::replied()
{
    lastReply_ = pa_rtclock_now();
    askedAt_ = 0;
    tell(Answer::Answers);
}

void SoundServerWatch::failed(int error)
{
    drop();
    retryAt_ = pa_rtclock_now() + retryUs;
    // libpulse gives up on a server that accepted the connection but never answered: it
    // is still there, hung. Any other failure (refused, no address, reset) means none listens.
    tell(error == PA_ERR_TIMEOUT ? Answer::Silent : Answer::Absent);
}

void SoundServerWatch::tell(Answer answer)
{
    if (answer_.exchange(answer) == answer)
        return;
    QMetaObject::invokeMethod(this, [this, answer] { emit answerChanged(answer); }, Qt::QueuedConnection);
}

} // namespace vellori
