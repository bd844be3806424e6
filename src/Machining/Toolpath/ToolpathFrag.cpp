/*
 * Implements the frag, a stretch of one pass of a toolpath that stores the toolpath's key, a pass
 * index and two end positions rather than points of its own. New frags are filled either from a
 * toolpath, through InitFromToolpath, or from another frag, through CopyFrom and a change; both
 * routes end in a commit and give the new key in outKey. Loading brings two older archive layouts
 * to the current fields. Since the box is derived from the toolpath between the two ends, code
 * that changes the ends or the toolpath has to update it. TransformFrom builds a new toolpath and
 * points the frag at that.
 */
#include "Machining/Toolpath/ToolpathFrag.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Geometry/FloatBox.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
// Save writes flags as 32-bit integers. Callers compare the result with 0, so any other value
// loads as true.
std::int32_t ReadFlag(EntityArchive& archive)
{
    std::int32_t flag = 0;
    archive.ReadValue(flag);
    return flag;
}

// Reads past a value that older layouts stored and the class does not keep, so that the reads
// after it stay in step with the archive.
void DropInt32(EntityArchive& archive)
{
    std::int32_t dropped = 0;
    archive.ReadValue(dropped);
}

// Normalises index 0 and snaps onto helix ends, as every frag maker does
// with positions it takes from outside.
void SettlePosition(FragPosition& position, const CTessLinearBase& toolpath, FGridC& grid)
{
    CTessLinearBase::NormalizePositionIndex(position, grid);
    CTessLinearBase::SnapHelixPosition(position, FMsArray(toolpath.points), grid);
}

// Every grid in this file is made through this check, so a pass index beyond the toolpath raises
// instead of reading outside its passes.
FGridC PassGrid(const CTessLinearBase& toolpath, std::uint64_t pass)
{
    // A pass the toolpath does not have: the frag names something else.
    if (pass >= toolpath.passes.size())
        ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    return FGridC(toolpath.passes[pass]);
}

// Goes in two steps, from grid position to grid value and from its point index to the point, and
// checks each index against its own array. The stored float coordinates are widened to double.
Cxyz<double> PointOfGridPosition(const CTessLinearBase& toolpath, FGridC& grid,
                                 std::uint64_t position)
{
    if (position >= grid.count)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    const CGridVal code = GetGridPoint(grid, position);
    if (code.PointIndex() >= toolpath.points.PointCount())
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    const Cxyz<float> p = toolpath.points.Point(code.PointIndex());
    return {p.x, p.y, p.z};
}

// A new frag filled by fill under its write reference, then committed.
template <class TFill>
CEntityKey CreateCommittedFrag(CEntityKey& outKey, CEntityDatabase& database, TFill&& fill)
{
    outKey = kNoEntity;
    {
        CEntityHolderW<CToolpathFrag> frag(&database, kTypeToolpathFrag, outKey);
        fill(*frag);
    }
    // The block above has ended, so the write reference is released before the commit. If fill
    // raises, this line is not reached and nothing is committed.
    database.GetEntityStore().CommitEntity(outKey);
    return outKey;
}

// A new frag that starts as a copy of the source frag, which is read (and a
// missing one raises) before anything is created, and released before the
// commit.
template <class TFill>
CEntityKey CreateFragFromSource(CEntityKey& outKey, CEntityDatabase& database, CEntityKey sourceKey,
                                TFill&& fill)
{
    CEntityHolderR<CToolpathFrag> source(&database, sourceKey);
    return CreateCommittedFrag(outKey, database, [&](CToolpathFrag& frag) {
        frag.CopyFrom(*source);
        // Read now because source is released before fill runs; fill must take what it needs of
        // the source from the copied frag or from this flag.
        const bool sourceWraps = source->wraps;
        source.Reset();
        fill(frag, sourceWraps);
    });
}
}  // namespace

