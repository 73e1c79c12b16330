// SPDX-License-Identifier: GPL-3.0-or-later
// A video file through the real Qt media player: its pictures reach the view, each time it
// is played.

#include <gst/gst.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>
#include <QVideoWidget>
#include <gtest/gtest.h>

#include "media/MediaPlayerView.h"
#include "media/QtMediaPlayer.h"

namespace vellori {
namespace {

constexpr int clipFrames = 30;  // two seconds at 15 frames a second

// A short Theora clip in an Ogg file at `path`, made by GStreamer's own test source; an
// empty answer means it worked.
QString makeClip(const QString& path)
{
    gst_init(nullptr, nullptr);
    const QByteArray description = "videotestsrc num-buffers=" + QByteArray::number(clipFrames)
        + " ! video/x-raw,width=64,height=48,framerate=15/1 ! theoraenc ! oggmux ! filesink location=\"" + path.toUtf8() + "\"";
    GError* failure = nullptr;
    GstElement* pipeline = gst_parse_launch(description.constData(), &failure);
    if (!pipeline) {
        const QString reason = failure ? QString::fromUtf8(failure->message) : QStringLiteral("no pipeline");
        g_clear_error(&failure);
        return "cannot make a video (scripts/install-deps.sh installs the encoders): " + reason;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool made = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return made ? QString() : QStringLiteral("the video encoder did not finish");
}

TEST(Video, ItsPicturesReachTheViewEachTimeItPlays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString clip = folder.filePath("clip.ogv");
    const QString error = makeClip(clip);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    QWidget window;
    QtMediaPlayer player(&window);
    auto& view = *qobject_cast<MediaPlayerView*>(player.view());
    QSignalSpy failures(&player, &MediaPlayer::failed);
    QSignalSpy ends(&player, &MediaPlayer::endOfStream);
    QSignalSpy pictures(view.videoOutput().videoSink(), &QVideoSink::videoFrameChanged);
    player.setFileName(clip);
    for (const char* pass : {"first play", "play again"}) {
        ends.clear();
        pictures.clear();
        player.play();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.isEmpty(); }, 15000)) << pass << ": the clip never ended";
        // A busy machine may drop pictures that come late; none at all is the fault.
        EXPECT_GE(pictures.count(), clipFrames / 3) << pass;
    }
    EXPECT_EQ(failures.count(), 0) << (failures.isEmpty() ? "" : failures.first().first().toString().toStdString());
}

} // namespace
} // namespace vellori
