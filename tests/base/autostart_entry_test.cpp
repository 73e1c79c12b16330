// SPDX-License-Identifier: GPL-3.0-or-later
// "Start with the desktop": the XDG autostart entry written and removed in the user's
// configuration folder, valid for the desktop's own checker, starting the program as
// a plain start does.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "base/AutostartEntry.h"

using namespace vellori;

namespace {

// Points $XDG_CONFIG_HOME at a folder of the test's own for as long as it lives.
class ConfigFolder {
public:
    ConfigFolder() : saved_(qgetenv("XDG_CONFIG_HOME")) { qputenv("XDG_CONFIG_HOME", folder_.path().toUtf8()); }
    ~ConfigFolder() { saved_.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", saved_); }
    QString path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    QByteArray saved_;
};

// What desktop-file-validate says of `file`; empty when it finds nothing wrong.
QString validatorComplaints(const QString& file)
{
    QProcess validator;
    validator.start(QStringLiteral("desktop-file-validate"), {file});
    if (!validator.waitForFinished(30000))
        return QStringLiteral("desktop-file-validate did not run");
    const QString said = QString::fromUtf8(validator.readAllStandardOutput() + validator.readAllStandardError());
    return validator.exitCode() == 0 && !said.contains(QLatin1String("error")) ? QString() : said + QStringLiteral(" (exit %1)").arg(validator.exitCode());
}

QString execLine(const QString& file)
{
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    return {};
}

} // namespace

TEST(AutostartEntry, IsWrittenInTheUsersAutostartFolderValidAndRemovedAgain)
{
    ConfigFolder config;
    const AutostartEntry entry(QStringLiteral("/usr/bin/vellori"));
    EXPECT_EQ(AutostartEntry::filePath(), config.path() + QStringLiteral("/autostart/vellori.desktop"));
    EXPECT_FALSE(AutostartEntry::isOn());

    EXPECT_EQ(entry.setOn(true), QString());
    EXPECT_TRUE(AutostartEntry::isOn());
    EXPECT_EQ(validatorComplaints(AutostartEntry::filePath()), QString());
    // Started that way, it starts as a plain start does: the program, no arguments.
    EXPECT_EQ(execLine(AutostartEntry::filePath()), QStringLiteral("/usr/bin/vellori"));

    EXPECT_EQ(entry.setOn(false), QString());
    EXPECT_FALSE(QFile::exists(AutostartEntry::filePath()));
    EXPECT_FALSE(AutostartEntry::isOn());
    EXPECT_EQ(entry.setOn(false), QString());  // removing what is not there is no fault
}

TEST(AutostartEntry, QuotesAProgramPathAsTheDesktopEntryRulesAsk)
{
    const struct {
        QString program;
        QString exec;
    } cases[] = {
        {"/opt/vellori/bin/vellori", "/opt/vellori/bin/vellori"},
        {"/home/ann/My Apps/vellori", "\"/home/ann/My Apps/vellori\""},
        {"/home/ann/100%/vellori", "/home/ann/100%%/vellori"},
        {"/home/ann/$HOME/vellori", "\"/home/ann/\\\\$HOME/vellori\""},
        {"/home/ann/a\\b/vellori", "\"/home/ann/a\\\\\\\\b/vellori\""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(desktopExecArgument(entry.program), entry.exec) << qPrintable(entry.program);

    ConfigFolder config;
    ASSERT_EQ(AutostartEntry(QStringLiteral("/home/ann/My Apps/$vellori")).setOn(true), QString());
    EXPECT_EQ(validatorComplaints(AutostartEntry::filePath()), QString());
}

TEST(AutostartEntry, AnEntryTheDesktopSwitchedOffIsOff)
{
    ConfigFolder config;
    QDir().mkpath(config.path() + QStringLiteral("/autostart"));
    QFile file(AutostartEntry::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Vellori\nExec=vellori\nHidden=true\n");
    file.close();
    EXPECT_FALSE(AutostartEntry::isOn());
}

TEST(AutostartEntry, SaysSoWhenTheFolderCannotBeWritten)
{
    ConfigFolder config;
    // A file where the autostart folder should be.
    QFile blocker(config.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(AutostartEntry(QStringLiteral("/usr/bin/vellori")).setOn(true).isEmpty());
    EXPECT_FALSE(AutostartEntry::isOn());
}
