#pragma once
// The surroundings of the benchmarks that run the real main window over a
// data folder: a temporary home, settings and program folder with the
// shipped language files, and a data folder with one catalogued module of
// every correction coefficient and one customer, each of whose ten array
// groups is strings of that module. Also what such a run does between its
// steps: it lets the window paint, and keeps the off-screen platform's
// word on every window raised out of the report.
#include "app/FrmMain.h"
#include "app/Global.h"
#include "bench/BenchSupport.h"
#include "common/Language.h"
#include "platform/FileIo.h"
#include "platform/Registry.h"
#include "support/ShippedLanguages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

struct BenchProgram {
    QTemporaryDir dir;
    QString data = dir.path() + QStringLiteral("/data");
    QString program = dir.path() + QStringLiteral("/program");
    QString customer; // the customer's folder

    BenchProgram(const QString& code, const QString& name)
    {
        const QString home = dir.path() + QStringLiteral("/home");
        for (const QString& d :
             {home, dir.path() + QStringLiteral("/config"), program + QStringLiteral("/LANGUAGE"), data})
            QDir().mkpath(d);
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toLocal8Bit());
        Global::HomeOverride = home;
        Global::ProgramFolderOverride = program;
        Global::DriveCRootOverride = program;
        Global::RuntimeFolderOverride = dir.path();
        for (const char* file : {"English.txt", "Japanese.txt"})
            QFile::copy(QStringLiteral(HX_SOURCE_DIR "/lang/") + QString::fromLatin1(file),
                        program + QStringLiteral("/LANGUAGE/") + QString::fromLatin1(file));
        UseShippedLanguages(program + QStringLiteral("/LANGUAGE/"));
        Global::DataFolder = data;

        // One module with every correction coefficient.
        const QString maker = QStringLiteral("Tolvane Solar");
        QDir().mkpath(data + QStringLiteral("/MODULE_DATA/") + maker);
        QDir().mkpath(data + QStringLiteral("/POWER_CONDITIONER_DATA"));
        QFile::copy(
            QStringLiteral(HX_SOURCE_DIR "/tests/fixtures/meastab/data/MODULE_DATA/Tolvane Solar/TS-250.dat"),
            data + QStringLiteral("/MODULE_DATA/") + maker + QStringLiteral("/TS-250.dat"));

        // The customer: every group strings of that module.
        customer = data + QStringLiteral("/USER_DATA/") + code + u'_' + name;
        QDir().mkpath(customer);
        WriteLinesAtomic(customer + QStringLiteral("/UserData.csv"),
                         {code, name, QStringLiteral("Reading"), QStringLiteral("Site"),
                          QStringLiteral("100-0001"), QStringLiteral("Address 1-1"),
                          QStringLiteral("03-1234-5678"), QString(), QString(), QStringLiteral("2024/04/01"),
                          QStringLiteral("memo")});
        QStringList array{QStringLiteral("60000")};
        for (int g = 0; g < 10; ++g)
            array << maker << QStringLiteral("TS-250,12,250,37.6,8.75,2") << QStringLiteral(",,,,,")
                  << QStringLiteral(",,,,,") << QStringLiteral(",,,,,") << QStringLiteral(",,,,,")
                  << QString() << QString() << QString();
        array << QString();
        WriteLinesAtomic(customer + QStringLiteral("/MakerData.csv"), array);
    }
};

// Until the window has painted what changed.
inline void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The off-screen platform's word on every window raised (the progress
// window is, at every load) is left out of the report: installed by
// QuietPlatform() before the QApplication is made.
inline QtMessageHandler& StandardMessageHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}
inline void QuietPlatformMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")) && StandardMessageHandler())
        StandardMessageHandler()(type, context, message);
}
inline void QuietPlatform()
{
    StandardMessageHandler() = qInstallMessageHandler(QuietPlatformMessage);
}

// The main window loaded in English as the program's start loads it, shown
// (off screen) at the size of a small screen; every box answered by
// `silent`, which is made here.
inline std::unique_ptr<FrmMain> LoadMainWindow(SilentDialogs*& silent)
{
    silent = static_cast<SilentDialogs*>(setDialogs(std::make_unique<SilentDialogs>()));
    RegStrSet(RegKeySystem, QStringLiteral("Language"), QStringLiteral("1"));
    auto form = std::make_unique<FrmMain>();
    form->Form_Load();
    form->resize(1366, 740);
    form->show();
    return form;
}
