// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tiny character file, a speech stand-in that needs no audio, and the picture a window
// paints, shared by the engine tests.

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "character/speech/SpeechChannel.h"

namespace vellori::testing {

// What `widget` paints, clear pixels included. A grab will not do for a window painted
// on screen: Qt counts such a window opaque and grabs it into a picture without alpha.
inline QImage paintedPicture(QWidget& widget)
{
    const qreal ratio = widget.devicePixelRatioF();
    QImage picture((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget.render(&picture);
    return picture;
}

// Speaks for `durationMs` of wall clock, like speech with no audio device.
class FakeSpeech : public SpeechChannel {
public:
    explicit FakeSpeech(QStringList* spoken, int durationMs = 30)
        : spoken_(spoken)
        , durationMs_(durationMs)
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { finish(); });
    }
    void setVoice(const VoiceSettings& voice) override { voice_ = voice; }
    void setVoiceOn(bool on) override { voiceOn_ = on; }
    const VoiceSettings& voice() const { return voice_; }
    bool voiceOn() const { return voiceOn_; }
    void speak(const QString& text, const QRect& figure) override
    {
        anchor_ = figure;
        spoken_->append(text);
        speaking_ = true;
        emit mouthChanged(Viseme::Open);
        timer_.start(durationMs_);
    }
    void setAnchor(const QRect& figure) override { anchor_ = figure; }
    // The figure's frame as the balloon last heard of it.
    QRect anchor() const { return anchor_; }
    void stop() override
    {
        if (speaking_)
            finish();
    }
    void hideBalloon() override {}
    void setOutOfSight(bool outOfSight) override { outOfSight_ = outOfSight; }
    bool outOfSight() const { return outOfSight_; }
    bool isSpeaking() const override { return speaking_; }

private:
    void finish()
    {
        timer_.stop();
        speaking_ = false;
        emit finished();
    }
    QStringList* spoken_;
    int durationMs_;
    bool speaking_ = false;
    VoiceSettings voice_;
    bool voiceOn_ = true;
    bool outOfSight_ = false;
    QRect anchor_;
    QTimer timer_;
};

inline SpeechFactory fakeSpeech(QStringList* spoken, int durationMs = 30)
{
    return [=] { return std::make_unique<FakeSpeech>(spoken, durationMs); };
}

// The voices an engine makes through factory(), for a test to listen to: every text they
// were given, and whether the one made last is speaking now. Outlives the engine.
class FakeVoices {
public:
    explicit FakeVoices(int durationMs = 30) : durationMs_(durationMs) {}
    SpeechFactory factory()
    {
        return [this] {
            auto made = std::make_unique<FakeSpeech>(&spoken, durationMs_);
            latest_ = made.get();
            return made;
        };
    }
    bool speaking() const { return latest_ && latest_->isSpeaking(); }

