#!/usr/bin/env python3
"""The one door to the disk: fails when a file-system call appears outside platform/.

Every open, status call, listing, creation, rename and removal of a path goes
through platform/, which reaches a path by its own bytes on disk (a data folder
copied from Windows holds code page 932 names that Qt's file classes and a
UTF-8 spelling cannot reach). This check reads the sources of app/, common/,
customers/, catalog/, instrument/, measview/ and report/ (launcher/, tests/
and bench/ aside) and names every line that calls the disk by itself: Qt's
file classes, std::filesystem and streams, the C and POSIX file calls, the
bytes-on-disk header of platform/, pictures read or written by path, the Qt
classes that read or write a file of their own by its path (settings, Qt's
translations, fonts, libraries), and the desktop opener or any other program
started directly. File and folder dialogs are no such call.

  scripts/disk-door-check.py [ROOT]     check the tree at ROOT (default: this one)
  scripts/disk-door-check.py --self-test
                                        plant each kind of call in a scratch
                                        tree and make sure the check fails on it
"""
import os
import re
import sys
import tempfile

CHECKED = ["app", "common", "customers", "catalog", "instrument", "measview", "report"]
SUFFIXES = (".cpp", ".h")

RULES = [
    ("a Qt file class",
     re.compile(r"\b(QFile|QFileInfo|QDir|QDirIterator|QSaveFile|QTemporaryFile|QTemporaryDir|QLockFile|"
                r"QStorageInfo|QFileSystemWatcher|QFileSystemModel|QFileDevice)\b")),
    ("std::filesystem or a file stream",
     re.compile(r"std::filesystem|\bfs::|<filesystem>|<fstream>|\bstd::[io]?fstream\b")),
    ("a system header of file calls", re.compile(r"#\s*include\s*<(dirent\.h|sys/stat\.h|fcntl\.h)>")),
    ("a C or POSIX file call",
     re.compile(r"(?<![\w.>])(::|std::)(open|openat|creat|fopen|freopen|unlink|unlinkat|rmdir|mkdir|mkdirat|"
                r"renameat2?|realpath|stat|lstat|fstatat|access|faccessat|chdir|opendir|fdopendir|readdir|"
                r"scandir|symlink|symlinkat|link|linkat|chmod|fchmodat|chown|truncate|utimes?|utimensat|"
                r"statfs|statvfs)\s*\(")),
    ("a C file call", re.compile(r"(?<![\w.>])(fopen|freopen|opendir)\s*\(")),
    ("remove or rename of a path by the C library",
     re.compile(r"(?<![\w.>])(::|std::)?(remove|rename)\s*\([^;]*(constData|c_str|encodeName|data\(\))|"
                r"(?<![\w.>:])::(remove|rename)\s*\(|\bstd::rename\s*\(")),
    ("the bytes on disk, which never leave platform/", re.compile(r"platform/DiskBytes\.h|\bDiskPath(At)?\s*\(")),
    ("a picture read or written by path",
     re.compile(r"\bQImage(Reader|Writer)\s*\w*\s*\((?!\s*&)(?!\s*\))|"
                r"\b(QImage|QPixmap|QIcon|QMovie)\s*\w*\s*\(\s*(QStringLiteral|QString\b|\"|\w*([Pp]ath|[Ff]ile)\b)|"
                r"\.(load|save)\s*\(\s*(QStringLiteral|QString\b|\"|\w*([Pp]ath|[Ff]ile)\b)")),
    ("a Qt class that reads or writes a file by its path",
     re.compile(r"\b(QSettings|QLibrary|QPluginLoader|QResource::registerResource|QFontDatabase::addApplicationFont|"
                r"QPdfWriter|QTextDocumentWriter|QSvgRenderer|QSvgGenerator)\b|(\.|->)load\s*\(\s*QLocale\b")),
    ("the desktop opener started directly", re.compile(r"\b(QDesktopServices|QProcess)\b|setOutputFileName")),
    ("a program started by the C library",
     re.compile(r"(?<![\w.>:])(std::)?(system|popen)\s*\(|"
                r"(?<![\w.>])(::)?(execl|execlp|execle|execv|execvp|execvpe|posix_spawnp?)\s*\(")),
]


