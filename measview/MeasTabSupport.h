#pragma once
// What the handlers of the measurement-data tab share: the list, the guard
// flags held for the life of a scope, and the list kept from drawing while
// many cells change. Only measview's own sources include this.
#include "common/Controls.h"
#include "measview/TickMemory.h"
#include "platform/FlexGrid.h"

#include <QString>

// The measurement list MfgMeasList of the main window (nullptr before it).
inline FlexGrid* MeasGrid()
{
    return MainControl<FlexGrid>(QStringLiteral("MfgMeasList"));
}

// Sets a guard flag for the life of the object and puts it back as it was on
// every way out, a failure included, so that no handler is left dead.
class FlagScope {
  public:
    explicit FlagScope(bool& flag) : flag(flag), before(flag) { flag = true; }
    ~FlagScope() { flag = before; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag;
    bool before;
};

// The rows of the loaded history take the ticks its tick memory holds on
// disk now (each row by its file's name) where another writer changed that
// memory since this window last read or wrote it; record `handled` keeps
// its own (the tick a handler is making), and so do all rows where the
// memory on disk cannot be placed (the user is told that its ticks are
// cleared). Changed rows get their tick cell and colour. Returns the tick
// memory as read, for the totals to be written over. Throws the classic
// error naming CheckMemory.csv or the tick names when either is there but
// cannot be read: nothing may then be written. measview/MeasViewTab.cpp.
TickMemoryOnDisk TakeTicksOnDisk(FlexGrid* grid, int handled = -1);

// Connects the list's ticks, scrolling and mouse, the all button and the
// edit box to their handlers (measview/MeasTicks.cpp).
void ConnectMeasTicks(QObject* form);
