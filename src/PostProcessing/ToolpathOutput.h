#pragma once
#include "Core/Cxyz.h"
#include "Core/EntityKey.h"

class CEntityDatabase;
class CMacroRuntimeContext;

// Hands a whole toolpath (a plan or a passes collection) to the post program
// running in the context, move by move, in the collection's frame: first its
// start point through "OutputPointMultiAxis" when the toolpath carries a tool
// axis at every point, else "OutputPoint"; then each segment, an arc through
// "OutputArc" (flagged when it climbs), a line's end point as the first call.
// A toolpath without a start segment makes no call; a run without a database
// is the run-time error.
void OutputToolpath(CMacroRuntimeContext& context, CEntityKey tapeFile, CEntityKey toolpath);

// The toolpath has a start segment and a tool axis at every point of its pass.
bool ToolpathHasAxisVectors(CEntityDatabase& database, CEntityKey toolpath);
// The start of the toolpath's walk, (0, 0, 0) without a start segment.
Cxyz<double> GetFirstToolpathPoint(CEntityDatabase& database, CEntityKey toolpath);
