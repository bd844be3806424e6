/*
 * Splits a finished toolpath into pieces of about equal cutting length, one for each of several
 * identical tools, and writes the piece of one tool. The source's frags are reduced to length,
 * kind and closedness, a scan over these facts picks the places to cut, and the piece with the
 * plan's index goes to WriteSisterToolPiece. Pieces are ranges of indices into the source's frag
 * list, so facts and keys must keep the same order. Each run computes the whole split anew, so the
 * plans of one set fit together only with the same source, tool count and search distances.
 */
#include "plans/Utility/SisterToolingPlan.h"

#include <algorithm>
#include <numbers>
#include <optional>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/Utility/ToolpathUtilityMessages.h"

namespace {

const CMacroType kEntity{MACRO_FLAG_SINGLET, MACRO_TYPE_ENTITY};
// Rotations nearer than this give the frags one frame.
constexpr double kSameToolAxis = 1e-5;

// The unbroken run of frags of the kind from first on: its last index.
std::int64_t RunEnd(const std::vector<SSisterFrag>& frags, std::int64_t first, std::int32_t kind)
{
    // The frag at first is not tested itself, so a run of one gives first back.
    std::int64_t last = first;
    while (last + 1 < static_cast<std::int64_t>(frags.size()) &&
           frags[static_cast<std::size_t>(last + 1)].kind == kind)
        ++last;
    return last;
}

// Where a piece may end. With startAtEnd the next piece starts on the frag at last itself, as with
// an open frag, which the new tool then cuts; otherwise it starts at the first plunge from last
// on.
struct SEndRun
{
    std::int64_t first = -1, last = -1;
    bool startAtEnd = false;
};

// From frag i on: a retract run ends the search at once; a plunge or an
// open frag between closed ones ends it once more than the look-ahead of
// cutting length lies behind, the open frag winning.
std::optional<SEndRun> SearchAhead(const std::vector<SSisterFrag>& frags, std::int64_t i,
                                   const SSisterSearch& search)
{
    const auto n = static_cast<std::int64_t>(frags.size());
    double sum = 0;
    std::int64_t plunge = -1;
    std::int64_t open = -1;
    // False at first, so frag i itself cannot be the open one: a closed frag must have been passed
    // on this walk.
    bool previousClosed = false;
    for (std::int64_t j = i; j < n; ++j) {
        const SSisterFrag& f = frags[static_cast<std::size_t>(j)];
        if (f.kind == kTypeTessToolpathRampUp)
            return SEndRun{j, RunEnd(frags, j, kTypeTessToolpathRampUp), false};
        if (plunge == -1 && f.kind == kTypeTessToolpathRampDown)
            plunge = j;
        else if (search.closedFragRule && open == -1 && !f.closed && previousClosed && j + 1 < n &&
                 frags[static_cast<std::size_t>(j + 1)].closed)
            open = j;
        // With a look-ahead of 1000 and frags of 600, a plunge of 0 and 500, the sum passes the
        // limit at the third frag (1100) and the plunge is taken. Had that third frag been a
        // retract, the retract would have won.
        sum += f.cuttingLength;
        if (sum > search.lookAhead && (plunge != -1 || open != -1)) {
            if (open != -1)
                return SEndRun{open, open, true};
            return SEndRun{plunge, plunge, false};
        }
        previousClosed = f.closed;
    }
    // The frags ran out first. A plunge or open frag seen on the way is not used if the sum never
    // passed the look-ahead; the caller then leaves the rest as one last piece.
    return std::nullopt;
}
}  // namespace

