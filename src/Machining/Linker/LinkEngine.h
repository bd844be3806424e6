#pragma once
#include <functional>

#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "Machining/FragOrder/FragOrderTables.h"

class CEntityDatabase;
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
    virtual double CarriedHeight() const = 0;
    // Hands the batch to the output and empties it.
    virtual void FlushOutput(LiveWorkUnit& unit) = 0;
};

// Receives a batch of linked frag keys, in cutting order, for the output.
using LinkOutputSink = std::function<void(const EntityList& batch, LiveWorkUnit& unit)>;

// The engine that joins nothing: every frag goes to the output as it was
// ordered, with no leads, links or retracts between them.
class CPlaceholderLinkEngine final : public ILinkEngine
{
public:
    CPlaceholderLinkEngine(CEntityDatabase& database, LinkOutputSink sink);

    void Prepare(const EntityList& frags, EvaFragAdjacency* adjacency) override;
    void LinkFrag(CEntityKey frag, const OrderedFragEntry& link, LiveWorkUnit& unit) override;
    void LinkLastFrag(const OrderedFragEntry& link, bool rapidBreak, LiveWorkUnit& unit) override;
    bool HasPendingFrag() const override { return m_pending != kNoEntity; }
    double PendingFragLength() const override { return m_pendingLength; }
    double LinkedCuttingLength() const override { return m_linkedLength; }
    bool PreviousLinked() const override { return m_previousLinked; }
    double CarriedHeight() const override { return 0; }
    void FlushOutput(LiveWorkUnit& unit) override;

private:
    void ReleasePending();

    CEntityDatabase* m_database;
    LinkOutputSink m_sink;
    EntityList m_batch{false};
    CEntityKey m_pending = kNoEntity;
    double m_pendingLength = 0;
    double m_linkedLength = 0;
    bool m_previousLinked = false;
};

// The 3D length of the frag along its segments; 0 for a frag of rapid moves.
double CuttingLengthOfFrag(CEntityDatabase& database, CEntityKey frag);
