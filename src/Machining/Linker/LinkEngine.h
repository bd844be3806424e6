#pragma once
#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "Machining/FragOrder/FragOrderTables.h"

class CEntityDatabase;
class EntityList;
class EvaFragAdjacency;
class LiveWorkUnit;

// What the linker loop asks of the engine that joins the ordered frags: each
// frag is handed over with its link entry and left pending until the next
// one (or the last step) decides how it is left; the linked pieces gather in
// an output batch that the loop flushes at every break and at the end.
// One run, one worker thread.
class ILinkEngine
{
public:
    virtual ~ILinkEngine() = default;

    virtual void Prepare(const EntityList& frags, EvaFragAdjacency* adjacency) = 0;
    virtual void LinkFrag(CEntityKey frag, const OrderedFragEntry& link, LiveWorkUnit& unit) = 0;
    // Leaves the pending frag and closes the toolpath (with a rapid break
    // when asked); no frag is pending afterwards.
    virtual void LinkLastFrag(const OrderedFragEntry& link, bool rapidBreak,
                              LiveWorkUnit& unit) = 0;
    virtual bool HasPendingFrag() const = 0;
    // 0 when none is pending or the pending frag is a rapid.
    virtual double PendingFragLength() const = 0;
    // The cutting length handed to the output so far.
    virtual double LinkedCuttingLength() const = 0;
    virtual bool PreviousLinked() const = 0;
    // The lead piece carried across skipped frags into the next link.
    virtual CEntityKey CarriedLeadPiece() const = 0;
    // Hands the batch to the output and empties it.
    virtual void FlushOutput(LiveWorkUnit& unit) = 0;
};

// The 3D length of the frag along its segments; 0 for a frag of rapid moves.
double CuttingLengthOfFrag(CEntityDatabase& database, CEntityKey frag);