std::vector<SisterToolPiece> ComputeSisterToolPieces(const std::vector<SSisterFrag>& frags,
                                                     const SSisterSearch& search,
                                                     LiveWorkUnit* unit)
{
    std::vector<SisterToolPiece> pieces;
    const auto n = static_cast<std::int64_t>(frags.size());
    // Without frags there is no length to share and no last frag to end on.
    if (n == 0)
        return pieces;
    std::vector<double> cum(frags.size());
    double running = 0;
    for (std::size_t i = 0; i < frags.size(); ++i)
        cum[i] = running += frags[i].cuttingLength;
    const double total = cum.back();
    std::int32_t remaining = search.tools;
    double target = total / search.tools;
    double length = 0;
    // s1 to s2 is the plunge run that starts the current piece, e1 to e2 the latest retract run
    // found suitable to end it, with -1 for none yet.
    std::int64_t s1 = 0, s2 = 0, e1 = -1, e2 = -1;
    bool inRun = false;
    std::int64_t reported = 0;
    std::int64_t i = 0;
    while (i < n) {
        const SSisterFrag& frag = frags[static_cast<std::size_t>(i)];
        length += frag.cuttingLength;
        std::int64_t position = i;
        std::int64_t next = i + 1;
        if (length >= target) {
            bool startAtEnd = false;
            // e1 and e2 keep their values after a cut, so a run that has already ended the piece
            // before must not end this one as well. Only then, or with no run remembered, is a
            // place looked for ahead.
            const bool endedLast =
                !pieces.empty() && pieces.back().endFirst == e1 && pieces.back().endLast == e2;
            if (e1 == -1 || endedLast) {
                const std::optional<SEndRun> found = SearchAhead(frags, i, search);
                if (!found)
                    break;
                e1 = found->first;
                e2 = found->last;
                startAtEnd = found->startAtEnd;
            }
            pieces.push_back({s1, s2, e1, e2});
            // Pieces past the tools are dropped below whatever follows, and a
            // start found behind the scan must not keep it going for ever.
            if (pieces.size() > static_cast<std::size_t>(std::max(search.tools, 1)))
                break;
            if (startAtEnd) {
                s1 = e2;
            } else {
                // Stays n when no plunge follows the end: the scan then stops and no further piece
                // is opened.
                s1 = n;
                for (std::int64_t j = e2; j < n; ++j)
                    if (frags[static_cast<std::size_t>(j)].kind == kTypeTessToolpathRampDown) {
                        s1 = j;
                        break;
                    }
            }
            s2 = s1 < n ? RunEnd(frags, s1, kTypeTessToolpathRampDown) : n;
            position = s2;
            // This may lie before i. If the retract at 5 was remembered, the target was reached at
            // 9 and the plunge is at 6, the scan goes back to 7, so that the lengths of 7 to 9
            // count for the new piece.
            next = s2 + 1;
            length = 0;
            --remaining;
            // What is left is shared out anew, so a late cut does not shorten the last piece
            // alone: of 900 for three tools, a first piece ending at 340 instead of 300 leaves
            // (900 - 340) / 2 = 280 for each of the others.
            if (remaining >= 1)
                target = (total - cum[static_cast<std::size_t>(e2)]) / remaining;
        }
        // Remembers retracts shortly before the target: with a target of 3000 and a look-behind of
        // 1000, those met once the length is over 2000. A later run replaces an earlier one, while
        // neighbouring frags of one run only move its end.
        if (target - length < search.lookBehind && frag.kind == kTypeTessToolpathRampUp) {
            if (inRun)
                e2 = position;
            else
                e1 = e2 = position;
            inRun = true;
        } else {
            inRun = false;
        }
        // The scan can step back after a cut; this keeps the progress from going back with it.
        if (unit && i + 1 > reported) {
            unit->SetProgress(static_cast<float>(i) / static_cast<float>(n));
            reported = i + 1;
        }
        i = next;
    }
    // The rest after the last cut, or the whole toolpath if there was none. After the break for
    // too many pieces it adds one more, which the resize drops.
    if (s2 < n - 1)
        pieces.push_back({s1, s2, n - 1, n - 1});
    if (pieces.size() > static_cast<std::size_t>(std::max(search.tools, 1)))
        pieces.resize(static_cast<std::size_t>(std::max(search.tools, 1)));
    if (!pieces.empty()) {
        // The last piece kept takes everything up to the final frag, so dropped pieces lose no
        // cutting. An endFirst of n - 1 also tells WriteSisterToolPiece to keep the source's own
        // ending instead of building a lead-out and a retract.
        pieces.back().endFirst = n - 1;
        pieces.back().endLast = n - 1;
    }
    return pieces;
}

