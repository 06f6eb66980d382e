// A write killed half-way (a crash, a power cut) in a history's picture
// folder or a customer's documents folder leaves its temporary file there,
// a hidden file no list shows. It goes where the program next looks into
// or writes that folder; the user's own files there, hidden ones too, stay.
#include "customers/support/CustomerTabEnv.h"

#include "support/WriteFaults.h"

using namespace CustomerTabTest;

namespace {

class LeftOverFiles : public ::testing::Test {
  protected:
    CustomerTabEnv t;
    QString customer = t.Open(Hayashi(1));
    QString pictures = customer + QStringLiteral("/1_Job1/Pictures");
    QString documents = customer + QStringLiteral("/Documents");
    QString source = t.w.env.root() + QStringLiteral("/camera/IMG_0001.JPG");
    // The user's own hidden file, however much it looks like a copy.
    QString usersOwn = pictures + QStringLiteral("/.heliodex-IMG_0001.jpg");

    void SetUp() override
    {
        QDir().mkpath(t.w.env.root() + QStringLiteral("/camera"));
        WritePicture(source, 1600, 1200);
        QFile own(usersOwn);
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("user's");
    }
    void TearDown() override { FileIoFaults::Reset(); }

    void choose() { t.ClickCustomer(QStringLiteral("H001")); }
    void save() { t.Click("CmdBtn", 0); }
    void openDocuments() { t.Click("CmdBtn", 11); }

    // The marker is written where the documents folder is made.
    Saver markerWrite(const char* name, const std::function<void()>& command)
    {
        return {name, documents, [&] { QDir(documents).removeRecursively(); },
                [command] {
                    command();
                    return true;
                },
                command};
    }
};

// The history listed again (0) or saved (1) after the kill.
class LeftOverPictures : public LeftOverFiles, public ::testing::WithParamInterface<int> {
  public:
    static std::string Name(const ::testing::TestParamInfo<int>& info)
    {
        return info.param == 0 ? "Listed" : "Saved";
    }
};

using LeftOverMarkersOfTheSave = SweepShares<LeftOverFiles, 3>;

} // namespace

TEST_P(LeftOverPictures, APictureCopyKilledHalfWayIsGoneOnceTheHistoryIs)
{
    // Each run is the history's first picture, copied anew.
    const auto noPicture = [&] {
        QFile::remove(pictures + QStringLiteral("/IMG_0001.jpg"));
        ASSERT_TRUE(WriteLinesAtomic(customer + QStringLiteral("/1_Job1/PictureData.csv"), {"", "", "", ""}));
        choose();
        t.TakeMessages();
    };
    const bool listed = GetParam() == 0;
    Saver s{"Register Picture", pictures, noPicture, [&] {
                t.Dialogs().answerText(source);
                t.Click("CmdPicReg", 0);
                return true;
            }};
    s.name += QStringLiteral(", then the history ") + QLatin1String(listed ? "listed" : "saved");
    s.next = [&] {
        if (listed)
            choose();
        else
            save();
        t.TakeMessages();
    };
    CheckKilledWrites(s);
    EXPECT_TRUE(QFileInfo::exists(usersOwn));
}
INSTANTIATE_TEST_SUITE_P(Next, LeftOverPictures, ::testing::Range(0, 2), LeftOverPictures::Name);

TEST_F(LeftOverFiles, AMarkerWriteKilledHalfWayIsGoneAtTheNextOpening)
{
    CheckKilledWrites(markerWrite("Open Documents", [&] { openDocuments(); }));
}

TEST_P(LeftOverMarkersOfTheSave, AMarkerWriteKilledHalfWayIsGoneAtTheNextSave)
{
    CheckKilledWrites(markerWrite("Save", [&] { save(); }), share());
}
INSTANTIATE_SWEEP_SHARES(LeftOverMarkersOfTheSave);