// Gives the move class of a toolpath kind: 0 for the rapid kinds and the stock slice, 1 for
// ramping down, 2 for the cutting, boundary and imported kinds, 3 for ramping up. A kind not
// listed gives -1, the value Load also sets for version 2 frags.
std::int32_t FeedrateIndexOfToolpathType(std::int32_t toolpathType)
{
    switch (toolpathType) {
    case kTypeTess2DStockModelSlice:
    case kTypeTessToolpathRapid:
    case kTypeTessToolpathRapidBreak:
        return 0;
    case kTypeTessToolpathRampDown:
        return 1;
    case kTypeTessBoundary:
    case kTypeTessToolpathImported:
    case kTypeTessToolpathZImported:
    case kTypeTessToolpathMill:
    case kTypeExternalToolpath:
    case kTypeTessToolpathDrilling:
    case kTypeTessToolpathMachineAlongCurve:
    case kTypeTessToolpathAreaClear:
    case kTypeTessToolpathHorizontalArea:
    case kTypeTessToolpathWaterline:
    case kTypeTessToolpathCoreRoughing:
    case kTypeTessToolpathShallow:
    case kTypeTessToolpathSteep:
        return 2;
    case kTypeTessToolpathRampUp:
        return 3;
    default:
        return -1;
    }
}

void CToolpathFrag::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    // The toolpath is the one entity reported here; a frag that has none adds nothing, so the set
    // does not receive a null key from it.
    if (toolpathKey != kNoEntity)
        keys.Add(toolpathKey);
}

void CToolpathFrag::Save(EntityArchive& archive)
{
    // The order of these writes is the layout that Load reads back for kClassVersion. A field
    // added or moved here needs a new version number and its own branch in Load.
    archive.WriteValue(kClassVersion);
    WriteTessGeometryPart(archive);
    archive.WriteKey(toolpathKey);
    archive.WriteValue(std::int32_t{closed}).WriteValue(std::int32_t{reversed});
    archive.WriteValue(std::int32_t{wraps});
    archive.WriteValue(passIndex);
    WriteFragPosition(archive, start);
    WriteFragPosition(archive, end);
    archive.WriteValue(toolpathType).WriteValue(moveClass);
}

void CToolpathFrag::Load(EntityArchive& archive)
{
    // Version 3 stores a pass with each end and so has a reader of its own. Version 2 shares the
    // path below, with an extra integer before the key, no pass index, and three integers where
    // the current layout has the type and move class.
    const std::int32_t version = ReadClassVersion(archive, {2, 3, kClassVersion});
    if (version == 3) {
        LoadVersion3(archive);
        return;
    }
    ReadTessGeometryPart(archive);
    if (version == 2)
        DropInt32(archive);
    archive.ReadKey(toolpathKey);
    closed = ReadFlag(archive) != 0;
    reversed = ReadFlag(archive) != 0;
    wraps = ReadFlag(archive) != 0;
    if (version == kClassVersion)
        passIndex = ReadArchiveIndex(archive);
    ReadFragPosition(archive, start);
    ReadFragPosition(archive, end);
    if (version == kClassVersion) {
        archive.ReadValue(toolpathType).ReadValue(moveClass);
        return;
    }
    for (int i = 0; i < 3; ++i)
        DropInt32(archive);
    // Version 2 recorded neither value, so the frag is taken to lie on pass 0 with no move class.
    // The toolpath's kind is not in the archive either and is asked of the database when there is
    // one.
    passIndex = 0;
    moveClass = -1;
    if (archive.GetDatabase())
        AdoptToolpathAttributes(*archive.GetDatabase());
}

void CToolpathFrag::LoadVersion3(EntityArchive& archive)
{
    ReadTessGeometryPart(archive);
    archive.ReadKey(toolpathKey);
    closed = ReadFlag(archive) != 0;
    reversed = ReadFlag(archive) != 0;
    wraps = ReadFlag(archive) != 0;
    std::uint64_t startPass = 0;
    std::uint64_t endPass = 0;
    ReadOldFragPosition(archive, startPass, start);
    ReadOldFragPosition(archive, endPass, end);
    DropInt32(archive);
    archive.ReadValue(toolpathType).ReadValue(moveClass);
    // When both ends name the same pass, say 2 and 2, this is the final answer. With 1 and 3 it
    // holds only until the join below succeeds, which resets it to 0.
    passIndex = endPass;
    if (startPass == endPass || !archive.GetDatabase())
        return;
    // Frags no longer span passes: the passes become one on a new toolpath.
    // A toolpath the database does not hold (yet) cannot be joined; the frag
    // then keeps what it recorded rather than be lost with the load.
    CEntityDatabase& database = *archive.GetDatabase();
    if (database.GetEntityStore().GetEntityType(toolpathKey) == kTypeUnknownEntity)
        return;
    // From here the frag refers to the joined copy, so the positions it was stored with no longer
    // apply. It is given the first and last positions of the copy instead.
    toolpathKey = CTessToolpath::MakeSinglePassCopy(database, toolpathKey);
    CEntityHolderR<CTessLinearBase> merged(&database, toolpathKey);
    start = merged->GetFirstPosition();
    end = merged->GetLastPosition();
    FGridC grid = PassGrid(*merged, 0);
    CTessLinearBase::NormalizePositionIndex(start, grid);
    start.code = FragPosition::kStart;
    end.code = FragPosition::kEnd;
    passIndex = 0;
}

