/*
 * Turns the text typed for a new data folder into an accepted folder or the UI text number of a
 * refusal, routes the folder and file browsers through one reachability check, and stores the
 * accepted folder for the next start.
 */
#include "common/DataFolderChoice.h"

#include "common/AppGlobals.h"
#include "common/FileHelpers.h"
#include "common/SystemHelpers.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/DiskNames.h"
#include "platform/PathText.h"
#include "platform/Registry.h"

QString FolderChoiceBase(const QString& dataFolder)
{
    if (!dataFolder.isEmpty() && !FolderCheck(dataFolder).isEmpty())
        return dataFolder;
    return AppPaths::programFolder();
}

FolderChoice ChooseDataFolder(const QString& typed, const QString& base)
{
    FolderChoice choice;
    QString text = typed;
    if (text.trimmed().isEmpty()) {
        choice.refusal = 589;
        return choice;
    }
    // Only "~" alone or "~/..." is expanded, so "~/data" becomes the home folder followed by
    // "/data"; "~user" is not expanded and is taken as relative to base.
    if (text == u"~" || text.startsWith(QStringLiteral("~/")))
        text = AppPaths::home() + text.mid(1);
    else if (!IsAbsolutePath(text))
        text = base + u'/' + text;
    const QString folder = CleanPath(text);
    // The system-folder check runs on the cleaned path and before MakeFolder, so a refused folder
    // is never created.
    if (AppPaths::isRefusedSystemFolder(folder)) {
        choice.refusal = 594;
        return choice;
    }
    // The folder must exist afterwards and take the program's files.
    if (!MakeFolder(folder) || !CanWriteIn(folder)) {
        choice.refusal = 735;
        return choice;
    }
    choice.folder = folder;
    return choice;
}

namespace {

// The browser's answer as the program reaches it, or empty after a box
// naming what cannot be reached.
QString reached(const QString& chosen)
{
    // A cancel passes through as empty, without a box.
    if (chosen.isEmpty())
        return chosen;
    if (const std::optional<QString> path = ReachablePath(chosen))
        return *path;
    MsgBox(Global::UiText.value(950) + QStringLiteral("\r\n\r\n") + chosen, vbOKOnly | vbExclamation);
    return QString();
}

} // namespace

QString ShowFolders(QWidget*, const QString& title, const QString& initialFolder, bool)
{
    return reached(ChooseFolderBox(title, initialFolder));
}

QString ShowOpenFile(const FileRequest& request)
{
    return reached(OpenFileBox(request));
}

bool StoreDataFolder(const QString& folder)
{
    return RegStrSetExact(RegKeySystem, QStringLiteral("SaveFolder"), folder);
}
