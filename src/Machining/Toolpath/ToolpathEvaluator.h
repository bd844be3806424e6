#pragma once
#include <cstdint>
#include <memory>

#include "Core/Quaternion.h"
#include "Core/EntityKey.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathSegment.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathCollections.h"

class CEntityDatabase;
class CFragIterator;

// Walks the whole toolpath of a plan or of a machining-passes collection,
// segment by segment across its frags, and presents each valid segment as a
// ToolpathSegment, in the collection's rotated frame when asked. Callers make
// one on the stack, test fragCount, read segment after construction and
// after each successful Next. Holds the collection for reading while it
// lives; one thread.
class CToolpathEvaluator
{
public:
    // A collection key is walked directly; a plan key walks the plan's output
    // MachiningPasses (machining plans) or Toolpath (every other plan); a
    // plan without that output leaves the walker empty.
    CToolpathEvaluator(CEntityDatabase* database, CEntityKey key, std::int32_t rotate);
    ~CToolpathEvaluator();
    CToolpathEvaluator(const CToolpathEvaluator&) = delete;
    CToolpathEvaluator& operator=(const CToolpathEvaluator&) = delete;

    // To the first valid segment; when there is none a warning line is
    // written and the walker behaves as empty.
    bool GotoStart();
    // False after the last valid segment.
    bool Next();
    bool LoadFrag();
    bool LoadSegment();

    // The output Tessellations of the surfaces plan the walked toolpath was
    // computed from, or the null key.
    CEntityKey FindSurfaceTessellations(CEntityKey& tessellations);

    // The frag the current segment belongs to.
    CEntityKey CurrentFragKey() const;
    // The current frag's pass has a tool axis at every point.
    bool CurrentFragHasAxisVectors() const;

    CEntityDatabase* database;
    CEntityKey key;
    CEntityHolderR<CMachiningPassesCollection> collection;  // empty when none was found
    std::uint64_t fragCount = 0;
    std::int32_t rotate;
    Cxyz<double> rotationAngles;  // A, B, C in radians
    Quaternion rotation{0, 0, 0, 1};
    std::uint64_t fragIndex = 0;
    CFragQueriesHolder fragEvaluator;
    std::unique_ptr<CFragIterator> iterator;
    ToolpathSegment segment;
};
