#pragma once
// Stand-ins for the desktop opener (xdg-open): small scripts in a folder of
// their own that write down what they were given and end as told.
#include "platform/Shell.h"
#include "support/EventWait.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <functional>

class StandInOpener {
  public:
    StandInOpener() { Global::ShellOpenOverride = nullptr; }
    ~StandInOpener()
    {
        // No opener of this test answers into the next one.
        waitUntil([] { return DesktopOpenersRunning() == 0; });
        Global::ShellOpenerOverride.clear();
    }
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    // An opener that logs its arguments, then runs `tail` (e.g. "exit 4"),
    // made the opener in use.
    QString use(const QString& name, const QByteArray& tail)
    {
        const QString path = dir.path() + u'/' + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write("#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(log()) + "'\n" + tail + "\n");
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        Global::ShellOpenerOverride = path;
        return path;
    }
    // An opener that does not exist, made the opener in use.
    QString useMissing()
    {
        Global::ShellOpenerOverride = dir.path() + QStringLiteral("/no-opener");
        return Global::ShellOpenerOverride;
    }
    QString log() const { return dir.path() + QStringLiteral("/calls.log"); }
    // What the stand-ins were given, one line per start.
    QStringList calls() const
    {
        QFile f(log());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

    // Lets window events run until `done` holds or `seconds` have passed;
    // whether it holds.
    static bool waitUntil(const std::function<bool()>& done, int seconds = 60)
    {
        if (!PollUntil(done, seconds))
            return false;
        // What the last event started (a box that waited) has its turn too.
        QCoreApplication::processEvents();
        return true;
    }
    // Waits until every opener started has ended and its box was shown.
    static bool waitForOpeners(int seconds = 60)
    {
        return waitUntil([] { return DesktopOpenersRunning() == 0; }, seconds);
    }

    QTemporaryDir dir;
};
