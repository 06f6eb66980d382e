#pragma once
// The program's start as main() runs it, in a temporary environment: the
// shipped language files, the catalogue and customer fixtures in the data
// folder, no instrument, and a stored language.
#include "instrument/UsbTestSupport.h"

#include "app/FrmMain.h"
#include "app/Startup.h"
#include "common/FileHelpers.h"
#include "common/Global.h"
#include "common/Language.h"
#include "platform/Registry.h"
#include "report/ReportEntry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPointer>

#include <gtest/gtest.h>

struct ProgramStartEnv {
    TestEnv env;
    SimulatedLink link;

    // `language`: the stored language code ("1" English, "81" Japanese).
    explicit ProgramStartEnv(const QString& language = QStringLiteral("1"))
    {
        env.installLanguageFiles();
        link.sim->openFailures = -1; // no instrument
        Global::ShowMainWindowHook = nullptr; // the real main window, shown
        Global::InstanceLock.reset();
        Global::SystemLocaleOverride = QLocale(QLocale::English, QLocale::UnitedStates);
        for (const char* side : {"MODULE_DATA", "POWER_CONDITIONER_DATA"})
            FolCopy(QStringLiteral(HX_FIXTURES "/catalog/data/") + QLatin1String(side),
                    env.dataFolder() + u'/' + QLatin1String(side), true);
        FolCopy(QStringLiteral(HX_FIXTURES "/customer/input/USER_DATA"), env.dataFolder() + QStringLiteral("/USER_DATA"),
                true);
        RegStrSet(RegKeySystem, QStringLiteral("Language"), language);
        RegStrSet(RegKeySystem, QStringLiteral("SaveFolder"), env.dataFolder());
    }
    ~ProgramStartEnv()
    {
        Global::InstanceLock.reset();
        Global::SystemLocaleOverride.reset();
        // Windows owned by another go with it.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
    }
    ProgramStartEnv(const ProgramStartEnv&) = delete;
    ProgramStartEnv& operator=(const ProgramStartEnv&) = delete;

    // As main() runs it, up to the shown main window; nullptr when the
    // start ended the program or opened no main window.
    FrmMain* startProgram()
    {
        bool open = false;
        try {
            open = Main();
        } catch (const ProgramEnded&) {
            ADD_FAILURE() << "the start ended the program";
            return nullptr;
        }
        EXPECT_TRUE(open);
        return Global::MainForm;
    }
};

// The program's start with a customer whose first construction history
// holds a whole measurement and whose second history's picture is in its
// picture folder: the report shows it and a save of the customer (the array
// configuration's Save) goes through without a word.
struct QuietCustomerProgram : ProgramStartEnv {
    explicit QuietCustomerProgram(const QString& language) : ProgramStartEnv(language)
    {
        const QString history = customerFolder() + QStringLiteral("/1_東面屋根/");
        QFile::remove(history + QStringLiteral("240510_101010_0001-01-01.csv"));
        QFile::copy(QStringLiteral(HX_FIXTURES "/history/240503_101500_0001-01-01.csv"),
                    history + QStringLiteral("240503_101500_0001-01-01.csv"));
        const QString pictures = customerFolder() + QStringLiteral("/2_西面屋根/Pictures/");
        QDir().mkpath(pictures);
        QFile::copy(history + QStringLiteral("Pictures/east.jpg"), pictures + QStringLiteral("west.jpg"));
    }
    ~QuietCustomerProgram() { FrmReportUnload(); }

    QString customerFolder() const { return env.dataFolder() + QStringLiteral("/USER_DATA/A001_山田商店"); }

    template <class T = QWidget> T* control(const QString& name) const
    {
        auto* c = qobject_cast<T*>(Global::MainForm->controlObject(name));
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
};
