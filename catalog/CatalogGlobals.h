#pragma once
// Shared state of this subsystem, in namespace Global (see app/Global.h).
#include "catalog/CatalogRecords.h"
#include "common/SeenFiles.h"

#include <QString>

#include <array>
#include <cstdint>

// The model a side shows and its file as this window read it when it
// showed the model, or as it last wrote it.
struct ShownModelFile {
    QString maker;
    QString code;
    SeenFile file;
};

namespace Global {

// The two catalogues, each a table of 256 makers that lives for the whole
// run. Makers 0 .. count - 1 are in use, in listing order.
inline ModuleCatalogTable ModuleCatalog;
inline PowConCatalogTable PowConCatalog;
inline std::int32_t ModuleMakerCount = 0;
inline std::int32_t PowConMakerCount = 0;

// The catalogue selection of each side (modules, power conditioners): maker
// and model index, -1 for none. A model index always indexes the models of
// the maker index of the same side.
inline std::int32_t CurModuleMaker = -1;
inline std::int32_t CurModuleModel = -1;
inline std::int32_t CurPowConMaker = -1;
inline std::int32_t CurPowConModel = -1;

// The full path of the product picture shown in ImgModule_0 (modules) and
// ImgModule_1 (power conditioners); empty while the box shows none.
inline std::array<QString, 2> ShownModelPicturePath;

// The file of the model shown on each side (modules, power conditioners)
// as read when it was shown: a registration writes only over that file as
// it was, never over a change another copy of the program or an editor
// saved meanwhile.
inline std::array<ShownModelFile, 2> ShownModelFiles;

// What the folder of the maker chosen on each side held when its models
// were read and listed (the maker's choice), with what this window made
// there since: Delete Maker deletes nothing that came in since (a model
// another copy of the program registered, a picture, a document).
inline std::array<SeenTree, 2> ShownMakerTrees;

} // namespace Global
