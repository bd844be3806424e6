/*
 * Makes moved copies of another plan's results and lists them in the evaluating plan's first
 * output. Both evaluators turn the formula list into one work plane, empty the output, then walk
 * the members of the input plan's first output, so each run lists its own copies. Work planes are
 * looked up in the store before a new one is made, and the geometry evaluator also remembers, per
 * source plane, the plane that combines it with the plan's. The toolpath evaluator additionally
 * turns the tool from the source's angles to its own, renumbers the copied toolpaths and rewrites
 * the adjacency between them to the new numbers.
 */
#include "plans/Tessellation/EvaTransformationPlans.h"

#include <cmath>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Macro/MacroExpressionCheck.h"
#include "Macro/RuntimeContext.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessWorkPlane.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanOutputCollections.h"
#include "plans/Framework/RestrictedMacroText.h"
#include "plans/Tessellation/TessellationPlanMessages.h"
#include "plans/Tessellation/TransformationPlans.h"

namespace {
namespace P = TransformationParam;

// Chord heights (mm) for arcs that a frame cannot keep as arcs.
constexpr double kTessellationCopyTolerance = 0.001;

// The name a formula is wrapped under for the check; it is also handed to the check beside the
// built-ins.
constexpr char kFormulaFunction[] = "__Temp";
// No rotation. Components run x, y, z, w, so the 1 comes last.
const Quaternion kIdentity{0, 0, 0, 1};

// Compares step by step with exact floating-point equality: steps that differ in the last bit
// count as different.
bool SameSteps(const CWorkPlaneTransform& a, const CWorkPlaneTransform& b)
{
    // Must come first: the loop indexes b by a's size.
    if (a.steps.size() != b.steps.size())
        return false;
    for (std::size_t i = 0; i < a.steps.size(); ++i) {
        const WorkPlaneStep& s = a.steps[i];
        const WorkPlaneStep& t = b.steps[i];
        if (s.kind != t.kind || s.vector.x != t.vector.x || s.vector.y != t.vector.y ||
            s.vector.z != t.vector.z || s.value != t.value)
            return false;
    }
    return true;
}

// Output 0 is the collection that both evaluators read their members from.
CEntityKey FirstOutputOf(CEntityDatabase& database, CEntityKey planKey)
{
    const CEntityHolderR<CPlanBase> plan(&database, planKey);
    return plan->GetOutputKey(0);
}

// Callers pass done as index + 1 from inside a loop over count members, so count is never 0 here
// and the last call reports 1. A null workUnit means nobody is listening.
void SetProgress(LiveWorkUnit* workUnit, std::size_t done, std::size_t count)
{
    if (workUnit)
        workUnit->SetProgress(static_cast<float>(done) / static_cast<float>(count));
}

// The source adjacency with every toolpath number replaced by the numbers of
// its copies: pairs of a toolpath left out go, groups keep their places so
// that the group links still name them.
void MapAdjacency(const CFragAdjacency& source,
                  const std::map<std::int32_t, std::vector<std::int32_t>>& copies,
                  CFragAdjacency& mapped)
{
    // -1 stands for "no toolpath" in a follow pair and maps to itself, so such a pair survives the
    // renumbering. Static, because the lambda hands out a pointer to it.
    static const std::vector<std::int32_t> kNone{-1};
    const auto numbers = [&](std::int32_t number) -> const std::vector<std::int32_t>* {
        if (number == -1)
            return &kNone;
        // Null tells the caller that the toolpath has no copy, which is different from the -1 case
        // above.
        const auto found = copies.find(number);
        return found == copies.end() ? nullptr : &found->second;
    };
    // Every copy of the later toolpath is paired with every copy of the earlier one. With copies 3
    // -> {0} and 4 -> {1, 2}, the pair (4, 3) becomes (1, 0) and (2, 0), and (4, -1) becomes (1,
    // -1) and (2, -1). A pair naming a number without copies is dropped.
    for (const auto& [later, earlier] : source.followPairs) {
        const std::vector<std::int32_t>* laterCopies = numbers(later);
        const std::vector<std::int32_t>* earlierCopies = numbers(earlier);
        if (!laterCopies || !earlierCopies)
            continue;
        for (const std::int32_t a : *laterCopies)
            for (const std::int32_t b : *earlierCopies)
                mapped.followPairs.emplace_back(a, b);
    }
    // A group is added even when none of its toolpaths was copied. With copies 3 -> {0} and 4 ->
    // {1}, the groups {5}, {3, 4} become {}, {0, 1}: the second group is still at index 1.
    for (const std::vector<std::int32_t>& group : source.fragGroups) {
        std::vector<std::int32_t>& into = mapped.fragGroups.emplace_back();
        for (const std::int32_t number : group)
            if (const auto found = copies.find(number); found != copies.end())
                into.insert(into.end(), found->second.begin(), found->second.end());
    }
    mapped.groupLinks = source.groupLinks;
}
}  // namespace

