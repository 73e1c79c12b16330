// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MediaModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QPointer>

#include "base/DataFolders.h"

namespace vellori {
namespace {

// The module's one entry point: its players, or null when it was built for another version.
using EntryPoint = MediaPlayerFactory* (*)(const char* programVersion);
constexpr const char* entryPointName = "vellori_media_players";

// Stands in for the real player when the module is missing or broken: the media window
// shows why, and Merlin says the file cannot be played, as for any file that does not play.
class UnavailableMediaPlayer final : public MediaPlayer {
public:
    UnavailableMediaPlayer(QWidget* parent, QString problem) : parent_(parent), problem_(std::move(problem)) {}

    void setFileName(const QString& fileName) override { fileName_ = fileName; }
    QString fileName() const override { return fileName_; }
    void play() override { emit failed(problem_); }
    qint64 reachedMilliseconds() const override { return 0; }
    void setEnabled(bool enabled) override
    {
        if (view_)
            view_->setEnabled(enabled);
    }
    // Owned by the parent window, like a real player's view.
    QWidget* view() override
    {
        if (!view_) {
            auto* notice = new QLabel(QCoreApplication::translate("MediaModule", "The media player cannot start.\n%1")
                                          .arg(problem_),
                                      parent_);
            notice->setWordWrap(true);
            notice->setAlignment(Qt::AlignCenter);
            notice->setMargin(8);
            view_ = notice;
        }
        return view_;
    }

private:
    QPointer<QWidget> parent_;
    QPointer<QWidget> view_;
    QString problem_;
    QString fileName_;
};

} // namespace

QString MediaModule::defaultPath()
{
    const DataFolders folders = DataFolders::current();
    if (folders.runsFromBuildFolder())
        return QStringLiteral(VELLORI_MEDIA_MODULE_BUILT);
    return QDir::cleanPath(folders.programFolder + QStringLiteral("/" VELLORI_MEDIA_MODULE_INSTALLED));
}

MediaModule::MediaModule(QString path) : path_(std::move(path)) {}

std::unique_ptr<MediaPlayer> MediaModule::create(QWidget* parent, SoundKind kind)
{
    if (!tried_)
        load();
    if (!players_)
        return std::make_unique<UnavailableMediaPlayer>(parent, problem_);
    return players_->create(parent, kind);
}

void MediaModule::load()
{
    tried_ = true;
    // Every symbol bound now: a module that does not fit fails here, not in the middle of a call.
    QLibrary library(path_);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        problem_ = QCoreApplication::translate("MediaModule", "Its module %1 could not be loaded: %2")
                       .arg(path_, library.errorString());
        return;
    }
    const auto entry = reinterpret_cast<EntryPoint>(library.resolve(entryPointName));
    players_ = entry ? entry(VELLORI_VERSION) : nullptr;
    // Left loaded either way: what the module's libraries set up as they loaded stays theirs.
    if (!players_)
        problem_ = QCoreApplication::translate("MediaModule", "Its module %1 belongs to another version of Vellori.")
                       .arg(path_);
}

} // namespace vellori
