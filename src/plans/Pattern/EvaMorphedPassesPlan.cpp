/*
 * Builds passes that change shape gradually between drive boundaries and ties neighbouring passes
 * together. BuildPattern copies the boundaries, bridges a lone pair, derives graph, strips and
 * regions from them, and has the strips fill one shared work object that the base turns into
 * polylines. Rows tie the stages together: LinkPass takes the record and the output frag of the
 * same row. The boundaries, graph and records stay in the plan between runs, so BuildPattern
 * replaces them each time.
 */
#include "plans/Pattern/EvaMorphedPassesPlan.h"

#include <cmath>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Quaternion.h"
#include "Display/EvaToolpathFrag.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Pattern/MorphBridges.h"
#include "plans/Pattern/PatternMessages.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kParamDriveBoundaries = 6803;
constexpr std::int32_t kParamSpiralLinearisationTolerance = 6742;
constexpr std::int32_t kOutputBoundaries = 6980;

// Whether every point of a lies within tolerance of a point of b.
bool PointsLieOn(const MorphBoundary& a, const MorphBoundary& b, double tolerance)
{
    // Only stored positions are compared, not the segments between them: a point halfway along a
    // 10 mm segment is 5 mm from both ends and does not count as near.
    for (std::size_t i = 0; i < a.Count(); ++i) {
        const Cxy<double> p = a.Point(i);
        bool near = false;
        for (std::size_t j = 0; j < b.Count() && !near; ++j) {
            const Cxy<double> q = b.Point(j);
            near = std::hypot(p.x - q.x, p.y - q.y) <= tolerance;
        }
        if (!near)
            return false;
    }
    // Without this test an empty boundary would pass, since the loop finds no point that fails.
    return a.Count() > 0;
}
}  // namespace

EvaMorphedPassesPlan::EvaMorphedPassesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaGridPassesPlan(database, planKey)
{
}

EvaMorphedPassesPlan::~EvaMorphedPassesPlan()
{
    // m_boundaries is a member and is destroyed after this body, so it outlives both the records
    // and the graph.
    PassRecords.clear();
    Graph.reset();
}

void EvaMorphedPassesPlan::ReadDriveBoundaries(MorphBoundaryList& boundaries)
{
    CEntityKey driveKey = kNoEntity;
    TryGetEntityKeyParameter(kParamDriveBoundaries, driveKey);
    CEntityHolderR<CPlanBase> drive(&Database(), driveKey);
    CEntityHolderR<CTessBoundaryCollection> collection(&Database(),
                                                       drive->FindOutputKey(kOutputBoundaries));
    const Quaternion identity{0, 0, 0, 1};
    for (const CEntityKey key : collection->GetMembers().Elements()) {
        // A member must be a frag; the whole boundary it was cut from is
        // taken, not the frag's own stretch.
        EvaluatorHolder<EvaToolpathFrag> frag(Database(), key, identity, 0);
        CEntityHolderR<CToolpathFrag> fragEntity(&Database(), key);
        CEntityHolderR<CTessBoundary> boundary(&Database(), fragEntity->toolpathKey);
        // One entry a member, without a check for repeats: two frags cut from one boundary give
        // two equal entries.
        boundaries.push_back(CopyMorphBoundary(*boundary));
    }
}

MorphPassSettings EvaMorphedPassesPlan::ReadPassSettings()
{
    MorphPassSettings settings;
    // With the switch off the stored maximum is ignored and -1, which no length can have, is
    // passed on.
    settings.ThinSegmentLengthMax =
        GetBoolParameter(ThinSegmentLengthMaxEnable) ? GetRealParameter(ThinSegmentLengthMax) : -1;
    settings.JoinGaps = GetRealParameter(JoinGaps);
    settings.ThinSegmentLengthMin = GetRealParameter(ThinSegmentLengthMin);
    settings.SpiralLinearisationTolerance = GetRealParameter(kParamSpiralLinearisationTolerance);
    settings.MachStepover = RequireStepover();
    return settings;
}

void EvaMorphedPassesPlan::BuildPattern()
{
    PassRecords.clear();
    m_boundaries.clear();
    ReadDriveBoundaries(m_boundaries);
    // Two drive curves on one another bound no patch, and the graph drops
    // the sections between them as empty.
    const double tolerance = GetRealParameter(kParamSpiralLinearisationTolerance);
    // Both directions are needed, as a short curve lying on part of a long one passes only one of
    // them. This must be decided before the bridges are added, because they take the list past two
    // entries.
    const bool coincide = m_boundaries.size() == 2 &&
                          PointsLieOn(m_boundaries[0], m_boundaries[1], tolerance) &&
                          PointsLieOn(m_boundaries[1], m_boundaries[0], tolerance);
    if (m_boundaries.size() == 2)
        AddMorphBridges(m_boundaries, GetDatabase());
    Graph = std::make_unique<MorphGraph>(m_boundaries, GetDatabase());
    Graph->BuildBoundaryGraph();
    Graph->BuildPatches();

    TArray<MorphStrip> strips;
    BuildMorphStrips(*Graph, ReadPassSettings(), strips);
    TArray<MorphRegion> regions;
    BuildMorphRegions(strips, regions);

    MorphPassWork work;
    work.records = &PassRecords;
    work.clip = [this](PatternPieces& pieces, const FMsArray& points, std::span<const FGridC> grids,
                       std::size_t first) { ClipPassesToBoundaries(pieces, points, grids, first); };
    // StripOrder holds indices into strips, so a strip that no region names makes no passes.
    for (const MorphRegion& region : regions)
        for (const std::int32_t s : region.StripOrder)
            strips[static_cast<std::size_t>(s)].MakePasses(work, m_boundaries);

    // Coinciding drives that still gave passes are not reported. The warning does not stop the
    // run, which goes on with empty lists.
    if (coincide && work.grids.empty())
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendString(MessageText(kMsgMorphDrivesCoincide, tolerance));
    TArray<FGridC> views;
    for (const TGridC& grid : work.grids)
        views.emplace_back(grid);
    BuildPassPolylines(work.pieces, {}, FMsArray(work.points), views);
    LinkMorphPassRecords(PassRecords, strips);
}

void EvaMorphedPassesPlan::LinkPass(std::size_t row)
{
    if (row == 0 || row >= PassRecords.size())
        return;
    const auto& frags = OutputFrags().Elements();
    const std::size_t written = frags.size();
    const auto link = [&](std::int32_t j, bool before) {
        // Only passes written already: the later pass of two makes the link.
        const auto index = static_cast<std::size_t>(static_cast<std::uint32_t>(j));
        // If rows 3 and 7 name each other, the call for row 3 does nothing and the call for row 7
        // makes the link, so it is made once.
        if (j < 0 || index >= row || row >= written)
            return;
        if (frags[index] == kNoEntity || frags[row] == kNoEntity)
            return;
        if (before)
            LinkFrags(frags[index], frags[row]);
        else
            LinkFrags(frags[row], frags[index]);
    };
    const MorphPassRecord& record = PassRecords[row];
    for (const std::int32_t j : record.Before)
        link(j, true);
    // These partners follow this pass although they were written earlier: row 5 with 4 in After
    // links 5 to 4, against the row order.
    for (const std::int32_t j : record.After)
        link(j, false);
}