    QStringList spoken;

private:
    int durationMs_;
    QPointer<FakeSpeech> latest_;
};

inline QJsonObject quickAnimation(int durationMs, const QString& part = QStringLiteral("arm"), double rotate = 30)
{
    return QJsonObject{{"keys", QJsonArray{QJsonObject{{"at", durationMs / 2}, {"poses", QJsonObject{{part, QJsonObject{{"rotate", rotate}}}}}},
                                           QJsonObject{{"at", durationMs}}}}};
}

// A small valid character: a square body with an arm, two mouths, two eyes and a prop.
inline QJsonObject tinyCharacter(int animationMs = 60)
{
    const QString art = QStringLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 64 64' width='64' height='64'>"
        "<g id='body'><rect x='16' y='16' width='32' height='44' fill='#2040a0'/></g>"
        "<g id='arm'><rect x='48' y='20' width='12' height='6' fill='#2040a0'/></g>"
        "<g id='mouth-shut'><rect x='28' y='30' width='8' height='1' fill='#000'/></g>"
        "<g id='mouth-open'><rect x='28' y='29' width='8' height='4' fill='#600'/></g>"
        "<g id='eye-open'><circle cx='32' cy='24' r='2' fill='#fff'/></g>"
        "<g id='eye-shut'><rect x='30' y='24' width='4' height='1' fill='#000'/></g>"
        "<g id='prop'><rect x='0' y='0' width='8' height='8' fill='#ff0'/></g>"
        "</svg>");
    const auto partEntry = [](const char* id, const char* parent, double x, double y, int z, bool hidden = false) {
        QJsonObject entry{{"id", id}, {"parent", parent}, {"pivot", QJsonArray{x, y}}, {"z", z}};
        if (hidden)
            entry["hidden"] = true;
        return entry;
    };
    QJsonObject animations{
        {"Appear", quickAnimation(animationMs, "body", 0)}, {"Vanish", quickAnimation(animationMs, "body", 0)},
        {"Walk", quickAnimation(animationMs)}, {"Talk", quickAnimation(animationMs)},
        {"Wave", quickAnimation(animationMs)}, {"Hold", quickAnimation(animationMs)}, {"Release", quickAnimation(animationMs)}};
    QJsonObject walk = animations["Walk"].toObject();
    walk["loop"] = true;
    animations["Walk"] = walk;
    QJsonObject talk = animations["Talk"].toObject();
    talk["loop"] = true;
    animations["Talk"] = talk;
    // Hold ends with the arm still raised, so whoever follows starts from there.
    QJsonObject hold = quickAnimation(animationMs);
    hold["keys"] = QJsonArray{QJsonObject{{"at", animationMs}, {"poses", QJsonObject{{"arm", QJsonObject{{"rotate", 30}}}}}}};
    hold["continuedBy"] = "Release";
    animations["Hold"] = hold;
    return QJsonObject{
        {"format", "vellori-character"},
        {"version", 1},
        {"name", "Tiny"},
        {"size", QJsonArray{64, 64}},
        {"voice", QJsonObject{{"voice", "en"}, {"pitch", 40}, {"range", 50}, {"rate", 150}}},
        {"origin", QJsonArray{32, 60}},
        {"parts", QJsonArray{partEntry("body", "figure", 32, 60, 0), partEntry("arm", "body", 48, 23, 1),
                             partEntry("mouth-shut", "body", 32, 30, 2), partEntry("mouth-open", "body", 32, 30, 2),
                             partEntry("eye-open", "body", 32, 24, 2), partEntry("eye-shut", "body", 32, 24, 2),
                             partEntry("prop", "figure", 4, 4, 3, true)}},
        {"mouths", QJsonObject{{"Rest", "mouth-shut"}, {"Closed", "mouth-shut"}, {"Open", "mouth-open"},
                               {"Wide", "mouth-open"}, {"Round", "mouth-open"}, {"Teeth", "mouth-shut"}}},
        {"eyes", QJsonObject{{"open", "eye-open"}, {"closed", "eye-shut"}}},
        {"roles", QJsonObject{{"appear", "Appear"}, {"disappear", "Vanish"}, {"moveLeft", "Walk"}, {"moveRight", "Walk"},
                              {"moveUp", "Walk"}, {"moveDown", "Walk"}, {"speaking", "Talk"}, {"idle", QJsonArray{"Wave"}}}},
        {"animations", animations},
        {"art", art},
    };
}

// Tiny grown to `side` pixels with `slabs` more parts, each a slab that covers all the
// figure could ever reach: a few kilobytes of file that would render to gigabytes.
inline QJsonObject slabCharacter(int side, int slabs)
{
    QJsonObject character = tinyCharacter();
    QString art = character["art"].toString();
    art.replace(QStringLiteral("viewBox='0 0 64 64' width='64' height='64'"),
                QStringLiteral("viewBox='0 0 %1 %1' width='%1' height='%1'").arg(side));
    QString slabArt;
    QJsonArray parts = character["parts"].toArray();
    for (int index = 0; index < slabs; ++index) {
        const QString id = QStringLiteral("slab-%1").arg(index);
        slabArt += QStringLiteral("<g id='%1'><rect x='-%2' y='-%2' width='%3' height='%3' fill='#%4'/></g>")
                       .arg(id).arg(side).arg(side * 3).arg(0x102030 + index * 0x050301, 6, 16, QLatin1Char('0'));
        parts.append(QJsonObject{{"id", id}, {"pivot", QJsonArray{side / 2, side / 2}}, {"z", -1}});
    }
    art.replace(QStringLiteral("</svg>"), slabArt + QStringLiteral("</svg>"));
    character["art"] = art;
    character["parts"] = parts;
    character["size"] = QJsonArray{side, side};
    return character;
}

// Writes `character` as `name` into a temporary folder that lives as long as this object.
class CharacterFolder {
public:
    QString write(const QString& name, const QJsonObject& character)
    {
        return write(name, QJsonDocument(character).toJson());
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder_.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    QString path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
};

} // namespace vellori::testing
