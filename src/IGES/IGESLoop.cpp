/*
 * Reads an IGES loop, the boundary of a face given as a list of edge uses, and gives it the two
 * curves of a curve on surface, one in parameter space and one in model space. ReadParameters
 * fills parallel arrays in which index i means the same edge use throughout, then hands over to
 * BuildCurveOnSurface, which chains the curves named there. Save and Load carry both the arrays
 * and the built curves, so loading does not build them again.
 */
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityHelpers.h"
#include "IGES/IGESBRepEntities.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRecordPtr.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Templates/EntityHolder.h"

namespace {
// Turns the orientation of an edge use into the sense number handed to MakeCompositeCurve: 1 for a
// curve run as it is stored, 2 for one run backwards.
constexpr std::int32_t kSense(bool along)
{
    return along ? 1 : 2;
}
}  // namespace

bool IGESLoop::CheckDirectoryEntry(CIGESFile& file)
{
    ClearTopologyDirectory(*this, false);
    // The mask has one character per digit of the status number. Its second pair is the
    // subordinate entity switch, where 01 means physically dependent; the question marks leave the
    // other three pairs open.
    return CheckStatus(file, "??01????");
}

bool IGESLoop::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created)
{
    // Five is the fewest values an edge use takes: type, edge list pointer, index, orientation
    // flag and pcurve count. Each pcurve then adds two, a flag and a pointer. Two uses, one with a
    // single pcurve and one with none, take 1 + 7 + 5 = 13 values.
    EdgeUseCount = record.ReadCount(5);
    const auto n = static_cast<std::size_t>(EdgeUseCount);
    EdgeUseTypes.assign(n, 0);
    EdgeListKeys.assign(n, kNoEntity);
    EdgeIndices.assign(n, 0);
    EdgeOrientations.assign(n, false);
    PCurveCounts.assign(n, 0);
    IsoparametricFlags.assign(n, {});
    PCurveKeys.assign(n, {});
    for (std::size_t i = 0; i < n; ++i) {
        EdgeUseTypes[i] = record.ReadInteger();
        EdgeListKeys[i] = record.ReadPointer();
        EdgeIndices[i] = record.ReadInteger();
        EdgeOrientations[i] = record.ReadInteger() != 0;
        PCurveCounts[i] = record.ReadCount(2);
        const auto k = static_cast<std::size_t>(PCurveCounts[i]);
        IsoparametricFlags[i].assign(k, false);
        PCurveKeys[i].assign(k, kNoEntity);
        for (std::size_t j = 0; j < k; ++j) {
            IsoparametricFlags[i][j] = record.ReadInteger() != 0;
            PCurveKeys[i][j] = record.ReadPointer();
        }
    }
    // Comes before the count test, so it runs for a loop without edge uses too. Such a loop bounds
    // nothing and fails.
    EndParameters(record);
    if (EdgeUseCount <= 0)
        return false;
    return BuildCurveOnSurface(created);
}

