// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for idle cost: a bare Qt window with a label clock updated every second,
// as small as a Qt program showing the time can be. Runs until it is ended.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLabel clock;
    clock.setWindowTitle(QStringLiteral("Bare clock"));
    clock.setMinimumSize(312, 213);
    clock.setAlignment(Qt::AlignCenter);
    const auto tick = [&clock] { clock.setText(QDateTime::currentDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP"))); };
    tick();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &clock, tick);
    timer.start(1000);
    clock.show();
    return application.exec();
}