// The plan's own data is not read here; formulae and input are looked up when Evaluate runs.
EvaWorkPlaneTransformationPlan::EvaWorkPlaneTransformationPlan(CEntityDatabase& database,
                                                               CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

EvaWorkPlaneTransformationPlan::~EvaWorkPlaneTransformationPlan()
{
    m_combined.clear();
}

// Gives one real per formula, in list order. It stops at the first formula that is refused or
// fails and returns false with error set; reals then holds just the values before it. An empty
// list succeeds with no reals.
bool EvaluateWorkPlaneFormulae(EvaPlan& evaluator, const StringList& formulae,
                               std::vector<double>& reals, CString& error)
{
    reals.clear();
    for (const CString& formula : formulae.Elements()) {
        // A formula comes from archives too: it may be one expression only,
        // over the plan's parameters and built-ins without effects, so that
        // it can neither close the function it is put in nor reach files.
        error.clear();
        // The single-expression test runs first, since the wrapping relies on it. A formula such
        // as 2*3 is then checked as "real __Temp() { return 2*3; }", where only the functions
        // listed here may be called.
        const bool allowed = IsOneMacroExpression(formula) &&
                             CheckRestrictedMacroText(evaluator.GetPlan(),
                                                      "real " + CString(kFormulaFunction) +
                                                          "() { return " + formula + "; }",
                                                      {"abs",           "fabs",
                                                       "square",        "cube",
                                                       "sqrt",          "log",
                                                       "log10",         "floor",
                                                       "ceil",          "pow",
                                                       "round",         "radians",
                                                       "arg",           "integer",
                                                       "RoundUp",       "sin",
                                                       "asin",          "tan",
                                                       "atan",          "cos",
                                                       "acos",          "MakePoint",
                                                       "GetXPosition",  "GetYPosition",
                                                       "GetZPosition",  "GetOrdinateValue",
                                                       "Distance",      "Distance2D",
                                                       "DotProd",       "size",
                                                       "min",           "max",
                                                       "inch",          "toinch",
                                                       "GetSinglet",    "IsParameter",
                                                       "EvaluateB",     "EvaluateI",
                                                       "EvaluateR",     "EvaluateA",
                                                       "EvaluateRL",    "EvaluateIL",
                                                       "IsNullKey",     "PlanTypeNumber",
                                                       "IsFiveAxisPlan"},
                                                      {kFormulaFunction}, error);
        // The bare formula is executed, not the wrapped text, and only once the check has passed.
        // The result must be exactly one finite number, so infinities and NaN never reach a
        // matrix.
        RealList value;
        if (!allowed || !evaluator.RunContext().ExecuteCode(&value, formula, "real") ||
            value.Size() != 1 || !std::isfinite(value.Elements().front())) {
            // A message already set by the check is more specific, so the general one is used only
            // when there is none.
            if (error.empty())
                error = MessageText(kMsgTessellationBadWorkPlane);
            return false;
        }
        reals.push_back(value.Elements().front());
    }
    return true;
}

// Returns kNoEntity on every refusal, after writing the reason to the log, so callers only need to
// stop.
CEntityKey EvaWorkPlaneTransformationPlan::CreateWorkPlaneFromFormulae()
{
    StringList formulae;
    GetStringListParameter(P::WorkplaneFormulae, formulae);
    std::vector<double> reals;
    CString error;
    if (!EvaluateWorkPlaneFormulae(*this, formulae, reals, error)) {
        CLogFilePtr(kLogError, &Database()).AppendString(error);
        return kNoEntity;
    }
    // Each step takes five reals: 10 values make two steps, 12 are refused.
    if (reals.size() % 5 != 0) {
        CLogFilePtr(kLogError, &Database()).AppendString(MessageText(kMsgTessellationBadWorkPlane));
        return kNoEntity;
    }
    // Evaluated only when no value is cached yet; the result is cached for later reads.
    int repeat = 1;
    if (!FindCachedIntParameter(P::RepeatCount, repeat)) {
        EvaluateIntParameter(P::RepeatCount, repeat);
        CacheIntParameter(P::RepeatCount, repeat);
    }
    const CWorkPlaneTransform steps = CWorkPlaneTransform::FromRealList(reals);
    // Tested before any plane is built, so a huge repeat count is refused without building its
    // steps.
    if (RepeatedStepCount(steps, repeat) > kMaxWorkPlaneSteps) {
        CLogFilePtr(kLogError, &Database())
            .AppendString(MessageText(kMsgWorkPlaneTooManySteps,
                                      static_cast<long long>(RepeatedStepCount(steps, repeat)),
                                      static_cast<long long>(kMaxWorkPlaneSteps)));
        return kNoEntity;
    }
    return FindOrCreateWorkPlane(steps, repeat);
}

// Returns a stored plane with the same matrix and the same steps, or commits a new one. The search
// reads the stored planes one after another, so its cost grows with their number.
CEntityKey
EvaWorkPlaneTransformationPlan::FindOrCreateWorkPlane(const CWorkPlaneTransform& transform,
                                                      std::int32_t count)
{
    // A local scratch plane that gives the steps and matrix to compare with; it is not put in the
    // store.
    CTessWorkPlane wanted;
    wanted.SetTransform(transform, count);
    std::vector<float> matrix;
    wanted.transform.GetMatrix4x4(matrix);
    // Every run would otherwise leave new planes bound to no output.
    CEntityDatabase& database = Database();
    const EntityList planes = database.GetEntityStore().GetKeysOfType(kTypeTessWorkPlane);
    for (const CEntityKey key : planes.Elements()) {
        const CEntityHolderR<CTessWorkPlane> plane(&database, key);
        std::vector<float> other;
        plane->transform.GetMatrix4x4(other);
        // Equal matrices alone are not enough, because different step lists can multiply out to
        // the same matrix. The steps are compared only once the matrices agree.
        if (other == matrix && SameSteps(plane->transform, wanted.transform))
            return key;
    }
    // The holder fills in key as it creates the plane. Its scope closes before the commit, so that
    // the write access has ended by then.
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessWorkPlane> plane(&database, kTypeTessWorkPlane, key);
        plane->SetTransform(transform, count);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Joins the plane a member already lies in with the plan's plane. Results are remembered by
// sourcePlane alone, so one evaluator must be given the same planPlane on every call.
CEntityKey EvaWorkPlaneTransformationPlan::GetCombinedWorkPlane(CEntityKey sourcePlane,
                                                                CEntityKey planPlane)
{
    if (sourcePlane == kNoEntity)
        return planPlane;
    const auto cached = m_combined.find(sourcePlane);
    if (cached != m_combined.end())
        return cached->second;
    // The source's steps come first and the plan's are appended; order matters because
    // transformations do not commute in general.
    CWorkPlaneTransform combined;
    {
        const CEntityHolderR<CTessWorkPlane> source(&Database(), sourcePlane);
        combined = source->transform;
    }
    {
        const CEntityHolderR<CTessWorkPlane> plan(&Database(), planPlane);
        combined.AppendSteps(plan->transform);
    }
    // The count is 1 because the plan's repeat count was applied when its own plane was made;
    // repeating here would repeat the source's steps as well.
    const CEntityKey key = FindOrCreateWorkPlane(combined, 1);
    m_combined.emplace(sourcePlane, key);
    return key;
}

// Returns the output's key so that a caller can attach to the emptied collection again.
CEntityKey EvaWorkPlaneTransformationPlan::EmptyFirstOutput()
{
    const CEntityKey output = GetPlan().GetOutputKey(0);
    CEntityHolderW<CEntityCollection> collection;
    collection.Attach(&Database(), output);
    collection->Clear();
    return output;
}

// Copies each member of the input geometry, whatever its type, through the plan's work plane.
bool EvaWorkPlaneTransformationPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // Comes before the output is emptied: with a bad formula the run stops and the previous
    // members stay listed.
    const CEntityKey w = CreateWorkPlaneFromFormulae();
    if (w == kNoEntity)
        return false;
    CEntityDatabase& database = Database();
    // The member list is copied out so that the source collection is not held open while copies
    // are made.
    EntityList members(false);
    {
        const CEntityHolderR<CTessCollection> source(
            &database, FirstOutputOf(database, FindInputKey(GetPlan(), P::Geometry)));
        members = source->GetMembers();
    }
    // A run lists its own copies, not those and the previous run's.
    EmptyFirstOutput();
    const std::int32_t outputId = static_cast<std::int32_t>(GetPlan().Outputs().at(0).parameterId);
    const std::vector<CEntityKey>& keys = members.Elements();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The copy is created with the member's own type number, so a curve yields a curve and a
        // surface a surface.
        CEntityKey copy = kNoEntity;
        {
            const CEntityHolderR<CTessGeometryBase> member(&database, keys[i]);
            // A member without a plane gets w itself; otherwise c is the member's plane followed
            // by w. Both are passed on: w as the move to apply, c as the combined plane.
            const CEntityKey c = GetCombinedWorkPlane(member->workPlaneKey, w);
            CEntityHolderW<CTessGeometryBase> made(
                &database, static_cast<std::uint32_t>(member->GetTypeNumber()), copy);
            made->TransformFrom(*member, w, c, kTessellationCopyTolerance,
                                kTessellationCopyTolerance, kIdentity, kIdentity);
        }
        // Committed after both holders are released and before the output refers to it.
        database.GetEntityStore().CommitEntity(copy);
        GetPlan().AddToOutputCollection(outputId, copy);
        SetProgress(workUnit, i + 1, keys.size());
    }
    return true;
}

