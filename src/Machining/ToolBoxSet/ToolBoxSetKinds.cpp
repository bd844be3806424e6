/*
 * Constructs the kinds of tool box set: over the frags of a collection or key list, over one
 * linear entity, and over the toolpaths of a level. The constructors resolve the entities, record
 * the region they cover and set the flags for the later cell build; the area-clearance set alone
 * also builds its cells here. Derived constructors run after their base and overwrite flags it
 * set, so the order of those assignments matters.
 */
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Machining/Tools/CutterOutline.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
// The tool that made a boundary collection, when it recorded one.
void TakeRecordedCutter(CCutter& cutter, const CTessBoundaryCollection& collection)
{
    // Without a recorded tool the set's cutter stays as it was.
    if (collection.toolMode != CTessBoundaryCollection::kModeToolRecorded)
        return;
    const CToolGeometry& tool = collection.toolGeometry;
    CutterOutline outline;
    // Filled in by BuildCutterOutline along with the outline, so both must come from the same call
    // before the cutter is initialised.
    std::uint64_t cuttingSegments = 0;
    BuildCutterOutline(outline, cuttingSegments, tool.CutterRadius, tool.ToolCornerRadius,
                       tool.ToolTaperAngle, tool.ToolFluteLength, tool.ToolBodyDefinition,
                       RealList());
    cutter.InitWithOutline(tool.CutterRadius, tool.ToolCornerRadius, outline, cuttingSegments);
}
}  // namespace

EvaToolBoxFrags::EvaToolBoxFrags(CEntityDatabase& database, const CEntityKey& collectionKey,
                                 const Quaternion& rotation, std::int32_t level)
    : ToolBoxSet(&database, collectionKey, level)
{
    gridFlag = false;
    const auto* collection = dynamic_cast<const CEntityCollection*>(GetEntity());
    if (!collection)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    // Null for a toolpath collection, which is valid: the cutter step below is then skipped.
    boundaries = dynamic_cast<const CTessBoundaryCollection*>(collection);
    // The region comes from the extent stored in the collection, not from merging the members'
    // boxes as AddFrag does. A collection of another type leaves the region as the base class made
    // it.
    if (const auto* tess = dynamic_cast<const CTessCollection*>(collection))
        region = tess->extent;
    for (const CEntityKey key : collection->GetMembers().Elements()) {
        SToolBoxFragElement element;
        element.frag = EvaluatorHolder<EvaToolpathFrag>(database, key, rotation, level);
        frags.push_back(std::move(element));
    }
    if (boundaries)
        TakeRecordedCutter(cutter, *boundaries);
}

// With no collection to supply an extent or a cutter, the region grows frag by frag in AddFrag and
// boundaries stays null.
EvaToolBoxFrags::EvaToolBoxFrags(CEntityDatabase& database, const EntityList& keys,
                                 const Quaternion& rotation, std::int32_t level)
    : ToolBoxSet(&database, kNoEntity, level)
{
    gridFlag = false;
    for (const CEntityKey key : keys.Elements())
        AddFrag(database, key, rotation, level);
}

EvaToolBoxFrags::EvaToolBoxFrags(CEntityDatabase& database, const MSet<CEntityKey>& keys)
    : ToolBoxSet(&database, kNoEntity, 0)
{
    gridFlag = false;
    for (const CEntityKey key : keys.Elements())
        AddFrag(database, key, Quaternion{0, 0, 0, 1}, 0);
}

EvaToolBoxFrags::~EvaToolBoxFrags() = default;

void EvaToolBoxFrags::AddFrag(CEntityDatabase& database, CEntityKey key, const Quaternion& rotation,
                              std::int32_t level)
{
    SToolBoxFragElement element;
    element.frag = EvaluatorHolder<EvaToolpathFrag>(database, key, rotation, level);
    // The box is read through the holder, so this must come before the element is moved into the
    // list.
    region.Merge(element.frag->GetFrag().box);
    frags.push_back(std::move(element));
}

EvaToolBoxBoundaries::EvaToolBoxBoundaries(CEntityDatabase& database,
                                           const CEntityKey& collectionKey,
                                           const Quaternion& rotation, std::int32_t level)
    : EvaToolBoxFrags(database, collectionKey, rotation, level)
{
    // The base constructor has just cleared this flag, so it has to be set here in the body.
    gridFlag = true;
}

EvaToolBoxBoundaries::EvaToolBoxBoundaries(CEntityDatabase& database, const MSet<CEntityKey>& keys,
                                           const CCutter& tool)
    : EvaToolBoxFrags(database, keys)
{
    zOffset = 0;
    storeColors = false;
    gridFlag = true;
    measureFlag = false;
    includeAll = false;
    // The caller's cutter is the only one in play, since the base constructor over keys never
    // looks for a recorded tool.
    cutter = tool;
}

EvaToolBoxBoundaries::~EvaToolBoxBoundaries() = default;

EvaToolBoxLinearBase::EvaToolBoxLinearBase(CEntityDatabase& database, const CEntityKey& key,
                                           std::int32_t level)
    : ToolBoxSet(&database, key, level)
{
    linear = dynamic_cast<const CTessLinearBase*>(GetEntity());
    // A null entity fails the cast as well and ends in the same error, so linear is not null once
    // construction succeeds.
    if (!linear)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    region = linear->box;
}

EvaToolBoxLinearBase::~EvaToolBoxLinearBase() = default;

EvaTessToolpathAreaClear::EvaTessToolpathAreaClear(CEntityDatabase& database, const CEntityKey& key,
                                                   std::int32_t level)
    : EvaToolBoxLinearBase(database, key, level)
{
    // Must be set before the build, which lays out the cells with or without colours according to
    // it.
    storeColors = true;
    BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
}

EvaTessToolpathAreaClear::~EvaTessToolpathAreaClear() = default;

EvaToolBoxTotalProfileArea::EvaToolBoxTotalProfileArea(CEntityDatabase& database,
                                                       const MSet<CEntityKey>& keySet,
                                                       double levelHeight, bool horizontal)
    : ToolBoxSet(&database, kNoEntity, 0), height(levelHeight), horizontalOnly(horizontal)
{
    includeAll = false;
    for (const CEntityKey key : keySet.Elements()) {
        // Added before the kNoEntity test, so keys and toolpaths need not line up: a set of
        // kNoEntity, A and B passes three keys on but gives two toolpaths.
        keys.Add(key);
        if (key == kNoEntity)
            continue;
        auto toolpath = std::make_unique<CEntityHolderR<CTessToolpathMill>>(&database, key);
        // Grows the region for each toolpath, even one that horizontalOnly will record as null
        // below.
        region.Merge((*toolpath)->box);
        // With horizontalOnly this list runs parallel to toolpaths, one entry each, so the same
        // index serves both; otherwise it stays empty. The pointers are borrowed from the holders
        // and must not outlive them.
        if (horizontalOnly)
            horizontalAreas.push_back(
                dynamic_cast<const CTessToolpathHorizontalArea*>(toolpath->Get()));
        toolpaths.push_back(std::move(toolpath));
    }
}

EvaToolBoxTotalProfileArea::~EvaToolBoxTotalProfileArea() = default;

void CToolBoxFragsHolder::Take(EvaBase*& evaluator)
{
    // A null pointer fails this cast too and is refused like a wrong type.
    if (!dynamic_cast<EvaToolBoxFrags*>(evaluator))
        ThrowEvaluatorWrongType();
    m_shared = CountedPtr<EvaBase>(evaluator);
    evaluator = nullptr;
}