bool IGESLoop::BuildCurveOnSurface(MSet<CEntityKey>& created)
{
    CheckForm(1, 1, 1);
    // The edges' curves first: a loop that fails on one makes no entity.
    std::vector<CEntityKey> modelCurves;
    std::vector<std::int32_t> modelSenses;
    for (std::size_t i = 0; i < EdgeListKeys.size(); ++i) {
        // Type 0 uses an edge, which has a model curve. Type 1 uses a vertex, a single point of
        // the loop, and adds nothing to this chain.
        if (EdgeUseTypes[i] != 0)
            continue;
        CEntityHolderR<IGESEdgeList> edges(GetDatabase(), EdgeListKeys[i]);
        const std::int32_t index = EdgeIndices[i];
        // The index comes from the file: a wrong one fails this loop rather
        // than reading outside the edge list.
        if (index < 1 || static_cast<std::size_t>(index) > edges->EdgeCurveKeys.size()) {
            LogMessage(kLogError, kMsgIGESLoopEdgeIndex, sequenceNumber, index,
                       static_cast<std::int32_t>(edges->EdgeCurveKeys.size()));
            return false;
        }
        // Indices count from 1: in a list of 4 curves index 4 takes element 3, while 0 and 5 have
        // already failed above.
        modelCurves.push_back(edges->EdgeCurveKeys[static_cast<std::size_t>(index) - 1]);
        modelSenses.push_back(kSense(EdgeOrientations[i]));
    }
    std::vector<CEntityKey> parameterCurves;
    std::vector<std::int32_t> parameterSenses;
    bool allHavePCurves = true;
    // An edge use adds at most one curve and one sense, which keeps the two lists the same length.
    // Three pcurves of a reversed edge are first joined in file order, without senses of their
    // own, and the single sense 2 then turns the joined curve as a whole.
    for (std::size_t i = 0; i < PCurveKeys.size(); ++i) {
        const std::vector<CEntityKey>& pcurves = PCurveKeys[i];
        if (pcurves.size() == 1)
            parameterCurves.push_back(pcurves.front());
        else if (pcurves.size() > 1)
            parameterCurves.push_back(MakeCompositeCurve(*this, pcurves, nullptr, created));
        // One edge without a pcurve would leave a gap in the parameter curve, so it drops that
        // curve for the whole loop. A vertex without one leaves no gap.
        if (!pcurves.empty())
            parameterSenses.push_back(kSense(EdgeOrientations[i]));
        else if (EdgeUseTypes[i] != 1)
            allHavePCurves = false;
    }
    parameterCurveKey = allHavePCurves
                            ? MakeCompositeCurve(*this, parameterCurves, &parameterSenses, created)
                            : kNoEntity;
    modelCurveKey = MakeCompositeCurve(*this, modelCurves, &modelSenses, created);
    creation = 0;
    // In the numbering of IGES curves on surfaces 0 states no preference and 2 prefers the model
    // curve, the only one left once the parameter curve is dropped.
    preference = allHavePCurves ? 0 : 2;
    return true;
}

void IGESLoop::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    IGESCurveonaParametricSurface::GetReferencedKeys(keys);
    for (std::size_t i = 0; i < EdgeListKeys.size(); ++i) {
        keys.Add(EdgeListKeys[i]);
        // Load reads the two arrays separately, so their lengths are not taken to agree.
        if (i < PCurveKeys.size())
            for (const CEntityKey key : PCurveKeys[i])
                keys.Add(key);
    }
}

// Load reads these fields in the same order. A field added or moved here needs a new kLoopVersion
// and a branch in Load, or archives already written are read out of step.
void IGESLoop::Save(EntityArchive& archive)
{
    archive.WriteValue(kLoopVersion);
    WriteCurveOnSurface(archive);
    archive.WriteValue(EdgeUseCount);
    WriteIntArray(archive, EdgeUseTypes);
    archive.WriteKeys(EdgeListKeys);
    WriteIntArray(archive, EdgeIndices);
    archive.WriteBits(EdgeOrientations);
    WriteIntArray(archive, PCurveCounts);
    archive.WriteBitLists(IsoparametricFlags).WriteKeyLists(PCurveKeys);
}

void IGESLoop::Load(EntityArchive& archive)
{
    std::int32_t version = ReadIGESClassVersionIn(archive, 1, kLoopVersion);
    if (version == 1) {
        // Software 9.0.0 wrote version 2's layout under the number 1.
        int major = 0, minor = 0, build = 0;
        // When the archive cannot tell its version, the number 1 is taken as it stands.
        if (archive.GetVersion(major, minor, build) && major == 9 && minor == 0 && build == 0)
            version = kLoopVersion;
    }
    // Version 1 held the base data and the edge uses but no curves. The curve members are
    // therefore emptied, and they stay so, since Load does not rebuild them from the edge uses.
    if (version == 1) {
        ReadIGESBase(archive);
        creation = 0;
        surfaceKey = parameterCurveKey = modelCurveKey = kNoEntity;
        preference = 0;
    } else {
        ReadCurveOnSurface(archive);
    }
    archive.ReadValue(EdgeUseCount);
    ReadIntArray(archive, EdgeUseTypes);
    archive.ReadKeys(EdgeListKeys);
    ReadIntArray(archive, EdgeIndices);
    archive.ReadBits(EdgeOrientations);
    ReadIntArray(archive, PCurveCounts);
    archive.ReadBitLists(IsoparametricFlags).ReadKeyLists(PCurveKeys);
}
