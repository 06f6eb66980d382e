#pragma once
// Site and product pictures: the shrunken JPEG copy the program keeps of
// every picture it is given, and the rule by which a picture box shows a
// stored picture inside its fixed frame.
#include "platform/AppError.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

class QLabel;

namespace Pictures {
// The box a stored copy must fit, in pixels.
inline constexpr int BoxWidth = 640;
inline constexpr int BoxHeight = 480;
// Frames of the main window's picture boxes, in twips.
inline constexpr int HistoryFrameWidth = 3200;
inline constexpr int HistoryFrameHeight = 2400;
inline constexpr int ModelFrameWidth = 4800;
inline constexpr int ModelFrameHeight = 3600;
inline constexpr double TwipsPerInch = 1440.0;
} // namespace Pictures

// UI text telling the name a picture's copy was given in place of its own.
inline constexpr int UiPictureRenamed = 995;

// `name` with "_" in place of every character that a name kept in a data
// file cannot hold: one code page 932 does not hold (or reads back as
// another), a control character (a line break would split the line) and
// "\" (no entry of a folder here holds it).
QString HeldFileName(const QString& name);

// The name of the copy made of a picture file named `fileName`: the part
// before its last "." as HeldFileName gives it, followed by ".jpg" (empty
// when the name has no ".").
QString PicCopyName(const QString& fileName);

// The name, as `folder` holds it, of its picture file `name`: `name` itself
// when that file exists, else the first file (by name) whose name differs
// from it only in letter case, as the picture lists come from a system that
// ignores case; empty when there is none. Hidden files (".name") count as
// missing; a long path is looked up like any other. Empty too when the disk
// cannot tell (the folder, or one on its way, may not be looked into):
// `unknown`, when given and still empty, then gets the error naming that
// folder (70 Permission denied: {folder}).
QString PictureFileName(const QString& folder, const QString& name,
                        std::optional<AppError>* unknown = nullptr);

// Writes a copy of the picture `source` into `folder` (with or without a
// closing "/"), shrunk in proportion into 640 x 480 pixels when larger
// (drawn at the top left of a white 640 x 480 picture) and stored as JPEG
// at quality 100 under PicCopyName(source's name), or where another file of
// the folder has that name (in any letter case), under the first free of
// that name with "_2", "_3", ... before ".jpg": the copy never replaces
// anything, so a picture another history slot or model refers to stays as
// it is. A file of the name that holds the very same bytes (the same
// picture stored before) is taken as the copy. When the name had to be
// changed for the data files (HeldFileName), the user is told the name.
// A source lying in `folder` itself that is already what a copy would be
// (a JPEG within the box, under a name the data files hold) is used where
// it is: its own name is given and nothing is written. Any other source is
// copied once and never renamed or changed.
// Returns true when the copy is there; `copyName` then gets its name.
// A missing source gives false without a message; any other failure shows
// the error report titled "PicCopySizeDown" with the exclamation icon and
// gives false. Pictures of up to 256 MB of pixels (64 megapixels) are
// read.
bool PicCopySizeDown(const QString& source, const QString& folder, QString* copyName = nullptr);

// The picture file `path`, decoded. A file that is no loadable picture, or
// larger than 256 MB, throws AppError 481 (Invalid picture); a file that
// cannot be read throws its file error.
QImage ReadPicture(const QString& path);

// A stored picture as a window is to show it.
struct LoadedPicture {
    QImage image; // null: nothing to show
    // A path was given and no file is there (FileCheck finds none, and the
    // disk does not merely fail to tell).
    bool missing = false;
    // Why a picture that is, or may be, there cannot be shown, naming it:
    // 481 Invalid picture or the file's read error (70 ...) with the file,
    // or 70 with the folder on its way that may not be looked into.
    std::optional<AppError> error;
};
// The picture file `path` loaded; an empty path gives nothing, neither
// missing nor an error.
LoadedPicture LoadPictureFile(const QString& path);

// The size, in twips, at which a picture of natural size `natural` (twips)
// is shown in a frame of size `frame` (twips): shrunk in proportion until it
// fits, never enlarged. Single-precision results, as the boxes hold them.
QSizeF FitPictureSize(QSizeF natural, QSizeF frame);

// Twips to pixels and back at `dpi` logical dots per inch.
int TwipsToPixels(double twips, double dpi);
double PixelsToTwips(double pixels, double dpi);

// Shows the picture file `path` in `box`, fitted to a frame of
// frameWidth x frameHeight twips at the box's top-left corner (the box's
// position is not changed). An empty path, one naming no file, and a
// picture that cannot be shown leave the box shown, empty and of frame
// size. Gives what LoadPictureFile found, for the caller to name a picture
// that is missing or cannot be shown; nothing is thrown for the picture,
// so that a caller goes on with whatever else it shows.
LoadedPicture FitPictureToFrame(QLabel* box, const QString& path, int frameWidth, int frameHeight);
