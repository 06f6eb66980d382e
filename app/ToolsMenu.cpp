#include "app/ToolsMenu.h"

#include "app/FrmPass.h"
#include "catalog/CatalogAccess.h"
#include "catalog/CatalogTab.h"
#include "catalog/ModelFiles.h"
#include "common/AppGlobals.h"
#include "common/BackupSet.h"
#include "common/Controls.h"
#include "common/DataFolderChoice.h"
#include "common/FileHelpers.h"
#include "common/FrmMessWindow.h"
#include "common/Language.h"
#include "common/SeenFiles.h"
#include "common/SystemHelpers.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QHash>
#include <QTabWidget>

#include <algorithm>
#include <optional>

namespace {

QString ui(int key)
{
    return Global::UiText.value(key);
}

// UI text naming the files an import kept because they came in or changed
// after its question.
constexpr int UiTextKeptAsTheyAre = 870;

// Of the entries an import copied ("maker/" a maker's folder, "maker/file"
// a file, as shown), the makers and model files the catalogue of `side`
// does not show. Hidden entries and other files are no part of it.
QStringList NotInCatalogue(int side, const QStringList& copied)
{
    QStringList unseen;
    for (const QString& entry : copied) {
        const QStringList parts = entry.split(u'/');
        if (parts.size() != 2 || parts[0].startsWith(u'.') || parts[1].startsWith(u'.'))
            continue;
        const int maker = FindMaker(side, parts[0]);
        if (parts[1].isEmpty()) {
            if (maker < 0)
                unseen << parts[0];
            continue;
        }
        if (!parts[1].endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
            continue;
        const QString code = parts[1].chopped(4);
        if (maker < 0 || FindModel(side, maker, code) < 0)
            unseen << entry;
    }
    return unseen;
}

} // namespace

void MnuBackup_Click()
{
    QWidget* main = MainWindow();
    try {
        const QString chosen = ShowFolders(main, ui(561), QString(), true);
        if (chosen.isEmpty())
            return;
        // A backup set inside a working folder would be copied into itself.
        if (BackupTargetRefused(chosen, Global::DataFolder)) {
            MsgBox(ui(926), vbOKOnly | vbExclamation);
            return;
        }
        if (FolderCheck(Global::DataFolder).isEmpty())
            throw FileError(76, Global::DataFolder);
        const QString target = BackupTarget(chosen, CurrentDateTime());
        BackupOutcome outcome;
        {
            // The progress shows once the target is made (a target that
            // cannot be made stops the backup with its report); the
            // windows take no input until the copies are done.
            std::optional<LongWorkProgress> progress;
            outcome = CopyBackupSet(Global::DataFolder, target, [&](int k) {
                if (!progress)
                    progress.emplace(main, int(BackupFolderNames().size()));
                progress->setValue(k);
            });
        }
        // "Done" only when every entry of the working folders is in the
        // set; otherwise how many are not, where the unfinished set lies,
        // and the links, which no set holds, by name.
        if (outcome.complete()) {
            MsgBox(ui(680), vbOKOnly | vbInformation);
        } else {
            QString text = ui(925) + QStringLiteral("\r\n\r\n") + outcome.folder + QStringLiteral("\r\n\r\n") +
                           ui(948) + u' ' + QString::number(outcome.notCopied);
            if (!outcome.passedOver.isEmpty())
                text += QStringLiteral("\r\n\r\n") + ui(UiTextLinksNotCopied) + QStringLiteral("\r\n") +
                        NameLines(outcome.passedOver);
            MsgBox(text, vbOKOnly | vbExclamation);
        }
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        ShowErrorReport(QStringLiteral("MnuBackup_Click"), ToAppError(std::current_exception()));
    }
}

void MnuInport_Click()
{
    Guarded(QStringLiteral("MnuInport_Click"), [&] {
        auto* tabs = MainControl<QTabWidget>(QStringLiteral("SSTab2"));
        const int side = tabs && tabs->currentIndex() == 1 ? 1 : 0;
        const QString chosen = ShowFolders(MainWindow(), ui(729 + side), Global::DataFolder, false);
        if (chosen.isEmpty())
            return;
        if (!ImportNameAccepted(chosen, CatalogFolderName(side))) {
            MsgBox(ui(731 + side), vbOKOnly | vbExclamation);
            return;
        }
        const QString target = CatalogFolder(side);
        if (ImportOntoItself(chosen, target)) {
            MsgBox(ui(927), vbOKOnly | vbExclamation);
            return;
        }
        // The folder imported from and the catalogue folder, looked at again
        // after each question: one gone or replaced meanwhile is named, and
        // nothing is copied.
        QList<SeenFolder> folders{{chosen, FolderIdentityOf(chosen)}};
        if (const FolderIdentity catalogue = FolderIdentityOf(target); catalogue.known)
            folders.append({target, catalogue});
        CheckFoldersAsSeen(folders);
        // Files the catalogue has already, named: replace them, keep them,
        // or import nothing.
        ExistingFiles mode = ExistingFiles::Refuse;
        QStringList clashes = ImportClashes(chosen, target);
        clashes.erase(std::remove_if(clashes.begin(), clashes.end(),
                                     [](const QString& f) { return CatalogEntryRefused(f, false); }),
                      clashes.end());
        // What the question names is what the user answers for: each file
        // as it is now. Every other file of the import is not there now.
        QHash<QString, SeenFile> asked;
        for (const QString& clash : clashes)
            asked.insert(clash, SeenNow(target + u'/' + clash));
        // Makers and models whose names the customer files cannot hold are
        // not imported (the catalogue would pass them over); the load that
        // follows names them in its report. A file that came in, or
        // changed, after the question (a model another copy of the program
        // registered meanwhile) is no part of the answer: it is kept as it
        // is, and named.
        QStringList passedOver;
        QStringList keptAsTheyAre;
        QStringList copied; // the makers and models the copy takes
        const CopyPassOver refused = [&](const QString& relative, bool folder) {
            if (CatalogEntryRefused(relative, folder)) {
                passedOver << relative;
                return true;
            }
            if (!folder) {
                const QString there = target + u'/' + relative;
                const auto seen = asked.constFind(relative);
                if (seen != asked.cend() && mode == ExistingFiles::Keep)
                    return true; // kept, as the user answered
                if (seen == asked.cend() ? KindOf(there, false) != DiskKind::Missing : SeenNow(there) != *seen) {
                    keptAsTheyAre << relative;
                    return true;
                }
            }
            copied << relative + (folder ? QStringLiteral("/") : QString());
            return false;
        };
        if (!clashes.isEmpty()) {
            const int answer =
                MsgBox(ImportClashQuestion(clashes), vbYesNoCancel | vbQuestion | vbDefaultButton2);
            if (answer == vbCancel)
                return;
            mode = answer == vbYes ? ExistingFiles::Replace : ExistingFiles::Keep;
        }
        // Edits of the model shown are saved (or dropped) before the
        // catalogue is read again.
        if (!AskToRegisterModelEdits(side, false))
            return;
        bool whole = false;
        // Names the source holds twice, in UTF-8 and as code page 932
        // bytes: only the UTF-8 one is copied.
        QStringList twins;
        {
            LongWorkProgress progress(MainWindow(), 1);
            whole = CopyFolderTree(chosen, target, mode, refused, &twins);
            progress.setValue(1);
        }
        CatalogReload(side, passedOver);
        if (!twins.isEmpty()) {
            twins.sort(Qt::CaseInsensitive);
            MsgBox(ui(UiTextTwinsNotImported) + QStringLiteral("\r\n\r\n") + chosen +
                       QStringLiteral("\r\n\r\n") + NameLines(twins),
                   vbOKOnly | vbExclamation);
        }
        if (!keptAsTheyAre.isEmpty())
            MsgBox(UiTextOr(UiTextKeptAsTheyAre,
                            QStringLiteral("These files came into the catalogue, or were changed there, while the "
                                           "import waited for your answer (by another copy of the program or by "
                                           "hand). They were not replaced and are kept as they are:")) +
                       QStringLiteral("\r\n\r\n") + NameLines(keptAsTheyAre),
                   vbOKOnly | vbExclamation);
        // What was left out, kept or failed was named; the import is not
        // called complete. Nor is it while a maker or model it copied is not
        // in the catalogue read again: those are named.
        if (!whole || !passedOver.isEmpty() || !keptAsTheyAre.isEmpty())
            return;
        const QStringList unseen = NotInCatalogue(side, copied);
        if (unseen.isEmpty())
            MsgBox(ui(734), vbOKOnly | vbInformation);
        else
            MsgBox(ui(951) + QStringLiteral("\r\n\r\n") + NameLines(unseen), vbOKOnly | vbExclamation);
    });
}

void MnuUpdateInternet_Click()
{
    try {
        ShellOpenDocument(DownloadPageAddress, MainWindow());
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // Nothing more to report: the page is an offer, not a task (a failure
        // to open it was reported by the open itself).
    }
}

void MnuSaveFolderSel_Click()
{
    Guarded(QStringLiteral("MnuSaveFolderSel_Click"), [&] {
        HideMainWindow();
        ShowPassWindow();
    });
}

void ConnectToolsMenu()
{
    const struct {
        const char* name;
        void (*handler)();
    } items[] = {
        {"MnuBackup", MnuBackup_Click},
        {"MnuInport", MnuInport_Click},
        {"MnuUpdateInternet", MnuUpdateInternet_Click},
        {"MnuSaveFolderSel", MnuSaveFolderSel_Click},
    };
    for (const auto& item : items)
        if (auto* a = MainControl<QAction>(QString::fromLatin1(item.name)))
            QObject::connect(a, &QAction::triggered, a, [h = item.handler] { h(); });
}
