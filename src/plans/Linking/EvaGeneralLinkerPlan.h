#pragma once
#include <memory>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/FragOrder/FragOrderTables.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/LinkerInput.h"
#include "Machining/Linker/LinkerSettings.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

class CPassPreProcessor;
class ILinkEngine;
class SampleSpacingTest;

// The one evaluator of every linking plan: reads the source plan's passes,
// tidies and orders the frags (drilling cycles by their own tour), prepares
// the box sets of the surfaces and of the protected surfaces over the
// passes, and walks the ordered frags through the link engine into the
// plan's Toolpath output, breaking the toolpath where the cutting length
// since the last break would pass MaxCuttingDist. One run, one worker
// thread. It is what the link moves read of the linker, and what the
// engine asks of its plan.
class EvaGeneralLinkerPlan : public EvaMachiningBasePlan,
                             public ILinkMoveLinker,
                             public ILinkerEngineHost
{
public:
    EvaGeneralLinkerPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaGeneralLinkerPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;

    // The linker proper over the ordered frags.
    void EvaGeneralLinker(LiveWorkUnit& unit);
    // The drilling-cycle ordering; false when it fails or there is nothing.
    bool OrderCycles(LiveWorkUnit& unit);
    // Records a frag the engine could not reach in the InaccessiblePasses
    // output, with how far its passes span for the warning.
    void AddInaccessibleFrag(CEntityKey frag, double span);
    // Names each level whose every frag was out of reach: the linked
    // toolpath leaves that level standing whole.
    void WarnOfLevelsOutOfReach();
    void WarnOfEveryPassFilteredOut(const EntityList& given);
    // Warns where the passes given are so many that linking them takes long.
    void WarnOfManyPasses();

    // Takes the engine that joins the frags in place of the one held.
    void SetLinkEngine(std::unique_ptr<ILinkEngine> engine);
    // The frags after ordering, and one link entry per frag and a closing one.
    const EntityList& FragKeys() const { return m_frags; }
    const std::vector<OrderedFragEntry>& LinkRecords() const { return m_links; }
    const SLinkerSettings& Settings() const { return m_settings; }
    bool HasProtectedBoxSet() const { return m_protected.Get() != nullptr; }
    const SLinkerContext& Context() const { return m_context; }
    // The engine of the run, when it is the linking engine.
    CLinkerEngine* LinkerEngine() { return dynamic_cast<CLinkerEngine*>(m_engine.get()); }

    // ILinkMoveLinker
    const CCutter& MachiningCutter() const override { return GetCutter(); }
    const CCutter& ClearanceCutter() const override { return LinkClearanceCutter(); }
    EvaBoxSet& SurfacesBoxSet() override { return Surfaces(); }
    EvaBoxSet* ProtectedBoxSet() override { return m_protected.Get(); }
    std::int32_t PassesFamily() const override { return m_settings.PassesKind; }
    bool HorizontalAreaRegions() const override;
    double LeadInRadius() const override { return m_settings.LinkVerticalLeadInRadius; }
    double LeadOutRadius() const override { return m_settings.LinkVerticalLeadOutRadius; }
    double LevelStep() const override;
    double LevelHeightAbove(const CFragQueries& frag) override;
    double RampHeightOffset() const override { return m_settings.LinkRampHeightOffset; }
    double CurlOverRadius() const override { return m_settings.LinkCurlOverradius; }
    double CurlDownRadius() const override { return m_settings.LinkCurlDownRadius; }
    SDropContact DropLinkCutter(const Cxyz<double>& point, double startHeight) override;
    const SampleSpacingTest& SpacingTest() const override;
    double ClearancePlaneHeight() const override { return m_context.EffectiveZClearance; }
    CEntityDatabase& Database() override { return EvaMachiningBasePlan::Database(); }
    double SurfaceRampTangentFactor() override;
    double LowestLinkHeight() override;
    CLinkModelBounds* SharedModelBounds() override { return &m_modelBounds; }

    // ILinkerEngineHost
    ILinkMoveLinker& MoveLinker() override { return *this; }
    void RecordInaccessibleFrag(CEntityKey frag, double span) override
    {
        AddInaccessibleFrag(frag, span);
    }
    void OutputLinkedFrags(const EntityList& batch, LiveWorkUnit& unit) override
    {
        TrimPassesToBoundaries(batch, unit);
    }
    bool NearTrimBoundary(const Cxyz<double>& point) override;
    bool NearestExtensionBoundaryPoint(const Cxy<double>& point, Cxy<double>& nearest) override;

private:
    void PrepareBoxSets(LiveWorkUnit& unit);
    // Whether the horizontal lead radii and the steps the ramps take fit the
    // part; where one is far wider, the failure is logged.
    bool LengthsFitThePart();
    double FragLength(CEntityKey frag);

    SLinkerSettings m_settings;
    SLinkerContext m_context;
    CLinkerInput m_input;
    EntityList m_frags{false};
    std::vector<CEntityKey> m_inaccessible;
    // How far each of them reaches across, in their order.
    std::vector<double> m_inaccessibleSpans;
    std::unique_ptr<CPassPreProcessor> m_preProcessor;
    std::unique_ptr<ILinkEngine> m_engine;
    std::vector<OrderedFragEntry> m_links;
    // Over the sets PrepareBoxSets made: forgotten whenever it makes them.
    static constexpr std::size_t kModelBoundsKept = 4096;
    CLinkModelBounds m_modelBounds{kModelBoundsKept};
    EvaluatorHolder<EvaBoxSet> m_protected;
    mutable std::unique_ptr<SampleSpacingTest> m_spacing;
};
