#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/RestFinishing/FilletContext.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/Tools/Cutter.h"
#include "plans/Framework/Machining/EvaPencilNetPlan.h"

// The pencil limits of neighbouring samples of the net, then the two
// contact settings of the machining base.
struct SPencilSpacing
{
    std::optional<SampleSpacingTest> test;
    std::int32_t contactMode = -1;
    bool classifiedTwo = false;
};

// The evaluator of the rest finishing passes plan (5248): it traces where a
// larger ball-nosed reference cutter touches two surfaces at once, cuts
// those pencil chains into runs that the constraint boundaries keep, and
// makes the fillets of left-over material along them, orders them into
// sequences and projects the plan's own cutter along and across them into
// the output passes, chained in the frag adjacency for the rest finishing
// linking plan. One run, one worker thread; the chain lists and the fillets
// live on its private heap and go with the evaluator, whatever ends the run.
class EvaRestFinishingPassesPlan : public EvaPencilNetPlan
{
public:
    EvaRestFinishingPassesPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaRestFinishingPassesPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;

    // The stages of a run, in order.
    // Builds the pencil net for the cutter now in the tool slot; false,
    // with nothing built, when the boundaries have no region.
    bool ReadInputs(LiveWorkUnit& unit);
    // Cuts the net's paths into chains, completes their ends, then repairs
    // and cleans them.
    void BuildPencilChains(LiveWorkUnit& unit);
    // A chain end with one contact takes its two contacts from the nearest
    // ends of other chains within 0.05 of the corner radius, or goes.
    void RepairSingleContactEnds();
    // Drops items repeating their predecessor's position, then the chains
    // left with one item.
    void CleanChains();
    // Drops the chains whose two contact paths the boundaries cut down to
    // (almost) nothing; the paths themselves are not kept. The paths are
    // written through the run's write trimmer, or the one given.
    void TestContactPaths(TList<PencilChain>& chains);
    void TestContactPaths(TList<PencilChain>& chains, IPassTrimmer* trimmer);
    // The last steps once the passes are written: their shaft profile when
    // the plan asks for it (to the end of the unit), then the commit of the
    // frag adjacency that the linking plan follows; the chain lists go.
    void ProfileAndCommitPasses(LiveWorkUnit& unit);

    // What every toolpath of the run is written through: the surface
    // trimmer while trimming to the surfaces simultaneously, else nothing.
    // Asked for with no trimmer set up, the plan is refused rather than
    // written untrimmed.
    IPassTrimmer* WriteTrimmer();
    bool TrimsToSurfacesWhileWriting() const { return m_trimToSurfacesSimultaneously; }
    // The fillets, then, once PrepareFilletPlan has run, their sequences
    // and pass positions.
    void BuildFillets();
    // What the fillet code reads of this plan, for the plan's own cutter.
    void PrepareFilletPlan();
    // The projected passes of every sequence as toolpaths of the output, one
    // frag group a sequence, each group followed by the next.
    void WriteProjectedPasses(LiveWorkUnit& unit);
    void WriteProjectedSequences(TList<CProjectedFilletSequence>& projected);
    // The intermediate toolpath of one pass; a closed pass is closed only
    // when its ends meet or the move between them is clear of the part.
    void FillPipeThinToolpath(bool closed, ProjectedPass& pass);

    bool PencilOverthicknessIsZero() const override { return m_zeroOverthickness; }

    const CCutter& ReferenceCutter() const { return m_referenceCutter; }
    FullPencilNet& PencilNet() { return m_net; }
    PencilChainLists& PencilChains() { return m_chains; }
    CFilletContext& FilletContext() { return m_fillets; }
    const SPencilSpacing& PencilSpacing() const { return m_spacing; }

private:
    void BuildReferenceCutter();
    // The contact path of one side of the chain, written and trimmed; the
    // keys of every entity it made are added to scratch.
    EntityList WriteContactPath(const PencilChain& chain, bool firstSide, IPassTrimmer* trimmer,
                                EntityList& scratch);

    bool m_trimToSurfacesSimultaneously = false;
    double m_maxVerticalStepforward = 0;
    double m_chordChangeThreshold = 0;
    double m_minFragLength = 0;
    FullPencilNet m_net;
    SPencilSpacing m_spacing;
    SFilletPlan m_filletPlan;
    CFilletContext m_fillets;
    CCutter m_referenceCutter;
    bool m_zeroOverthickness = false;
    PencilChainLists m_chains;
};