EvaTransformToolpathFragPlan::EvaTransformToolpathFragPlan(CEntityDatabase& database,
                                                           CEntityKey planKey)
    : EvaWorkPlaneTransformationPlan(database, planKey)
{
}

// Copies toolpath fragments instead of plain geometry. Settings and angles go to the output first,
// then the fragments are copied and numbered, and the adjacency comes last because it needs the
// finished number map.
bool EvaTransformToolpathFragPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    const CEntityKey sourceKey = FirstOutputOf(database, FindInputKey(GetPlan(), P::Geometry));
    const CEntityKey outputKey = EmptyFirstOutput();
    const std::int32_t outputId = static_cast<std::int32_t>(GetPlan().Outputs().at(0).parameterId);
    const SAngleTriple own{GetAngleParameter(P::ToolARotation), GetAngleParameter(P::ToolBRotation),
                           GetAngleParameter(P::ToolCRotation)};
    EntityList members(false);
    SAngleTriple source{};
    CEntityKey sourceAdjacency = kNoEntity;
    bool passes = false;
    {
        const CEntityHolderR<CTessBoundaryCollection> from(&database, sourceKey);
        CEntityHolderW<CTessBoundaryCollection> to;
        to.Attach(&database, outputKey);
        // Must precede the angle assignments, which replace the copied source angles with the
        // plan's own. It also brings over the adjacency key that is read from the output below.
        to->CopySettings(*from);
        to->aRotation = own.a;
        to->bRotation = own.b;
        to->cRotation = own.c;
        source = {from->aRotation, from->bRotation, from->cRotation};
        members = from->GetMembers();
        // Only a passes collection carries an adjacency; for other boundary collections passes
        // stays false and the last step is skipped.
        if (auto* copied = dynamic_cast<CMachiningPassesCollection*>(to.Get())) {
            passes = true;
            sourceAdjacency = copied->fragAdjacencyKey;
            // The copies are new toolpaths: the source's adjacency names others.
            copied->fragAdjacencyKey = kNoEntity;
        }
    }
    const CEntityKey w = CreateWorkPlaneFromFormulae();
    if (w == kNoEntity)
        return false;
    // q1 is the source's tool rotation and r2 the conjugate of the plan's, which for a unit
    // quaternion is its inverse. A quarter turn about z, (0, 0, 0.707, 0.707), becomes (0, 0,
    // -0.707, 0.707).
    const Quaternion q1 = QuaternionFromEulerAngles(source);
    const Quaternion q2 = QuaternionFromEulerAngles(own);
    const Quaternion r2{-q2.x, -q2.y, -q2.z, q2.w};

    // Filled while copying and read by MapAdjacency. One source number may have several copies
    // when several fragments share it.
    std::map<std::int32_t, std::vector<std::int32_t>> copies;  // source number -> copy numbers
    std::int32_t placed = 0;
    const std::vector<CEntityKey>& keys = members.Elements();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        CFragQueriesHolder frag(database, keys[i], kIdentity, 0);
        // Fragments of no length get no copy and no number, so adjacency pairs naming only them
        // vanish. They still count towards progress.
        if (frag->GetCachedFragLength() > 0) {
            CEntityKey copy = kNoEntity;
            frag->CreateTransformedFrag(copy, w, kNoEntity, q1, r2);
            // Stays -1 when the source toolpath is not a CTessToolpath and so has no number.
            std::int32_t sourceNumber = -1;
            {
                const CEntityHolderR<CTessLinearBase> toolpath(&database,
                                                               frag->GetFrag().toolpathKey);
                if (const auto* numbered = dynamic_cast<const CTessToolpath*>(toolpath.Get()))
                    sourceNumber = numbered->toolpathNumber;
            }
            // The copied fragment is read just for its toolpath's key and released before that
            // toolpath is opened for writing.
            CEntityKey copiedToolpath = kNoEntity;
            {
                const CEntityHolderR<CToolpathFrag> made(&database, copy);
                copiedToolpath = made->toolpathKey;
            }
            {
                CEntityHolderW<CTessToolpath> toolpath;
                toolpath.Attach(&database, copiedToolpath);
                // Copies are numbered from 0 without gaps, in member order. If sources 7, 8 and 9
                // are copied and 8 has no length, 7 becomes 0 and 9 becomes 1.
                toolpath->toolpathNumber = placed;
            }
            // The increment comes after the number was given to the toolpath, so map and toolpath
            // agree.
            copies[sourceNumber].push_back(placed++);
            GetPlan().AddToOutputCollection(outputId, copy);
        }
        SetProgress(workUnit, i + 1, keys.size());
    }

    // Runs after the loop, since a pair can name toolpaths copied at any point in it. Without a
    // source adjacency the output keeps kNoEntity.
    if (passes && sourceAdjacency != kNoEntity) {
        CEntityKey adjacencyKey = kNoEntity;
        {
            const CEntityHolderR<CFragAdjacency> adjacency(&database, sourceAdjacency);
            CEntityHolderW<CFragAdjacency> made(&database, kTypeFragAdjacency, adjacencyKey);
            MapAdjacency(*adjacency, copies, *made);
        }
        database.GetEntityStore().CommitEntity(adjacencyKey);
        // The output is attached afresh, as its first holder was released before the copying; the
        // key is set only once the new adjacency is committed.
        CEntityHolderW<CMachiningPassesCollection> output;
        output.Attach(&database, outputKey);
        output->fragAdjacencyKey = adjacencyKey;
    }
    return true;
}
