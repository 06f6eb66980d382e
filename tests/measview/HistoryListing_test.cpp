// A history lists its measurement files only: regular files, or links to
// them. Anything else named like one is passed over (reading a link to
// /dev/zero or a pipe would never end). What cannot be read is named when
// the list is made.
#include "MeasTabWindow.h"
#include "measview/HistoryLoad.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(HistoryListing, OnlyRegularFilesAndLinksToThemAreListed)
{
    TestEnv env;
    const QString history = env.dataFolder() + QStringLiteral("/USER_DATA/A001_Kato/1_Roof");
    ASSERT_TRUE(QDir().mkpath(history));
    const auto name = [&](int k) { return history + QStringLiteral("/240504_08000%1_0005-02-02.csv").arg(k); };
    {
        QFile real(name(0));
        ASSERT_TRUE(real.open(QIODevice::WriteOnly));
        real.write("a measurement\r\n");
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), name(1)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(name(2)).constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkpath(name(3)));
    ASSERT_TRUE(QFile::link(history + QStringLiteral("/gone.csv"), name(4)));
    ASSERT_TRUE(QFile::link(name(0), name(5)));

    EXPECT_EQ(HistoryMeasFiles(history), (QStringList{name(0), name(5)}));
    EXPECT_TRUE(env.dialogs->log.isEmpty());
}

TEST(HistoryListing, WhatMayNotBeReadIsNamedWhenTheListIsMade)
{
    // Run as an ordinary user (mode 000 refuses root nothing). Before, a
    // measurement file that could not be read showed as an empty row and
    // was left out of the totals and the report without a word; a history
    // folder that could not be listed showed as a history without
    // measurements.
    MeasTabWindow t;
    t.open(0);
    const QString history = t.historyFolder();
    const QString third = history + QStringLiteral("/240503_102000_0002-02-01.csv");
    const QString fifth = history + QStringLiteral("/240504_080000_0005-02-02.csv");
    const auto nobodysToo = [&] {
        OpenPathToEveryone(history);
        const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
        QFile::setPermissions(history, rw | QFileDevice::ExeOwner | QFileDevice::ExeOther);
        QDirIterator it(history, QDir::Files | QDir::Hidden);
        while (it.hasNext())
            QFile::setPermissions(it.next(), rw);
    };
    const auto entered = QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::WriteOther |
                         QFileDevice::ExeOther;
    const struct {
        const char* what;
        QStringList locked; // mode 000, or for the folder: entered but not listed
        QString box;
        int rows;           // of the list afterwards
    } cases[] = {
        {"a measurement file", {third}, "CmbHistorySel_Click|ERROR No:70 Permission denied: " + third, 10},
        {"two measurement files", {fifth, third},
         "CmbHistorySel_Click|ERROR No:70 Permission denied: " + third + "\r\nPermission denied: " + fifth, 10},
        {"the history folder", {history}, "CmbHistorySel_Click|ERROR No:70 Permission denied: " + history, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nobodysToo();
        for (const QString& path : c.locked)
            ASSERT_TRUE(QFile::setPermissions(path, path == history ? entered : QFileDevice::Permissions()));
        t.dialogs().log.clear();
        // The list of the chosen history made again, as the judgement
        // switch and the data-control buttons make it.
        const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
            CmbHistorySel_Click(0);
            QStringList out{t.boxes().join(u'\n'), QString::number(t.grid()->Rows())};
            if (t.grid()->Rows() > 7)
                out << t.rowTexts(4).join(u',') << t.rowTexts(7).join(u',');
            send(out.join(u'\t').toUtf8());
            return 0;
        });
        nobodysToo();
        ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
        const QStringList sent = QString::fromUtf8(r.output).split(u'\t');
        ASSERT_GE(sent.size(), 2);
        EXPECT_EQ(sent[0], c.box);
        EXPECT_EQ(sent[1].toInt(), c.rows);
        // The row of a file that could not be read stays, as an empty
        // file's row (measurement 6) shows.
        if (sent.size() == 4)
            EXPECT_EQ(sent[2], sent[3]);
    }
}
