#pragma once
// The main window over a data folder whose names are spelled as a test asks
// (UTF-8, or code page 932 bytes as a folder copied from Windows has them),
// with customer and history folders written, renamed and removed by their
// bytes, as a file manager or a second copy of the program does it.
#include "MeasTabsEnv.h"

#include "support/TestFiles.h"

#include <QComboBox>
#include <QMap>

#include <filesystem>

#include <cstdio>

namespace MeasTabsTest {

inline const QString kHistoryFixtures = QStringLiteral(HX_FIXTURES "/history/");

// Measurement fixtures of that folder, by file name.
inline const QString kA = QStringLiteral("240503_101500_0001-01-01.csv");
inline const QString kB = QStringLiteral("240503_102000_0002-02-01.csv");
inline const QString kC = QStringLiteral("240503_103000_0003-01-02.csv");
inline const QString kD = QStringLiteral("240504_080000_0005-02-02.csv");
inline const QString kE = QStringLiteral("240504_090000_0006-01-03.csv");
inline const QString kF = QStringLiteral("240504_100000_0007-01-04.csv");

// A history folder to write: its folder name (number included), the name
// its MeasData.csv holds, its memo and its measurement fixtures.
struct SpelledHistory {
    QString folder;
    QString name;
    QString memo;
    QStringList measurements;
};

class SpelledDataFolder : public CustomerTabEnv {
  public:
    explicit SpelledDataFolder(Spelling s) : spelling(s) {}
    ~SpelledDataFolder()
    {
        // Qt's removal of the test's folder cannot see names that are not UTF-8.
        std::filesystem::remove_all(QFile::encodeName(w.env.dataFolder()).toStdString());
    }

    // The customer folder `folder` with UserData.csv (code, name, address),
    // MakerData.csv and its documents folder, as a save leaves it.
    void putCustomer(const QString& folder, const QString& code, const QString& name,
                     const QString& address = QString()) const
    {
        put("USER_DATA/" + folder + "/UserData.csv",
            AnsiCodec::joinLines(
                {code, name, "", "丘の上", "", address, "03-1111", "", "", "2024/04/01", "memo"}));
        put("USER_DATA/" + folder + "/MakerData.csv", AnsiCodec::joinLines({"8"}));
        put("USER_DATA/" + folder + "/Documents/Customer documents.txt", "\r\n");
    }
    // The history `h` in the customer folder `customer`, with a picture.
    void putHistory(const QString& customer, const SpelledHistory& h,
                    const QString& date = "2024/05/10") const
    {
        const QString f = "USER_DATA/" + customer + u'/' + h.folder;
        put(f + "/MeasData.csv", AnsiCodec::joinLines({h.name, date, "SEL_OK,1.5", "SEL_OK,40", "SEL_OK,9",
                                                       "", "", "", "", h.memo}));
        put(f + "/PictureData.csv", AnsiCodec::joinLines({"site.jpg", "", "", ""}));
        put(f + "/ConstructionContractor.csv", AnsiCodec::joinLines(QStringList(15)));
        put(f + "/Pictures/site.jpg", PictureBytes(64, 48, Qt::blue));
        for (const QString& m : h.measurements)
            put(f + u'/' + m, Bytes(kHistoryFixtures + m));
    }
    // Writes a file below the data folder, every name spelled as this data
    // folder spells them.
    void put(const QString& relative, const QByteArray& bytes) const
    {
        PutRawTestFile(QFile::encodeName(w.env.dataFolder()), SpelledPath(relative, spelling).split('/'),
                       bytes);
    }

