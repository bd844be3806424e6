/*
 * Measures a frag through a query holder, answering 0 for move class 0 before the cached length is
 * asked for.
 */
#include "Machining/Linker/LinkEngine.h"

#include "Core/Quaternion.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"

double CuttingLengthOfFrag(CEntityDatabase& database, CEntityKey frag)
{
    CFragQueriesHolder queries(database, frag, Quaternion{0, 0, 0, 1}, 0);
    if (queries->GetFrag().moveClass == 0)
        return 0;
    return queries->GetCachedFragLength();
}