def strip_comments(text):
    """The text with comments blanked out, line breaks kept (strings are left as they are)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"' and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def findings(root):
    found = []
    for folder in CHECKED:
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = strip_comments(f.read())
                relative = os.path.relpath(path, root)
                for number, line in enumerate(text.split("\n"), 1):
                    for why, rule in RULES:
                        if rule.search(line):
                            found.append((relative, number, why, line.strip()))
                            break
    return found


def check(root):
    found = findings(root)
    by_file = {}
    for f in found:
        by_file.setdefault(f[0], []).append(f)
    failed = False
    for relative, lines in sorted(by_file.items()):
        failed = True
        for relative_, number, why, line in lines:
            print(f"{relative_}:{number}: {why} outside platform/: {line}")
    if failed:
        print("Reach the disk through platform/ (FileIo, DiskNames, FolderReader) instead.")
        return 1
    print("disk door: no file-system call outside platform/")
    return 0


PLANTED = [
    'QFile f(path);',
    'if (QFileInfo(path).isFile()) {}',
    'const QStringList n = QDir(folder).entryList();',
    'QDirIterator it(folder);',
    'std::filesystem::remove_all(p);',
    'namespace fs = std::filesystem;',
    '#include <sys/stat.h>',
    'if (::unlink(raw) != 0) {}',
    'int fd = ::open(name, O_RDONLY);',
    'FILE* f = fopen(name, "r");',
    'std::remove(QFile::encodeName(path).constData());',
    'std::remove(bytes.constData());',
    '#include "platform/DiskBytes.h"',
    'const QByteArray raw = DiskPath(path);',
    'QImageReader reader(path);',
    'QImage picture(path);',
    'QPixmap pixmap(filePath);',
    'QImage image; image.load(path);',
    'QDesktopServices::openUrl(url);',
    'QLockFile lock(name);',
    '::rename(from, to);',
    'std::rename(from, to);',
    '::remove(name);',
    'QSettings settings(path, QSettings::IniFormat);',
    'translator->load(QLocale(QLocale::Japanese), "qtbase", "_", folder);',
    'QFontDatabase::addApplicationFont(fontPath);',
    'std::system("xdg-open folder");',
    'FILE* p = popen(command, "r");',
    '::execvp(argv[0], argv);',
]

CLEAN = [
    'QImageReader reader(&buffer);',
    'QImage out(w, h, QImage::Format_RGB32);',
    'names.erase(std::remove_if(names.begin(), names.end(), pred), names.end());',
    'const QString chosen = ShowOpenFile(request);',
    'QFileDialog dialog;',
    'buffer.open(QIODevice::ReadOnly);',
    '// QFile and ::unlink are named in a comment only',
    'painter.save();',
    'if (cutDone.load(std::memory_order_acquire)) {}',
    'names.erase(std::remove(names.begin(), names.end(), name), names.end());',
    'const QLocale here = QLocale::system();',
    'QFontDatabase::addApplicationFontFromData(bytes);',
    'if (box.exec() != QDialog::Accepted) {}',
]


def self_test():
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "common"))
        path = os.path.join(root, "common", "Planted.cpp")
        for snippet, wanted in [(s, True) for s in PLANTED] + [(s, False) for s in CLEAN]:
            with open(path, "w", encoding="utf-8") as f:
                f.write("void planted()\n{\n    " + snippet + "\n}\n")
            got = bool(findings(root))
            if got != wanted:
                failures += 1
                print(f"self-test: {'missed' if wanted else 'wrongly flagged'}: {snippet}")
        # launcher/ and tests/ are no part of it.
        os.remove(path)
        for folder in ("launcher", "tests"):
            os.makedirs(os.path.join(root, folder))
            with open(os.path.join(root, folder, "Own.cpp"), "w", encoding="utf-8") as f:
                f.write("QFile f(path);\n")
        if findings(root):
            failures += 1
            print("self-test: launcher/ or tests/ was checked")
    if failures:
        return 1
    print(f"disk door self-test: {len(PLANTED)} planted calls found, {len(CLEAN)} clean lines passed")
    return 0


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        sys.exit(self_test())
    sys.exit(check(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
