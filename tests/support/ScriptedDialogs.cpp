/*
 * Implements the scripted Dialogs. Each request is first appended to `log` as a RecordedDialog.
 * Then the front of the one shared answer queue is taken, whatever its kind, and used only when
 * its type fits this dialog; otherwise the dialog falls back to its default, as with an empty
 * queue. Boxes and messages() read the log back for assertions, and installScriptedDialogs hands a
 * fresh instance to setDialogs while the test keeps a plain pointer to it.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <utility>

int ScriptedDialogs::message(const MessageRequest& r)
{
    RecordedDialog d;
    d.kind = RecordedDialog::Message;
    d.message = r;
    d.title = r.title;
    log.append(d);
    if (whileNextMessageShown)
        std::exchange(whileNextMessageShown, nullptr)();
    if (!answers.empty()) {
        auto a = answers.front();
        answers.pop_front();
        if (auto* v = std::get_if<int>(&a))
            return *v;
        // A mismatched answer, such as answerText or answerCancel, is still consumed and the box
        // gets DefaultAnswer, so every later answer shifts by one.
        ADD_FAILURE() << "message box answered with a non-message answer: " << r.text.toStdString();
    }
    return DefaultAnswer(r);
}

std::optional<QString> ScriptedDialogs::input(const QString& prompt, const QString& title,
                                              const QString& defaultText)
{
    RecordedDialog d;
    d.kind = RecordedDialog::Input;
    d.prompt = prompt;
    d.title = title;
    d.defaultText = defaultText;
    log.append(d);
    if (!answers.empty()) {
        auto a = answers.front();
        answers.pop_front();
        if (auto* v = std::get_if<QString>(&a))
            return *v;
    }
    return std::nullopt;
}

QString ScriptedDialogs::openFile(const FileRequest& r)
{
    RecordedDialog d;
    d.kind = RecordedDialog::OpenFile;
    d.prompt = r.title;
    d.title = r.title;
    // The file filter is kept in defaultText, and the title in both prompt and title.
    d.defaultText = r.filter;
    log.append(d);
    if (whileNextFileDialogOpen)
        std::exchange(whileNextFileDialogOpen, nullptr)();
    if (!answers.empty()) {
        auto a = answers.front();
        answers.pop_front();
        if (auto* v = std::get_if<QString>(&a))
            return *v;
    }
    return QString();
}

std::optional<quint32> ScriptedDialogs::chooseColor(quint32 initial)
{
    RecordedDialog d;
    d.kind = RecordedDialog::Color;
    // The initial colour is recorded as its decimal number, so 255 is logged as "255".
    d.defaultText = QString::number(initial);
    log.append(d);
    if (!answers.empty()) {
        auto a = answers.front();
        answers.pop_front();
        if (auto* v = std::get_if<quint32>(&a))
            return *v;
    }
    return std::nullopt;
}

QString ScriptedDialogs::chooseFolder(const QString& title, const QString& startDir)
{
    RecordedDialog d;
    d.kind = RecordedDialog::Folder;
    d.prompt = title;
    d.title = title;
    d.defaultText = startDir;
    log.append(d);
    if (!answers.empty()) {
        auto a = answers.front();
        answers.pop_front();
        if (auto* v = std::get_if<QString>(&a))
            return *v;
    }
    return QString();
}

QStringList Boxes(const ScriptedDialogs& d)
{
    QStringList out;
    for (const RecordedDialog& r : d.log)
        if (r.kind == RecordedDialog::Message)
            out << r.message.title + u'|' + r.message.text;
    return out;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const RecordedDialog& d : log)
        if (d.kind == RecordedDialog::Message)
            out.append(d.message.text);
    return out;
}

ScriptedDialogs* installScriptedDialogs()
{
    auto d = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs* p = d.get();
    // Ownership passes to setDialogs; the returned pointer refers to the installed instance.
    setDialogs(std::move(d));
    return p;
}
