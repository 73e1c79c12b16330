// SPDX-License-Identifier: GPL-3.0-or-later
// The program's message boxes under a real window manager: the title bar shows the whole
// title, and a box that opens while another is up leaves the first one in view.

#include <optional>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "X11Desktop.h"
#include "app/Design.h"
#include "app/MessageBoxes.h"

namespace vellori::testing {
namespace {

QMessageBox* openBox(const QString& title)
{
    QMessageBox* found = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->windowTitle() == title)
                found = box;
        return found != nullptr;
    }, 10000);
    return found;
}

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The spans of columns that hold something drawn on the bar (its icon, the title, the
// buttons), apart from one another by at least `gap` clear columns. The bar's shading runs
// top to bottom, so each row's commonest colour is its background.
std::vector<std::pair<int, int>> drawnSpans(const QImage& bar, int gap)
{
    std::vector<QRgb> background(bar.height());
    for (int y = 0; y < bar.height(); ++y) {
        std::map<QRgb, int> counts;
        for (int x = 0; x < bar.width(); ++x)
            ++counts[bar.pixel(x, y)];
        background[y] = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    }
    std::vector<std::pair<int, int>> spans;
    // The frame's own border columns are no content.
    for (int x = 2; x < bar.width() - 2; ++x) {
        bool drawn = false;
        for (int y = 2; y < bar.height() - 2 && !drawn; ++y)
            drawn = distance(bar.pixel(x, y), background[y]) > 60;
        if (!drawn)
            continue;
        if (!spans.empty() && x - spans.back().second <= gap)
            spans.back().second = x;
        else
            spans.emplace_back(x, x);
    }
    return spans;
}

std::string describe(const std::vector<std::pair<int, int>>& spans)
{
    std::string text;
    for (const auto& [from, to] : spans)
        text += std::to_string(from) + "-" + std::to_string(to) + " ";
    return text;
}

class BoxesUnderWindowManager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        desktop_ = X11Desktop::open();
        installFontSubstitutes();
        applyDefaultFont();
    }
    static void TearDownTestSuite() { desktop_.reset(); }

    void SetUp() override
    {
        if (!desktop_)
            GTEST_SKIP() << "needs an X11 display (QT_QPA_PLATFORM=xcb) with openbox installed";
    }

    X11Desktop& desktop() { return *desktop_; }

    // Shows a box and runs `whileOpen` once the window manager has framed it.
    void showBox(QtMessageBoxes& boxes, const QString& text, const QString& title, std::function<void(QMessageBox&)> whileOpen)
    {
        QTimer::singleShot(0, [&, title, whileOpen] {
            QMessageBox* box = openBox(title);
            if (!box) {
                ADD_FAILURE() << "the box " << title.toStdString() << " did not open";
                return;
            }
            EXPECT_TRUE(desktop().waitUntilManaged(*box)) << title.toStdString();
            // Read from the window manager itself: Qt can keep frame sizes it read before the
            // frame was drawn.
            EXPECT_TRUE(QTest::qWaitFor([&] { return titleBarHeight(*box) > 0; }, 10000))
                << title.toStdString() << ": the window manager drew no title bar";
            whileOpen(*box);
            box->accept();
        });
        boxes.show(text, title);
    }

    int titleBarHeight(QWidget& window)
    {
        const QList<int> extents = desktop().frameExtents(window);
        return extents.size() == 4 ? extents[2] : 0;
    }

    QPoint frameTopLeft(QWidget& window)
    {
        const QList<int> extents = desktop().frameExtents(window);
        return desktop().screenPosition(window) - (extents.size() == 4 ? QPoint(extents[0], extents[2]) : QPoint());
    }

    static std::unique_ptr<X11Desktop> desktop_;
};

std::unique_ptr<X11Desktop> BoxesUnderWindowManager::desktop_;

TEST_F(BoxesUnderWindowManager, TheTitleBarShowsTheWholeTitle)
{
    QtMessageBoxes boxes;
    const std::pair<const char*, const char*> shown[] = {{"Dentist!", "VLR Reminder Service"},
                                                         {"Alarm Ringing !!!", "VLR Alarm Triggered...."},
                                                         {"System Information Is Unavailable At This Time", "Vellori"}};
    for (const auto& [text, title] : shown) {
        SCOPED_TRACE(title);
        showBox(boxes, QString::fromLatin1(text), QString::fromLatin1(title), [&](QMessageBox& box) {
            EXPECT_EQ(desktop().visibleName(box).toStdString(), title);
            const QImage bar = desktop().titleBar(box);
            ASSERT_FALSE(bar.isNull());
            if (const QByteArray folder = qgetenv("VELLORI_TEST_PICTURES"); !folder.isEmpty())
                bar.save(QString::fromLocal8Bit(folder) + "/title " + title + ".png");
            // A title cut to fit is drawn up to its neighbours; a whole one stands clear of
            // the icon on its left and the buttons on its right.
            const auto spans = drawnSpans(bar, 8);
            EXPECT_GE(spans.size(), 3u) << "drawn columns: " << describe(spans) << "of " << bar.width();
        });
    }
}

TEST_F(BoxesUnderWindowManager, ABoxOpenedOverAnotherLeavesItsTitleBarInView)
{
    QtMessageBoxes boxes;
    std::optional<QPoint> first, second;
    int firstTitleBar = 0;
    showBox(boxes, "Dentist!", "VLR Reminder Service", [&](QMessageBox& reminder) {
        first = frameTopLeft(reminder);
        firstTitleBar = titleBarHeight(reminder);
        showBox(boxes, "Alarm Ringing !!!", "VLR Alarm Triggered....",
                [&](QMessageBox& ring) { second = frameTopLeft(ring); });
    });
    ASSERT_TRUE(first && second);
    EXPECT_GT(firstTitleBar, 0);
    EXPECT_GE(second->y(), first->y() + firstTitleBar) << "the ring box covers the reminder box's title bar";
    EXPECT_GT(second->x(), first->x());
}

TEST_F(BoxesUnderWindowManager, AMinimisedBoxComesBackAtOnce)
{
    // openbox offers a minimise button on every window; a box minimised would leave the
    // program's windows blocked behind a box the user cannot see.
    QtMessageBoxes boxes;
    bool minimised = false;
    bool back = false;
    showBox(boxes, "Alarm Ringing !!!", "VLR Alarm Triggered....", [&](QMessageBox& box) {
        minimised = desktop().minimise(box);
        back = QTest::qWaitFor([&] { return desktop().isViewable(box); }, 10000);
    });
    ASSERT_TRUE(minimised) << "the window manager did not minimise the box";
    EXPECT_TRUE(back);
}

} // namespace
} // namespace vellori::testing
