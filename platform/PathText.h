#pragma once
// Paths as text ("/" between names), worked on without the disk: the parts
// of a path and its cleaned form. The disk itself is reached through
// FileIo and DiskNames only.
#include <QString>

// The last name of `path` (after its last "/"); empty for a path ending in "/".
QString PathFileName(const QString& path);
// `path` without its last name: the folder it lies in, "." for a bare name,
// "/" for a name in the root.
QString PathFolder(const QString& path);
// `path` cleaned: "." and ".." names and repeated "/" resolved as text.
QString CleanPath(const QString& path);
// True when `path` begins at the root.
bool IsAbsolutePath(const QString& path);
// `path` made absolute from the current folder and cleaned.
QString AbsolutePath(const QString& path);
