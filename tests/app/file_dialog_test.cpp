// SPDX-License-Identifier: GPL-3.0-or-later
// The file-open dialog: paired filters become Qt's name filters, and the real dialog
// returns the chosen file or nothing when cancelled.

#include "app/FileDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace vellori {
namespace {

// Checks how a filter text of labels and patterns becomes Qt's name filters, and what the real
// dialog gives back. The conversion is tested with plain values. The dialog blocks its caller
// while it is open, so a timer set beforehand acts on it from inside and the result is compared
// once it has closed.
const QString mediaFilter = QStringLiteral(
    "All Files(*.*)|*.*|Wave File(*.wav)|*.wav|MIDI File(*.mid)|*.mid|MP3 File(*.mp3)|*.mp3|"
    "CD Audio Files(*.cda)|*.cda");

TEST(OpenFilters, MediaFilterBecomesFivePairsOpeningOnMp3)
{
    // The index counts pairs from 1, so 4 means the MP3 pair. The label's own pattern is not
    // repeated, and *.* becomes * so that names without a dot match too.
    const OpenFilters filters = openFilters(mediaFilter, 4);
    EXPECT_EQ(filters.nameFilters, (QStringList{"All Files (*)", "Wave File (*.wav)", "MIDI File (*.mid)",
                                                "MP3 File (*.mp3)", "CD Audio Files (*.cda)"}));
    EXPECT_EQ(filters.selected, "MP3 File (*.mp3)");
}

struct FilterCase {
    const char* name;
    QString filter;
    int index;
    QStringList nameFilters;
    QString selected;
};

void PrintTo(const FilterCase& filterCase, std::ostream* out) { *out << filterCase.name; }

class OpenFilterCases : public ::testing::TestWithParam<FilterCase> {};

TEST_P(OpenFilterCases, Convert)
{
    const FilterCase& filterCase = GetParam();
    const OpenFilters filters = openFilters(filterCase.filter, filterCase.index);
    EXPECT_EQ(filters.nameFilters, filterCase.nameFilters);
    EXPECT_EQ(filters.selected, filterCase.selected);
}

// An index outside the pairs falls back to the first: with two pairs both 0 and 3 give A. In
// A|*.a|B the last label has no pattern and is dropped, so index 2 finds no pair and gives A as
// well.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFilterCases,
    ::testing::Values(
        FilterCase{"first_pair", "Wave File(*.wav)|*.wav|Any|*.*", 1, {"Wave File (*.wav)", "Any (*)"}, "Wave File (*.wav)"},
        FilterCase{"index_zero_picks_first", "A|*.a|B|*.b", 0, {"A (*.a)", "B (*.b)"}, "A (*.a)"},
        FilterCase{"index_past_end_picks_first", "A|*.a|B|*.b", 3, {"A (*.a)", "B (*.b)"}, "A (*.a)"},
        FilterCase{"several_patterns", "Sounds (*.wav;*.mp3)|*.wav; *.mp3", 1, {"Sounds (*.wav *.mp3)"},
                   "Sounds (*.wav *.mp3)"},
        FilterCase{"label_without_pattern", "Songs|*.mp3", 1, {"Songs (*.mp3)"}, "Songs (*.mp3)"},
        FilterCase{"empty_label_and_pattern", "|", 1, {"* (*)"}, "* (*)"},
        FilterCase{"label_left_without_pattern", "A|*.a|B", 2, {"A (*.a)"}, "A (*.a)"},
        FilterCase{"empty_filter", "", 1, {}, ""}));

// Runs `act` on the file dialog once it is up, from inside its modal loop.
void whenDialogOpens(std::function<void(QFileDialog&)> act)
{
    // On the heap because it must outlive this function: the dialog opens only after the return.
    // It deletes itself once it has found the dialog.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        // Another kind of modal window, or none yet, gives null here, and the timer tries again.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            act(*dialog);
        }
    });
    poll->start(20);
}

TEST(QtFileDialog, ReturnsTheChosenFileOrNothingWhenCancelled)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // Blanks, shell signs and a letter outside ASCII must come back unchanged.
    const QString song = directory.filePath(QString::fromUtf8("My Song $(x) ü.mp3"));
    QFile file(song);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QtFileDialog dialogs;
    QStringList shownFilters;
    QString shownFirst;
    // Must be set up before showOpen, which returns only when the dialog is closed. What it
    // captures by reference is still alive then.
    whenDialogOpens([&](QFileDialog& dialog) {
        // Noted while the dialog is open and compared after it has closed.
        shownFilters = dialog.nameFilters();
        shownFirst = dialog.selectedNameFilter();
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        // selectFile leaves the name field alone while it has the focus.
        if (QWidget* focused = dialog.focusWidget())
            focused->clearFocus();
        dialog.selectFile(song);
        static_cast<QDialog&>(dialog).accept();  // QFileDialog hides it
    });
    EXPECT_EQ(dialogs.showOpen(mediaFilter, 4, nullptr), std::optional<QString>(song));
    EXPECT_EQ(shownFilters, openFilters(mediaFilter, 4).nameFilters);
    EXPECT_EQ(shownFirst, "MP3 File (*.mp3)");

    // The second round uses the same QtFileDialog, which has to remember the folder from the
    // first. The folder is read before the dialog is rejected.
    QString startedIn;
    whenDialogOpens([&](QFileDialog& dialog) {
        startedIn = dialog.directory().absolutePath();
        dialog.reject();
    });
    // Cancelling gives no value at all, which differs from an empty path.
    EXPECT_EQ(dialogs.showOpen(mediaFilter, 4, nullptr), std::nullopt);
    EXPECT_EQ(startedIn, QDir(directory.path()).absolutePath());  // where the last file was found
}

} // namespace
} // namespace vellori