CToolpathSisterToolingPlan::CToolpathSisterToolingPlan()
    : CMachiningBasePlan(kTypeToolpathSisterToolingPlan)
{
    using namespace SisterParam;
    const CString& help = PlanWords().undocumentedParameter;
    DeclareInput(ToolpathIn, kInputDependent, kNoEntity, true, help);
    DeclareInput(ProtectedSurfaces, kInputDependent, kNoEntity, true, help);
    // Declared before the machining groups so that these defaults win.
    const SParameterRow rows[] = {
        {Surfaces, kEntity, kUnitPlain, "EvaluateE( EvaluateE(ToolpathIn(),6832), 6831)", "true",
         "true", help},
        {ConstraintBoundaries, kEntity, kUnitPlain,
         "EvaluateE( EvaluateE(ToolpathIn(),6832), 6977)", "true", "true", help},
        {NumberSisterTools, MachType::Int, kUnitPlain, "1", "DDV_MinInt(%1, 1)", "true",
         "Number of sister tools to use."},
        {IndexSisterTool, MachType::Int, kUnitPlain, "1",
         "DDV_MinMaxInt(%1, 1, NumberSisterTools())", "true", help},
        {SearchLeadOutDistance, MachType::Real, kUnitDistance, "1000", "DDV_MinDistance(%1, 0.)",
         "true", help},
        {SearchLeadInDistance, MachType::Real, kUnitDistance, "1000", "DDV_MinDistance(%1, 0.)",
         "true", help},
        {LinkRampHeightOffset, MachType::Real, kUnitDistance, "EvaluateR(ToolpathIn(), 6956)",
         "DDV_MinDistance(%1, 0)", "true", help},
        {MachiningPasses, kEntity, kUnitPlain, "EvaluateE(ToolpathIn(), 6832)", "true", "true",
         help},
    };
    // The surfaces and boundaries default to those of the passes plan behind the source toolpath,
    // the same plan that MachiningPasses defaults to.
    DeclareParameterRows(*this, rows);
    DeclareMachiningParameters(*this, kTypeToolpathSisterToolingPlan);
}

void CToolpathSisterToolingPlan::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    CMachiningBasePlan::Save(archive);
}

void CToolpathSisterToolingPlan::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    // An older version is refused as well as a newer one, before the base class reads its part.
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    CMachiningBasePlan::Load(archive);
}

bool CToolpathSisterToolingPlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(SisterParam::Toolpath, kTypeTessToolpathCollection, true,
                        PlanWords().undocumentedParameter);
}

EvaToolpathSisterToolingPlan::EvaToolpathSisterToolingPlan(CEntityDatabase& database,
                                                           CEntityKey planKey)
    : EvaMachiningBasePlan(database, planKey)
{
}

std::vector<SSisterFrag>
EvaToolpathSisterToolingPlan::ReadSisterFrags(const std::vector<CEntityKey>& frags)
{
    // One entry per frag, in the same order, since the pieces index both lists. Rapids count as
    // length 0, so the tools share the cutting and not the travel.
    std::vector<SSisterFrag> facts;
    facts.reserve(frags.size());
    const Quaternion identity{0, 0, 0, 1};
    for (const CEntityKey key : frags) {
        CFragQueriesHolder frag(Database(), key, identity, 0);
        const CToolpathFrag& record = frag->GetFrag();
        const bool rapid =
            Database().GetEntityStore().GetEntityType(record.toolpathKey) == kTypeTessToolpathRapid;
        facts.push_back(
            {rapid ? 0.0 : frag->GetCachedFragLength(), record.toolpathType, record.closed});
    }
    return facts;
}

bool EvaToolpathSisterToolingPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    bool result = true;
    {
        LiveWorkUnit child(unit, 0.8f);
        result = EvaluateSisterTooling(child);
    }
    // Runs even when the split failed, and does not change the result returned.
    if (GetBoolParameter(MachParam::ShaftProfileEnable)) {
        LiveWorkUnit child(unit, 1.0f);
        ApplyShaftProfile(child);
    }
    return result;
}

bool EvaToolpathSisterToolingPlan::EvaluateSisterTooling(LiveWorkUnit& unit)
{
    using namespace SisterParam;
    CEntityDatabase& database = Database();
    CEntityKey inputKey = kNoEntity;
    TryGetEntityKeyParameter(ToolpathIn, inputKey);
    std::vector<CEntityKey> frags;
    SAngleTriple sourceRotation;
    {
        CEntityHolderR<CPlanBase> input(&database, inputKey);
        CEntityHolderR<CTessBoundaryCollection> source(&database, input->GetOutputKey(0));
        frags = source->GetMembers().Elements();
        sourceRotation = {source->GetARotation(), source->GetBRotation(), source->GetCRotation()};
    }
    // The piece reuses the source's frags as they are, in the frame of the
    // source's tool axis: another rotation would post them turned away from
    // the part they were made for.
    const SAngleTriple rotation{GetAngleParameter(MachParam::ToolARotation),
                                GetAngleParameter(MachParam::ToolBRotation),
                                GetAngleParameter(MachParam::ToolCRotation)};
    if (QuaternionDistance(QuaternionFromEulerAngles(rotation),
                           QuaternionFromEulerAngles(sourceRotation)) >= kSameToolAxis) {
        // The angles are held in radians; only the message shows degrees.
        const auto degrees = [](double radians) { return radians * 180 / std::numbers::pi; };
        CString text;
        LoadMessageText(text, kMsgSisterRotationDiffers, degrees(rotation.a), degrees(rotation.b),
                        degrees(rotation.c), degrees(sourceRotation.a), degrees(sourceRotation.b),
                        degrees(sourceRotation.c));
        CLogFilePtr(kLogError, &database).AppendString(text);
        return false;
    }
    CEntityKey passesKey = kNoEntity;
    TryGetEntityKeyParameter(MachiningPasses, passesKey);
    SSisterSearch search;
    {
        CEntityHolderR<CPlanBase> passesPlan(&database, passesKey);
        const std::int32_t type = passesPlan->GetPlanType();
        // Only for these two kinds of passes may a piece end at an open frag between closed ones;
        // for others the search ahead looks for retracts and plunges alone.
        search.closedFragRule =
            type == kTypeAreaClearancePassesPlan || type == kTypeCoreRoughingPassesPlan;
    }
    search.tools = GetIntParameter(NumberSisterTools);
    search.lookAhead = GetRealParameter(SearchLeadOutDistance);
    search.lookBehind = GetRealParameter(SearchLeadInDistance);
    // Only a warning here: without frags there are no pieces, so the index test below ends the run
    // with false.
    if (frags.empty()) {
        CString text;
        LoadMessageText(text, kMsgSisterToolpathWithoutFrags);
        CLogFilePtr(kLogWarning, &database).AppendString(text);
    }
    const std::vector<SisterToolPiece> pieces =
        ComputeSisterToolPieces(ReadSisterFrags(frags), search, &unit);
    const int index = GetIntParameter(IndexSisterTool);
    // The index counts from 1, and there can be fewer pieces than tools when too few places to cut
    // are found: with 4 tools and 2 pieces, index 3 ends here.
    if (index - 1 < 0 || static_cast<std::size_t>(index - 1) >= pieces.size()) {
        // An empty output would pass for this tool's share of the work.
        CString text;
        LoadMessageText(text, kMsgSisterIndexBeyondPieces, index, static_cast<int>(pieces.size()));
        CLogFilePtr(kLogWarning, &database).AppendString(text);
        return false;
    }
    WriteSisterToolPiece(pieces[static_cast<std::size_t>(index - 1)], frags);
    return true;
}
