// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "service/RequestChecks.h"

using namespace vellori;

namespace {

struct TextCase {
    const char* what;
    QString text;
    QString refusal;  // empty: taken
};

TEST(RequestChecks, TextsAreTakenOrRefusedByTheirLengthInCharacters)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units, one character
    const TextCase cases[] = {
        {"one word", QStringLiteral("Hello"), {}},
        {"the longest taken", QString(maximumTextCharacters, u'a'), {}},
        {"one over", QString(maximumTextCharacters + 1, u'a'), serviceErrors::tooLong},
        {"long in UTF-16 units only", emoji.repeated(maximumTextCharacters), {}},
        {"one character over in pairs", emoji.repeated(maximumTextCharacters + 1), serviceErrors::tooLong},
        {"empty", QString(), serviceErrors::emptyText},
        {"blanks", QStringLiteral(" \t\n "), serviceErrors::emptyText},
        {"markup is just text", QStringLiteral("<speak>hi</speak>"), {}},
    };
    for (const TextCase& check : cases) {
        const std::optional<ServiceError> refused = checkText(check.text);
        EXPECT_EQ(refused ? refused->name : QString(), check.refusal) << check.what;
        if (refused)
            EXPECT_FALSE(refused->message.isEmpty()) << check.what;
    }
    EXPECT_EQ(checkText(QString(maximumTextCharacters + 1, u'a'))->message,
              QStringLiteral("The text has 100001 characters; at most 100000 are taken."));
}

TEST(RequestChecks, APointOutsideEveryScreenGoesToTheNearestScreen)
{
    // Two screens side by side, the right one lower and smaller.
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 800)};
    const std::pair<QPoint, QPoint> cases[] = {
        {QPoint(100, 100), QPoint(100, 100)},          // on the first
        {QPoint(2000, 300), QPoint(2000, 300)},        // on the second
        {QPoint(-500, -500), QPoint(0, 0)},            // above and left of everything
        {QPoint(5000, 500), QPoint(3199, 500)},        // right of the second
        {QPoint(2500, 100), QPoint(2500, 200)},        // above the second, nearer it
        {QPoint(2500, 1500), QPoint(2500, 999)},       // below the second, nearer it than the first
        {QPoint(1000, 99999), QPoint(1000, 1079)},     // far below the first
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(nearestScreenPoint(given, screens), expected) << given.x() << "," << given.y();
    EXPECT_EQ(nearestScreenPoint(QPoint(-7, 9), {}), QPoint(-7, 9));
}

} // namespace
