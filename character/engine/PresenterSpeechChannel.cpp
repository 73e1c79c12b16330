// Adapts SpeechPresenter to the figure's SpeechChannel.
#include "character/engine/SpeechChannel.h"
#include "character/speech/SpeechPresenter.h"

namespace vellori {

namespace {

class PresenterSpeechChannel final : public SpeechChannel {
public:
    PresenterSpeechChannel()
    {
        // What the presenter reports is passed on under the channel's own names, so a listener
        // needs to know only SpeechChannel.
        connect(&presenter_, &SpeechPresenter::mouthChanged, this, &SpeechChannel::mouthChanged);
        connect(&presenter_, &SpeechPresenter::finished, this, &SpeechChannel::finished);
    }

    void setVoice(const VoiceSettings& voice) override { presenter_.setVoice(voice); }
    void speak(const QString& text, const QRect& figure) override { presenter_.speak(text, figure); }
    void setAnchor(const QRect& figure) override { presenter_.setAnchor(figure); }
    void stop() override { presenter_.stop(); }
    void hideBalloon() override { presenter_.hideBalloon(); }
    bool isSpeaking() const override { return presenter_.isSpeaking(); }

private:
    // Held by value, so it lives exactly as long as the channel, and Qt drops the connections when
    // it goes.
    SpeechPresenter presenter_;
};

} // namespace

// Each call of the returned factory makes a new channel with a presenter of its own, owned by the
// caller.
SpeechFactory presenterSpeechFactory()
{
    return [] { return std::make_unique<PresenterSpeechChannel>(); };
}

} // namespace vellori