void CToolpathFrag::AdoptToolpathAttributes(CEntityDatabase& database)
{
    if (toolpathKey == kNoEntity)
        return;
    CEntityStore& store = database.GetEntityStore();
    // The kind is refreshed first and needs only the store. The colours further down are copied
    // only when this frag is itself an entity of the same database and the toolpath has
    // attributes.
    toolpathType = store.GetEntityType(toolpathKey);
    // Nothing to take from a toolpath the database does not hold (yet).
    if (toolpathType == kTypeUnknownEntity) {
        // A frag on an unknown toolpath records kind 0 rather than the store's marker for unknown.
        toolpathType = 0;
        return;
    }
    if (GetDatabase() != &database || GetKey() == kNoEntity ||
        store.GetAttributesKey(toolpathKey) == kNoEntity)
        return;
    CEntityAttributesHolderR toolpathAttributes;
    toolpathAttributes.OpenByKey(&database, toolpathKey, true);
    if (!toolpathAttributes)
        return;
    CEntityAttributesHolderW own(*this);
    if (own)
        own->colours.Assign(toolpathAttributes->colours);
}

// Copies the frag's own fields but not its box, so whoever changes the copy must finish with
// UpdateBox, as the makers below do.
void CToolpathFrag::CopyFrom(const CToolpathFrag& source)
{
    toolpathType = source.toolpathType;
    toolpathKey = source.toolpathKey;
    closed = source.closed;
    reversed = source.reversed;
    wraps = source.wraps;
    start = source.start;
    end = source.end;
    passIndex = source.passIndex;
    moveClass = source.moveClass;
}

void CToolpathFrag::InitFromToolpath(const CTessLinearBase& toolpath, std::uint64_t pass,
                                     bool startFromGrid, const FragPosition& from, bool endFromGrid,
                                     const FragPosition& to, bool isClosed, bool isReversed,
                                     bool mayWrap)
{
    toolpathType = toolpath.GetTypeNumber();
    toolpathKey = toolpath.GetKey();
    const auto* external = dynamic_cast<const CExternalToolpath*>(&toolpath);
    // An external toolpath carries its own move class, which wins over the one its kind would
    // give.
    moveClass = external ? external->moveClass : FeedrateIndexOfToolpathType(toolpathType);
    passIndex = pass;
    start = from;
    end = to;
    FGridC grid = PassGrid(toolpath, pass);
    // With the flag set, the index is a grid position and the point is looked up from it;
    // otherwise the caller's point is kept. The lookup must come before the normalising call,
    // which may change the index.
    if (startFromGrid)
        start.point = PointOfGridPosition(toolpath, grid, start.index);
    CTessLinearBase::NormalizePositionIndex(start, grid);
    if (endFromGrid)
        end.point = PointOfGridPosition(toolpath, grid, end.index);
    CTessLinearBase::NormalizePositionIndex(end, grid);
    SettlePosition(start, toolpath, grid);
    SettlePosition(end, toolpath, grid);
    // Set last, so the codes that came with the caller's positions do not survive into the frag.
    start.code = FragPosition::kStart;
    end.code = FragPosition::kEnd;
    closed = isClosed;
    reversed = isReversed;
    wraps = mayWrap;
    // A toolpath without a key leaves the box as it was.
    if (toolpathKey != kNoEntity)
        UpdateBox(toolpath);
}

// Opens the toolpath by key for callers that do not hold it; InitFromToolpath, which does, uses
// the other overload.
void CToolpathFrag::UpdateBox()
{
    CEntityHolderR<CTessLinearBase> toolpath(GetDatabase(), toolpathKey);
    UpdateBox(*toolpath);
}

