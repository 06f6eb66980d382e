#pragma once
// Site pictures of the construction histories (four slots per history) and
// the picture handlers the customer and catalogue tabs share: registration
// (`CmdPicReg`), removal (`MnuPicDelete`) and the slot choice (`OpPicSel`).
// The catalogue's side is catalog/ModelPictures.h.
#include "platform/AppError.h"

#include <QPoint>
#include <QString>

#include <Qt>

struct LoadedPicture;

// The slot choice `OpPicSel`: shows slot `index` of the shown history.
void OpPicSel_Click(int index);
// Picture registration: 0 the shown history's chosen slot, 2 the shown
// module model, 4 the shown power-conditioner model.
void CmdPicReg_Click(int index);
// A mouse button on option `index`: the right button over the chosen slot
// of a picture opens the picture pop-up menu at `globalPos`.
void OpPicSel_MouseDown(int index, Qt::MouseButton button, const QPoint& globalPos);
// The picture pop-up menu's item: clears the reference of the picture shown
// on the tab shown (the picture file stays in its folder).
void MnuPicDelete_Click();

// Names what keeps the customer tab from showing a picture, once since the
// user last chose a customer in the list (a save shows the page again, and
// a slot's choice shows it too): `e` in the error report titled `title`.
void NamePictureOnce(const QString& title, const AppError& e);
// The same for a picture whose file is missing: UI text 571 and the path in
// square brackets, with the exclamation icon.
void NameMissingPictureOnce(const QString& path);
// A picture of the shown page that cannot be shown (`shown`, from
// FitPictureToFrame, of the reference `path`): the customer's folder, or
// the page's, that has gone or been replaced since it was read is named
// once in its place (76, titled `title`); else the picture once, its error
// or, where `missingToo`, its missing file.
void NamePictureNotShown(const QString& title, const QString& path, const LoadedPicture& shown,
                         bool missingToo);
// The user chose a customer: what its pictures lack is named afresh.
void ForgetNamedPictures();

// The folder of history page `page` of the loaded customer as it lies on
// disk (the folder it was read from or last saved to); empty when no saved
// customer is loaded.
QString HistoryFolderPath(int page);
