#pragma once
// The files of a folder tree read as a test compares them, thousands of
// times over in the write-fault harness: straight through the system calls,
// with one buffer for every file, instead of a Qt file object and its
// buffers per file (each allocation is dear under the sanitizers, and
// dearer in a process that has just forked a child).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

enum class TreeEntries {
    Files,        // files and links to files, hidden ones too (QDir::Files | QDir::Hidden)
    FilesAndOther // and whatever is neither a file nor a folder: pipes, sockets, devices,
                  // links that lead nowhere (QDir::Files | QDir::Hidden | QDir::System)
};

// Calls `f` for every entry of `which` kind below `root`, at every level,
// in no particular order: its path from `root` (the names as Qt decodes
// them, "/" between them) and its bytes, or nullptr where it cannot be
// read (anything but a file or a link to one is not read). Enters every
// folder, hidden ones too, but no link to a folder. The bytes are valid
// only during the call.
void ForEachFileBelow(const QString& root, TreeEntries which,
                      const std::function<void(const QString& relative, const QByteArrayView* bytes)>& f);

// Removes `path` and everything below it, links without following them;
// true when nothing of it is left.
bool RemoveTestTree(const QString& path);