void CToolpathFrag::UpdateBox(const CTessLinearBase& toolpath)
{
    // Only a CTessToolpath has tool axes. For other toolpaths the walk gets an empty array and
    // runs on the points alone.
    const auto* withAxes = dynamic_cast<const CTessToolpath*>(&toolpath);
    const FMsArray vectors = withAxes ? FMsArray(withAxes->toolAxes) : FMsArray();
    CFragIterator walk(FMsArray(toolpath.points), vectors, PassGrid(toolpath, passIndex), passIndex,
                       start, end, false);
    // The box is measured by walking the frag from start to end, so it covers this stretch and not
    // the whole pass; the identity quaternion leaves the coordinates unturned.
    walk.ExtendBox(box, {0, 0, 0, 1});
}

CEntityKey CreateFragOnToolpath(CEntityKey& outKey, CEntityDatabase& database,
                                const CTessLinearBase& toolpath, std::uint64_t pass,
                                bool startFromGrid, const FragPosition& from, bool endFromGrid,
                                const FragPosition& to, bool isClosed, bool isReversed,
                                bool mayWrap)
{
    // The caller keeps the toolpath open throughout. A pass or grid position it does not have
    // raises inside the fill, before the commit.
    return CreateCommittedFrag(outKey, database, [&](CToolpathFrag& frag) {
        frag.InitFromToolpath(toolpath, pass, startFromGrid, from, endFromGrid, to, isClosed,
                              isReversed, mayWrap);
    });
}

CEntityKey CreateFragOfToolpath(CEntityKey& outKey, CEntityDatabase& database,
                                CEntityKey toolpathKey, std::uint64_t pass, bool startFromGrid,
                                const FragPosition& from, bool endFromGrid, const FragPosition& to,
                                bool isClosed, bool isReversed, bool mayWrap)
{
    // Holds the toolpath for reading until the new frag has been filled and committed.
    CEntityHolderR<CTessLinearBase> toolpath(&database, toolpathKey);
    return CreateFragOnToolpath(outKey, database, *toolpath, pass, startFromGrid, from, endFromGrid,
                                to, isClosed, isReversed, mayWrap);
}

CEntityKey CreateFragAtPosition(CEntityKey& outKey, CEntityDatabase& database, CEntityKey sourceKey,
                                const FragPosition& position)
{
    return CreateFragFromSource(outKey, database, sourceKey, [&](CToolpathFrag& frag, bool) {
        // Both ends become the one position, giving a frag without length. The pass, direction and
        // other flags stay those of the source.
        frag.start = frag.end = position;
        frag.start.code = FragPosition::kStart;
        frag.end.code = FragPosition::kEnd;
        frag.UpdateBox();
    });
}

CEntityKey CreateToolpathFrag(CEntityKey& outKey, CEntityDatabase& database, CEntityKey sourceKey)
{
    return CreateFragFromSource(outKey, database, sourceKey, [&](CToolpathFrag& frag, bool) {
        // The new frag is the source run the other way: only the flag flips, while start and end
        // stay where they were.
        frag.reversed = !frag.reversed;
        frag.UpdateBox();
    });
}

CEntityKey CreateToolpathFragRange(CEntityKey& outKey, CEntityDatabase& database,
                                   CEntityKey sourceKey, const FragPosition& a,
                                   const FragPosition& b, bool isReversed, bool computeWrap)
{
    return CreateFragFromSource(
        outKey, database, sourceKey, [&](CToolpathFrag& frag, bool sourceWraps) {
            // Callers give a and b in the same order for both directions. For a reversed frag b
            // becomes the start and a the end, matching the reversed flag set below.
            frag.start = isReversed ? b : a;
            frag.end = isReversed ? a : b;
            {
                // This block ends the read reference before UpdateBox opens the same toolpath
                // again. Both ends are settled before they are compared, since settling can change
                // an index and with it the order.
                CEntityHolderR<CTessLinearBase> toolpath(&database, frag.toolpathKey);
                FGridC grid = PassGrid(*toolpath, frag.passIndex);
                const FMsArray points(toolpath->points);
                SettlePosition(frag.start, *toolpath, grid);
                SettlePosition(frag.end, *toolpath, grid);
                if (computeWrap) {
                    // Start index 3 and end index 7 are in order at once, so wraps becomes false.
                    // When the start index is not the lower one, CompareGridPositions decides,
                    // which also covers two ends with the same index.
                    const bool startFirst =
                        frag.start.index < frag.end.index ||
                        CompareGridPositions(frag.start, frag.end, points, grid);
                    frag.wraps = !startFirst;
                } else {
                    // A range of a source that does not wrap cannot wrap either, so MustWrap is
                    // asked only when the source did.
                    frag.wraps = sourceWraps && MustWrap(points, grid, frag.start, frag.end, true);
                }
            }
            frag.start.code = FragPosition::kStart;
            frag.end.code = FragPosition::kEnd;
            // A range is recorded as open even when the source was closed.
            frag.closed = false;
            frag.reversed = isReversed;
            frag.UpdateBox();
        });
}

