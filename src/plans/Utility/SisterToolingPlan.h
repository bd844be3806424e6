#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "Core/Cxyz.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

class CPipeThinToolpath;

namespace SisterParam {
inline constexpr std::int32_t ToolpathIn = 6966;
inline constexpr std::int32_t ProtectedSurfaces = 7288;
inline constexpr std::int32_t Surfaces = 6831;
inline constexpr std::int32_t ConstraintBoundaries = 6977;
inline constexpr std::int32_t NumberSisterTools = 7342;
inline constexpr std::int32_t IndexSisterTool = 7343;
inline constexpr std::int32_t SearchLeadOutDistance = 7345;
inline constexpr std::int32_t SearchLeadInDistance = 7723;
inline constexpr std::int32_t LinkRampHeightOffset = 6956;
inline constexpr std::int32_t MachiningPasses = 6832;
inline constexpr std::int32_t Toolpath = 6960;
inline constexpr std::int32_t LinkSafeZ = 6755;
inline constexpr std::int32_t LinkZClearance = 6756;
inline constexpr std::int32_t LinkClearSurfaceBy = 6952;
inline constexpr std::int32_t LinkCurlOverradius = 6947;
inline constexpr std::int32_t Tessellations = 6810;
}  // namespace SisterParam

// A plan that shares one linked toolpath among sister tools: it cuts the
// toolpath into pieces of about equal cutting length at retracts, plunges
// or open frags between closed ones, and outputs the piece of its tool
// index with new leads, approach and retract. Locked like any entity.
class CToolpathSisterToolingPlan : public CMachiningBasePlan
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CToolpathSisterToolingPlan();

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1, then the machining plan; else 5712
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// One piece of the source frag list: the runs of frags at which it begins
// (normally the lead-in) and ends (normally the lead-out), by index.
struct SisterToolPiece
{
    std::int64_t startFirst, startLast, endFirst, endLast;
    bool operator==(const SisterToolPiece&) const = default;
};

// What the cut search reads of one source frag.
struct SSisterFrag
{
    double cuttingLength;  // 0 for a frag of a rapid toolpath
    std::int32_t kind;     // the toolpath type recorded in the frag
    bool closed;
};

struct SSisterSearch
{
    std::int32_t tools = 1;
    double lookAhead = 1000;      // mm of cutting length searched past the ideal cut
    double lookBehind = 1000;     // mm before it within which a retract is taken
    bool closedFragRule = false;  // area clearance and core roughing toolpaths
};

// The pieces for the tools, cut near each tool's share of what is left;
// none for no frags. Progress runs over the frags when a unit is given.
std::vector<SisterToolPiece> ComputeSisterToolPieces(const std::vector<SSisterFrag>& frags,
                                                     const SSisterSearch& search,
                                                     LiveWorkUnit* unit);

// Splits the input toolpath and writes the piece of its tool index, with
// rebuilt leads, approach and retract, into its output. One run, one thread.
class EvaToolpathSisterToolingPlan : public EvaMachiningBasePlan
{
public:
    EvaToolpathSisterToolingPlan(CEntityDatabase& database, CEntityKey planKey);

    // False, with a warning, when the tool index is beyond the pieces made.
    bool Evaluate(LiveWorkUnit* workUnit) override;

    // The facts of each source frag; a member that is not a frag raises 5715.
    std::vector<SSisterFrag> ReadSisterFrags(const std::vector<CEntityKey>& frags);
    // The piece as the plan's output.
    void WriteSisterToolPiece(const SisterToolPiece& piece, const std::vector<CEntityKey>& frags);

private:
    bool EvaluateSisterTooling(LiveWorkUnit& unit);
    // The lowest tip height over each point at which the plan's tool, grown
    // by a rapid's margin, stands clear of the surfaces.
    std::vector<double> RapidClearHeights(const std::vector<Cxyz<double>>& points);
};

// The pieces of the writer, each answering the keys of the frags it wrote,
// none when there was nothing to write. X raises the rebuilt leads.
EntityList BuildSisterLeadIn(std::int64_t first, std::int64_t last,
                             const std::vector<CEntityKey>& frags, double x,
                             CEntityDatabase& database);
EntityList BuildSisterLeadOut(std::int64_t first, std::int64_t last,
                              const std::vector<CEntityKey>& frags, double x,
                              CEntityDatabase& database);
// The tool's rotation (radians) decides the tilted form, with the curl-over
// radius of the input plan.
struct SSisterLink
{
    double safeZ = 0;
    double clearance = 0;  // H
    double a = 0, b = 0, c = 0;
    double curlRadius = 0;
};
EntityList BuildSisterApproach(const SSisterLink& link, const Cxyz<double>& point,
                               CEntityDatabase& database);
EntityList BuildSisterRetract(const SSisterLink& link, const Cxyz<double>& point,
                              CEntityDatabase& database);
