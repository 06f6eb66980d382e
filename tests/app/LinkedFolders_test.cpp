// Folders of the data folder that are links to places elsewhere: a linked
// customer, history or maker folder is named when its list is made (once a
// run), never silently left out, and nothing is written through it.
#include "app/MainWindowEnv.h"

#include "catalog/CatalogGlobals.h"
#include "common/FileHelpers.h"
#include "customers/CustomerGlobals.h"
#include "customers/CustomerList.h"
#include "customers/UserData.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString ui(int key)
{
    return Global::UiText.value(key);
}

class LinkedFolders : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const QString users = data + QStringLiteral("/USER_DATA");
        const QString makers = data + QStringLiteral("/MODULE_DATA");
        PutTestFile(users + QStringLiteral("/A001_Real/UserData.csv"),
                    "A001\r\nReal\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n2024/01/01\r\n");
        PutTestFile(users + QStringLiteral("/A001_Real/MakerData.csv"), "1\r\n");
        PutTestFile(users + QStringLiteral("/A001_Real/1_Roof/MeasData.csv"), "Roof\r\n2024/02/01\r\n");
        PutTestFile(makers + QStringLiteral("/Alpha/AS-1.dat"), "Ver.2\r\nAS-1\r\n");
        PutTestFile(elsewhere + QStringLiteral("/L001_Linked/UserData.csv"),
                    "L001\r\nLinked\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n2024/01/02\r\n");
        PutTestFile(elsewhere + QStringLiteral("/L001_Linked/MakerData.csv"), "1\r\n");
        PutTestFile(elsewhere + QStringLiteral("/2_Shed/MeasData.csv"), "Shed\r\n2024/03/01\r\n");
        PutTestFile(elsewhere + QStringLiteral("/Beta/BS-1.dat"), "Ver.2\r\nBS-1\r\n");
        const struct {
            QString link, to;
        } links[] = {
            {users + QStringLiteral("/L001_Linked"), elsewhere + QStringLiteral("/L001_Linked")},
            {users + QStringLiteral("/A001_Real/2_Shed"), elsewhere + QStringLiteral("/2_Shed")},
            {makers + QStringLiteral("/Beta"), elsewhere + QStringLiteral("/Beta")},
        };
        for (const auto& l : links)
            ASSERT_TRUE(QFile::link(l.to, l.link)) << l.link.toStdString();
        outside = RawTestTree(elsewhere);
    }

    QStringList boxes()
    {
        const QStringList shown = w.env.dialogs->messages();
        w.env.dialogs->log.clear();
        return shown;
    }
    static QString told(const QString& folder, const QString& name)
    {
        return ui(UiTextLinksLeftOut) + QStringLiteral("\r\n\r\n") + folder + QStringLiteral("\r\n\r\n") + name;
    }

    MainWindowEnv w;
    QString data = w.env.dataFolder();
    QString elsewhere = w.env.root() + QStringLiteral("/elsewhere");
    QMap<QByteArray, QByteArray> outside;
};

} // namespace

TEST_F(LinkedFolders, EachLinkedFolderIsNamedOnceWhenItsListIsMadeAndNeverWrittenThrough)
{
    w.load();
    // The customer list and the catalogue, as the window's start makes them.
    QStringList shown = boxes();
    shown.sort();
    QStringList expected{told(data + QStringLiteral("/USER_DATA"), QStringLiteral("L001_Linked")),
                         told(data + QStringLiteral("/MODULE_DATA"), QStringLiteral("Beta"))};
    expected.sort();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Global::UserListCount, 1);
    EXPECT_EQ(Global::UserListItems[0].CustomerCode, QStringLiteral("A001"));
    EXPECT_EQ(Global::ModuleMakerCount, 1);

    // Made again: told of already.
    UserListIni(true);
    EXPECT_TRUE(boxes().isEmpty());

    // The customer's own list of histories.
    const QString customer = data + QStringLiteral("/USER_DATA/A001_Real");
    ASSERT_TRUE(UserDataRead(QStringLiteral("A001_Real")));
    EXPECT_EQ(boxes(), QStringList{told(customer, QStringLiteral("2_Shed"))});
    EXPECT_EQ(Global::HistoryCount, 1);
    ASSERT_TRUE(UserDataRead(QStringLiteral("A001_Real")));
    EXPECT_TRUE(boxes().isEmpty());

    // A history typed under the linked folder's name is not saved through
    // the link: the save names the link in the way before it writes
    // anything, and the folder it leads to is as it was.
    Global::HistoryRecords[1].HistoryName = QStringLiteral("Shed");
    EXPECT_FALSE(UserDataSave(QStringLiteral("A001_Real"), false));
    shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0],
              QStringLiteral("ERROR No:58 File already exists: ") + customer + QStringLiteral("/2_Shed"));
    EXPECT_EQ(RawTestTree(elsewhere), outside);
}
