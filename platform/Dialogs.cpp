/*
 * Sends every message, input, file, folder and colour box through one replaceable Dialogs object,
 * which becomes a QtDialogs on first use unless setDialogs installed another. Each Guarded
 * procedure pushes its own list of looks onto a per-thread stack and pops it when it ends. After a
 * box that waits for an answer, the innermost procedure's looks run again.
 */
#include "platform/Dialogs.h"

#include "platform/AppError.h"
#include "platform/QtDialogs.h"

#include <algorithm>
#include <vector>

namespace {

// The looks of every running procedure, the innermost last. Procedures on
// worker threads keep none of their own here (they ask no questions).
thread_local std::vector<std::vector<LookAgain>> ProcedureLookStack;

// After a wait: the looks of the procedure that waited, as they are now (a
// look run may keep itself again).
void LookAgainNow()
{
    if (ProcedureLookStack.empty() || ProcedureLookStack.back().empty())
        return;
    // The list is copied first because a look may keep itself again, and a push_back into the live
    // vector would invalidate the loop's iterators.
    const std::vector<LookAgain> looks = ProcedureLookStack.back();
    for (const LookAgain& l : looks)
        l.look();
}

} // namespace

ProcedureLooks::ProcedureLooks()
{
    ProcedureLookStack.emplace_back();
}

ProcedureLooks::~ProcedureLooks()
{
    ProcedureLookStack.pop_back();
}

void KeepLookingAfterWaits(LookAgain look)
{
    // Outside any procedure, or with no function to run, the look is dropped.
    if (ProcedureLookStack.empty() || !look.look)
        return;
    std::vector<LookAgain>& kept = ProcedureLookStack.back();
    // A look with the same key replaces the kept one, so each key runs only once per wait.
    const auto same = std::find_if(kept.begin(), kept.end(), [&](const LookAgain& l) { return l.key == look.key; });
    if (same != kept.end())
        *same = std::move(look);
    else
        kept.push_back(std::move(look));
}

QString NamesForABox(const QStringList& names, const QString& more)
{
    QStringList lines = names.mid(0, NamesInABox);
    if (names.size() > NamesInABox) {
        // An explicit `more` wins, then Global::MoreNamesText when it is set, then the fixed
        // English words. For example, 13 names with ten shown end with a line of that text and 3.
        QString words = more.isEmpty() && Global::MoreNamesText ? Global::MoreNamesText() : more;
        if (words.isEmpty())
            words = QStringLiteral("Further files or folders not listed here:");
        lines << words + u' ' + QString::number(names.size() - NamesInABox);
    }
    return lines.join(QStringLiteral("\r\n"));
}

int DefaultAnswer(const MessageRequest& r)
{
    static const int answers[6][3] = {
        {vbOK, vbOK, vbOK},      {vbOK, vbCancel, vbCancel}, {vbAbort, vbRetry, vbIgnore},
        {vbYes, vbNo, vbCancel}, {vbYes, vbNo, vbNo},        {vbRetry, vbCancel, vbCancel},
    };
    // Rows are chosen by button set and columns by default button, and a set with fewer buttons
    // repeats its last one. qBound keeps out-of-range values inside the table. For example,
    // buttons 4 with default 1 gives vbNo.
    return answers[qBound(0, r.buttons, 5)][qBound(0, r.defaultButton, 2)];
}

Dialogs& dialogs()
{
    if (!Global::CurrentDialogs)
        Global::CurrentDialogs = std::make_unique<QtDialogs>();
    return *Global::CurrentDialogs;
}

Dialogs* setDialogs(std::unique_ptr<Dialogs> d)
{
    // Assigning destroys the previous object. Passing null makes the next dialogs() call build a
    // QtDialogs again.
    Global::CurrentDialogs = std::move(d);
    return Global::CurrentDialogs.get();
}

int MsgBox(const QString& text, int style, const QString& title, QWidget* owner)
{
    MessageRequest r;
    r.text = text;
    r.title = title.isEmpty() ? AppTitle : title;
    // For example, style 0x124 gives buttons 4, icon 0x20 and default button 1, taken from bits 8
    // and 9.
    r.buttons = style & 7;
    r.icon = style & 0x70;
    r.defaultButton = (style >> 8) & 3;
    r.owner = owner;
    const int answer = dialogs().message(r);
    // Only a box with more than the OK button runs the looks again.
    if (r.buttons != vbOKOnly)
        LookAgainNow();
    return answer;
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    std::optional<QString> typed = dialogs().input(prompt, title.isEmpty() ? AppTitle : title, defaultText);
    LookAgainNow();
    return typed;
}

QString OpenFileBox(const FileRequest& r)
{
    QString chosen = dialogs().openFile(r);
    LookAgainNow();
    return chosen;
}

QString ChooseFolderBox(const QString& title, const QString& startDir)
{
    QString chosen = dialogs().chooseFolder(title, startDir);
    LookAgainNow();
    return chosen;
}

std::optional<quint32> ChooseColorBox(quint32 initial)
{
    const std::optional<quint32> chosen = dialogs().chooseColor(initial);
    LookAgainNow();
    return chosen;
}

QString QtFileFilter(const QString& uiFilter)
{
    if (!uiFilter.contains(u'|'))
        return uiFilter;
    const QStringList parts = uiFilter.split(u'|');
    QStringList filters;
    // Parts come in pairs of description and patterns, and an odd last part is dropped. For
    // example, "Text (*.txt)|*.txt;*.csv|All|*.*" becomes "Text (*.txt *.csv);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // A description that names its patterns already gets them once.
        const qsizetype open = description.lastIndexOf(u'(');
        // The check open > 0 leaves whole a description that begins with "(".
        if (open > 0 && description.endsWith(u')'))
            description = description.left(open).trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        filters << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters.join(QStringLiteral(";;"));
}
