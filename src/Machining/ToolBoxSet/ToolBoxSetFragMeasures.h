#pragma once
#include <memory>

#include "Core/ValueList.h"
#include "Machining/Toolpath/FragSetMeasures.h"

class CEntityDatabase;
class EvaBase;

// The frag trimming's and frag distances' measures over a tool box set the
// caller holds, and over a new set of frags: the makers installed at load.
std::unique_ptr<IFragSetMeasures> MakeToolBoxSetFragMeasures(EvaBase& toolBoxSet);
std::unique_ptr<IFragSetMeasures> MakeToolBoxSetOverFrags(CEntityDatabase& database,
                                                          const EntityList& keys);