    QString customer(const QString& folder) const { return Folder(folder); }
    // An entry below USER_DATA ("customer" or "customer/history") renamed,
    // or removed with everything in it, as a file manager does it, by its
    // bytes.
    void rename(const QString& from, const QString& to) const
    {
        const QByteArray users = QFile::encodeName(Users()) + '/';
        ASSERT_EQ(std::rename((users + SpelledPath(from, spelling)).constData(),
                              (users + SpelledPath(to, spelling)).constData()),
                  0)
            << from.toStdString();
    }
    void remove(const QString& relative) const
    {
        const QByteArray users = QFile::encodeName(Users()) + '/';
        ASSERT_GT(std::filesystem::remove_all((users + SpelledPath(relative, spelling)).toStdString()), 0u)
            << relative.toStdString();
    }
    // Every entry of USER_DATA by its bytes on disk.
    QMap<QByteArray, QByteArray> tree() const { return RawTestTree(Users()); }
    // The entries of tree() below the entry `relative` (spelled as this data
    // folder spells it), the entry itself included.
    QMap<QByteArray, QByteArray> subtree(const QString& relative) const
    {
        const QByteArray at = spelledPath(relative);
        QMap<QByteArray, QByteArray> out;
        for (auto [path, bytes] : tree().asKeyValueRange())
            if (path == at || path.startsWith(at + '/'))
                out.insert(path, bytes);
        return out;
    }
    // The entries of tree() outside the entry `relative`.
    QMap<QByteArray, QByteArray> outside(const QString& relative) const
    {
        QMap<QByteArray, QByteArray> out = tree();
        for (const QByteArray& path : subtree(relative).keys())
            out.remove(path);
        return out;
    }
    // The entries directly in the entry `relative` below USER_DATA, by
    // their names on disk, each with what it is (under "") and what lies
    // below it (by paths below it).
    QMap<QByteArray, QMap<QByteArray, QByteArray>> entriesIn(const QString& relative) const
    {
        const QByteArray at = spelledPath(relative) + '/';
        QMap<QByteArray, QMap<QByteArray, QByteArray>> out;
        for (auto [path, bytes] : tree().asKeyValueRange()) {
            if (!path.startsWith(at))
                continue;
            const QByteArray below = path.mid(at.size());
            const qsizetype cut = below.indexOf('/');
            if (cut < 0)
                out[below].insert(QByteArray(), bytes);
            else
                out[below.left(cut)].insert(below.mid(cut + 1), bytes);
        }
        return out;
    }
    // The history folders of the customer folder `customer` (entriesIn, its
    // own files and documents folder left out).
    QMap<QByteArray, QMap<QByteArray, QByteArray>> historiesIn(const QString& customer) const
    {
        QMap<QByteArray, QMap<QByteArray, QByteArray>> out = entriesIn(customer);
        for (const char* own : {"UserData.csv", "MakerData.csv", "Documents"})
            out.remove(own);
        return out;
    }
    QByteArray spelled(const QString& name) const { return SpelledName(name, spelling); }
    QByteArray spelledPath(const QString& relative) const { return SpelledPath(relative, spelling); }

    QComboBox& combo(const char* name, int index) const
    {
        return *qobject_cast<QComboBox*>(Ctl(name, index));
    }
    void goTo(int tab) { Tabs().setCurrentIndex(tab); }
    // Pages turned on the customer tab towards page `page` (1-based), one
    // click a page, as far as the buttons go.
    void turnTo(int page)
    {
        const int clicks = page - 1 - Global::HistoryPage;
        for (int i = 0; i < std::abs(clicks); ++i)
            Click("CmdScl", clicks > 0 ? 1 : 0);
        ASSERT_EQ(Text("LblPage"), QString::number(page));
    }

    Spelling spelling;
};

// Line `n` (0-based) of the file `path`, read by its bytes on disk.
inline QString LineOf(const QString& path, int n)
{
    return AnsiCodec::splitLines(ReadFileBytes(path).value_or(QByteArray())).value(n);
}

// The measurement files the measurement-data tab lists.
inline QStringList LoadedFiles()
{
    QStringList names;
    for (int i = 0; i < Global::MeasFileCount; ++i)
        names << QFileInfo(Global::MeasFilePaths[std::size_t(i)]).fileName();
    return names;
}

// The names of a test's spellings.
inline std::string SpellingName(const ::testing::TestParamInfo<Spelling>& info)
{
    return info.param == Spelling::Utf8 ? "Utf8" : "CodePage932";
}

} // namespace MeasTabsTest