CEntityKey GetEffectiveToolpathKey(CEntityDatabase& database, const CToolpathFrag& frag)
{
    // Waterline toolpaths carry the field but never stand for another.
    const std::int32_t type = frag.toolpathType;
    // Other kinds are answered from the frag alone, without opening the toolpath. For these three
    // the companion's key is given when one is set, else the frag's own.
    if (type != kTypeTessToolpathAreaClear && type != kTypeTessToolpathHorizontalArea &&
        type != kTypeTessToolpathCoreRoughing)
        return frag.toolpathKey;
    CEntityHolderR<CTessLinearBase> toolpath(&database, frag.toolpathKey);
    const auto* area = dynamic_cast<const CTessToolpathHorizontalArea*>(toolpath.Get());
    if (area && area->companionKey != kNoEntity)
        return area->companionKey;
    return frag.toolpathKey;
}

double GetFragPlanarOffset(CEntityDatabase& database, const CToolpathFrag& frag)
{
    CEntityHolderR<CTessLinearBase> toolpath(&database, frag.toolpathKey);
    // The cast limits the result to float precision although it is returned as a double.
    return static_cast<float>(toolpath->points.offset);
}

// Wider than the test in GetEffectiveToolpathKey: the Z-imported and waterline kinds count here
// too.
bool IsAreaClearanceToolpathType(std::int32_t toolpathType)
{
    switch (toolpathType) {
    case kTypeTessToolpathZImported:
    case kTypeTessToolpathAreaClear:
    case kTypeTessToolpathHorizontalArea:
    case kTypeTessToolpathWaterline:
    case kTypeTessToolpathCoreRoughing:
        return true;
    default:
        return false;
    }
}

std::int32_t TransformedToolpathType(std::int32_t toolpathType)
{
    // A waterline toolpath becomes a mill toolpath, while a ramp keeps its kind. The area kinds
    // and the mill kind share move class 2, so the change of kind does not alter the class
    // InitFromToolpath derives.
    return IsAreaClearanceToolpathType(toolpathType) ? kTypeTessToolpathMill : toolpathType;
}

void CToolpathFrag::TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                                  const CEntityKey&, double tolerance, double secondTolerance,
                                  const Quaternion& preRotation, const Quaternion& postRotation)
{
    const auto* frag = dynamic_cast<const CToolpathFrag*>(&source);
    if (!frag)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    CEntityDatabase& database = *GetDatabase();
    CEntityHolderR<CTessToolpath> sourceToolpath(&database, frag->toolpathKey);
    CEntityKey imageKey = kNoEntity;
    {
        // The image is created with the kind settled above and filled from a walk over just this
        // frag's stretch. The block releases the write reference, the walk and the evaluator
        // before the commit.
        CEntityHolderW<CTessToolpath> image(
            &database, static_cast<std::uint32_t>(TransformedToolpathType(frag->toolpathType)),
            imageKey);
        CEntityKey fragKey = frag->GetKey();
        // The evaluator is left unturned because both rotations are handed to TransformFragFrom,
        // which would otherwise work on points already moved.
        Quaternion identity{0, 0, 0, 1};
        CFragQueriesHolder evaluator;
        evaluator.Assign(CreateEvaluator(database, fragKey, identity, 0));
        CFragIterator walk(*evaluator.Get(), false);
        image->TransformFragFrom(walk, *sourceToolpath.Get(), workPlaneKey, tolerance,
                                 secondTolerance, preRotation, postRotation);
    }
    database.GetEntityStore().CommitEntity(imageKey);
    CEntityHolderR<CTessLinearBase> image(&database, imageKey);
    // The image holds only what the walk supplied, so the frag takes its pass 0 from first to last
    // position. Reversed and wraps are off whatever the source had, and closed is asked of the
    // image.
    InitFromToolpath(*image.Get(), 0, true, image->GetFirstPosition(), true,
                     image->GetLastPosition(), image->IsClosed(), false, false);
}
