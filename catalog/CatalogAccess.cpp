/*
 * Gives the module and power-conditioner catalogues one interface chosen by side: each function
 * uses the module tables and selection globals when side equals Catalog::ModuleSide, and the
 * power-conditioner ones for any other value. Lookups go through makerOf and modelOf, which turn
 * an index out of range into nullptr, so callers get an empty string, zero or -1 instead.
 * FindMaker and FindModel scan in order through the same accessors.
 */
#include "catalog/CatalogAccess.h"

#include "catalog/CatalogGlobals.h"
#include "catalog/ModelFiles.h"
#include "common/AppGlobals.h"
#include "common/Language.h"

namespace {

// A maker counts only below `count`, the makers in use, not the table's full size; a negative
// index gives nullptr.
template <class Table> auto* makerOf(Table& table, std::int32_t count, int maker)
{
    return maker >= 0 && maker < count ? &table[std::size_t(maker)] : nullptr;
}

// A model must be below both ModelCount and the size of Models, so a count larger than the vector
// still gives nullptr; a null maker passes through as nullptr.
template <class Maker> auto* modelOf(Maker* maker, int model)
{
    return maker && model >= 0 && model < maker->ModelCount && std::size_t(model) < maker->Models.size()
               ? &maker->Models[std::size_t(model)]
               : nullptr;
}

bool moduleSide(int side)
{
    return side == Catalog::ModuleSide;
}

} // namespace

// A reference, so callers set the selection through it, as with CurMaker(side) = -1.
std::int32_t& CurMaker(int side)
{
    return moduleSide(side) ? Global::CurModuleMaker : Global::CurPowConMaker;
}

std::int32_t& CurModel(int side)
{
    return moduleSide(side) ? Global::CurModuleModel : Global::CurPowConModel;
}

std::int32_t MakerCount(int side)
{
    return moduleSide(side) ? Global::ModuleMakerCount : Global::PowConMakerCount;
}

QString MakerNameAt(int side, int maker)
{
    if (moduleSide(side)) {
        const auto* m = makerOf(Global::ModuleCatalog, Global::ModuleMakerCount, maker);
        return m ? m->MakerName : QString();
    }
    const auto* m = makerOf(Global::PowConCatalog, Global::PowConMakerCount, maker);
    return m ? m->MakerName : QString();
}

std::int32_t ModelCountAt(int side, int maker)
{
    if (moduleSide(side)) {
        const auto* m = makerOf(Global::ModuleCatalog, Global::ModuleMakerCount, maker);
        return m ? m->ModelCount : 0;
    }
    const auto* m = makerOf(Global::PowConCatalog, Global::PowConMakerCount, maker);
    return m ? m->ModelCount : 0;
}

QString ModelCodeAt(int side, int maker, int model)
{
    if (moduleSide(side)) {
        const auto* m = modelOf(makerOf(Global::ModuleCatalog, Global::ModuleMakerCount, maker), model);
        return m ? m->ModelCode : QString();
    }
    const auto* m = modelOf(makerOf(Global::PowConCatalog, Global::PowConMakerCount, maker), model);
    return m ? m->ModelCode : QString();
}

int FindMaker(int side, const QString& name)
{
    const int n = MakerCount(side);
    for (int i = 0; i < n; ++i)
        if (MakerNameAt(side, i) == name)
            return i;
    return -1;
}

int FindModel(int side, int maker, const QString& code)
{
    const int n = ModelCountAt(side, maker);
    for (int i = 0; i < n; ++i)
        if (ModelCodeAt(side, maker, i) == code)
            return i;
    return -1;
}

// True only while both the current maker and model index a loaded model.
bool ModelSelected(int side)
{
    return SelectedPictureFile(side) != nullptr;
}

// Points into the catalogue table, so a write through it changes the model record itself.
QString* SelectedPictureFile(int side)
{
    if (moduleSide(side)) {
        auto* m = modelOf(makerOf(Global::ModuleCatalog, Global::ModuleMakerCount, Global::CurModuleMaker),
                          Global::CurModuleModel);
        return m ? &m->PictureFile : nullptr;
    }
    auto* m = modelOf(makerOf(Global::PowConCatalog, Global::PowConMakerCount, Global::CurPowConMaker),
                      Global::CurPowConModel);
    return m ? &m->PictureFile : nullptr;
}

QString ModelPictureFolder(int side, const QString& maker)
{
    return MakerFolder(side, maker) + u'/' + LanguageFolderName(moduleSide(side) ? 541 : 542);
}
