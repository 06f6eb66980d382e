/*
 * Splits, cleans and resolves slash-separated paths with Qt helpers; only AbsolutePath reads the
 * current folder.
 */
#include "platform/PathText.h"

#include <QDir>
#include <QFileInfo>

QString PathFileName(const QString& path)
{
    // With no "/", lastIndexOf gives -1 and the whole path is returned.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString PathFolder(const QString& path)
{
    return QFileInfo(path).path();
}

QString CleanPath(const QString& path)
{
    return QDir::cleanPath(path);
}

bool IsAbsolutePath(const QString& path)
{
    return QDir::isAbsolutePath(path);
}

QString AbsolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
