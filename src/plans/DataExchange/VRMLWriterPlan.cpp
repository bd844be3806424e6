/*
 * Draws the member plans of a plan of plans into one VRML file through a single writer that
 * Evaluate creates and passes to every drawing method. Each plan's kind picks its picture, and the
 * members of its output collection are then drawn one by one: an evaluator gives the geometry, the
 * writer gathers it, and a closing call writes it with the member's colour. The writer also
 * carries shared state, the current tool axis and a scene box that grows with each member.
 * Boundaries are only collected in the main loop and drawn last, because their height comes from
 * the finished scene box.
 */
#include "plans/DataExchange/VRMLWriterPlan.h"

#include <algorithm>

#include "Core/LiveWorkUnit.h"
#include "Core/RotationAngles.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Display/EvaTessArea.h"
#include "Display/EvaToolpathFrag.h"
#include "Display/VRMLWriter.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/PolygonCheck.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/MeshExportVisitors.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "PostProcessing/OutputFile.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessGeometryBase.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/Boundary/BoundariesOutput.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanGroups.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"
#include "plans/StockModel/StockModelPlans.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
using namespace VRMLWriterParam;

const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
const CMacroType kBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
const CMacroType kInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};

// The writer ignores the element: its element-colour list is empty.
constexpr std::int32_t kNoElement = 0;

// Narrowing keeps about seven significant digits: 100000.01 becomes 100000.0078. It is done at the
// last moment, so the walk itself still works in doubles.
Cxyz<float> Single(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// The facet visitor's triangles into the writer; material classes give the
// shape no colours of their own.
class CVRMLWriterSink final : public IVRMLTriangleSink
{
public:
    // Only a reference is kept, so the writer must outlive the sink. WriteAreas makes a new sink
    // for each member.
    explicit CVRMLWriterSink(CVRMLWriter& writer) : m_writer(writer) {}

    void AddTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                     std::int32_t) override
    {
        m_writer.DrawTriangle(p1, p2, p3, CVRMLWriter::kTriangles, kNoElement);
    }
    // The class of each corner and the closing flag are dropped, so such a triangle is drawn
    // exactly like one from AddTriangle.
    void AddNodeClassTriangle(const Cxyz<float>& p1, std::int32_t, const Cxyz<float>& p2,
                              std::int32_t, const Cxyz<float>& p3, std::int32_t, std::int32_t,
                              bool) override
    {
        m_writer.DrawTriangle(p1, p2, p3, CVRMLWriter::kTriangles, kNoElement);
    }
    // Nothing to close here: WriteAreas writes the gathered triangles as one face set after the
    // visitor has finished.
    void EndPrimitive() override {}

private:
    CVRMLWriter& m_writer;
};

// The entry at slot, else the first; a missing or short list gives none.
CEntityKey ColourAt(const EntityList& colours, std::size_t slot)
{
    const std::vector<CEntityKey>& keys = colours.Elements();
    // An empty key inside the list counts as missing. With keys {7, none}, slot 0 gives 7, slot 1
    // holds no entity and falls back to 7, and slot 5 lies past the end and gives 7 too.
    if (slot < keys.size() && keys[slot] != kNoEntity)
        return keys[slot];
    return keys.empty() ? kNoEntity : keys.front();
}

// The entity's own colour at slot, falling back to its first, then to the
// default colours of its type.
CEntityKey EntityColour(CEntityDatabase& database, CEntityKey member, std::size_t slot)
{
    CEntityKey colour = kNoEntity;
    {
        const CEntityKey attributes = database.GetEntityStore().GetAttributesKey(member);
        CEntityHolderR<CEntityAttributes> read(&database, attributes);
        colour = ColourAt(read->colours, slot);
    }
    // The type's defaults are asked only when the entity's own list gave nothing. An entity with a
    // single colour therefore uses it for every slot, even where its type has a default for that
    // slot.
    if (colour == kNoEntity)
        colour = ColourAt(
            database.GetDefaultColorKeys(database.GetEntityStore().GetEntityType(member)), slot);
    return colour;
}

// The angles stay in the writer until the next call. WriteAreas reads them back to turn stock
// models, so the axis has to be set before a plan's members are drawn.
void SetToolAxisOf(CVRMLWriter& writer, const CTessCollection& collection)
{
    writer.SetToolAxis(collection.GetARotation(), collection.GetBRotation(),
                       collection.GetCRotation());
}

// The index counts from 0 and the progress from 1: after index 0 of 4 the unit stands at 1 of 4,
// after index 3 at 4 of 4.
void Progress(LiveWorkUnit& unit, std::size_t index, std::size_t count)
{
    unit.SetProgress(index + 1, count);
}
}  // namespace

CVRMLWriterPlan::CVRMLWriterPlan() : CSimplePlan(kTypeVRMLWriterPlan)
{
    const SPlanWords& words = PlanWords();
    const CString& help = words.undocumentedParameter;
    const CString& yes = words.alwaysTrue;
    DeclareInput(Entities, kInputDependent, kNoEntity, false, help);
    // The default is the text of an expression, not a finished path. The instance parameter goes
    // in as a call, so the name depends on the plan it is evaluated for.
    const CString fileName = "GetProjectDirectory() + GetProjectPrefix() + IntToStringEx(" +
                             MakeParameterCall(kParamPlanInstance) + ", 2) + \".wrl\"";
    DeclareParameter(FileName, kString, kUnitFileText, fileName, yes, yes, "A filename.", 0);
    DeclareParameter(OutputNormals, kBool, 0, "true", yes, yes, help, 0);
    DeclareParameter(Compressed, kBool, 0, "true", yes, yes, help, 0);
    DeclareParameter(CompressionLevel, kInt, 0, "-1", yes, yes, help, 0);
}

EvaVRMLWriterPlan::EvaVRMLWriterPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaVRMLWriterPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    LiveWorkUnit scratch;
    // A null work unit is allowed: progress then goes to the local one, and the code below needs
    // no null checks.
    LiveWorkUnit& unit = workUnit ? *workUnit : scratch;
    EntityList plans = MemberPlansOfInput(*this, Entities);
    const bool outputNormals = GetBoolParameter(OutputNormals);
    // Leaving before the path is resolved means that a plan of plans without members succeeds even
    // if its file name would be refused.
    if (plans.IsEmpty())
        return true;
    const CString fileName = GetStringParameter(FileName);
    const int level = GetIntParameter(CompressionLevel);
    const bool compressed = GetBoolParameter(Compressed);
    // The path rule of every output file, applied before the file is made.
    const std::filesystem::path target =
        ResolveAllowedOutputPath(fileName, AllowedOutputFolders(&database));
    FloatBox box;
    box.count = 2;
    CVRMLWriter writer(box, database, target.string(), compressed, level);
    EntityList boundaries(false);
    const std::vector<CEntityKey>& keys = plans.Elements();
    const std::size_t n = keys.size();
    for (std::size_t i = 0; i < n; ++i) {
        {
            CEntityHolderR<CPlanBase> plan(&database, keys[i]);
            const std::int32_t kind = plan->GetPlanType();
            // A kind that matches none of the four pictures draws nothing and only moves the
            // progress on.
            const EPlanPicture picture = VRMLPictureOf(kind);
            // The share of the whole at which this plan's child unit ends: for the third of four
            // plans (i = 2) it is 3 / 4 = 0.75.
            const float end = static_cast<float>(i + 1) / static_cast<float>(n);
            if (picture == EPlanPicture::kToolpaths) {
                EntityList members(false);
                bool drawn = false;
                {
                    CEntityHolderR<CMachiningBasePlan> machining(&database, keys[i]);
                    CEntityHolderR<CTessBoundaryCollection> passes(&database,
                                                                   machining->GetOutputKey(0));
                    // A collection without a tool mode is passed over whole: the writer's axis
                    // stays as it was and no members are drawn.
                    drawn = passes->toolMode != CTessBoundaryCollection::kModeNone;
                    if (drawn) {
                        SetToolAxisOf(writer, *passes);
                        // The members go into a local list so that both holders can close before
                        // the drawing starts. The other branches do the same.
                        members = passes->GetMembers();
                    }
                }
                if (drawn) {
                    LiveWorkUnit child(unit, end);
                    WriteToolpaths(writer, members, child);
                }
            } else if (picture == EPlanPicture::kStockModel) {
                CEntityKey output = kNoEntity;
                // The two stock model plans are separate classes, so each needs a holder of its
                // own type, though both find the output under the same parameter.
                if (kind == kTypeStockModelPlan) {
                    CEntityHolderR<CStockModelPlan> stock(&database, keys[i]);
                    output = stock->FindOutputKey(Tessellations);
                } else {
                    CEntityHolderR<C2DStockModelPlan> stock(&database, keys[i]);
                    output = stock->FindOutputKey(Tessellations);
                }
                EntityList members(false);
                {
                    CEntityHolderR<CTessSurfaceCollection> surfaces(&database, output);
                    SetToolAxisOf(writer, *surfaces);
                    members = surfaces->GetMembers();
                }
                LiveWorkUnit child(unit, end);
                // The members of a 2D stock model are toolpath fragments rather than areas, so
                // this test comes first and the normals setting has no effect on them.
                if (kind == kType2DStockModelPlan)
                    WriteToolpaths(writer, members, child);
                else if (outputNormals)
                    WriteSmoothSurfaces(writer, members, child);
                else
                    WriteSurfaces(writer, members, child);
            } else if (picture == EPlanPicture::kTessellation) {
                // The writer still holds the angles of the plan drawn before. Without this reset
                // the surfaces would be written under that plan's tool axis.
                writer.SetToolAxis(0, 0, 0);
                EntityList members(false);
                {
                    CEntityHolderR<CEntityCollection> surfaces(&database, plan->GetOutputKey(0));
                    members = surfaces->GetMembers();
                }
                LiveWorkUnit child(unit, end);
                WriteSurfaces(writer, members, child);
            } else if (picture == EPlanPicture::kBoundaries) {
                // Only the key is noted here. Drawing now would use a height that later plans
                // could still outgrow.
                boundaries.Add(ReadBoundariesOutput(database, keys[i]));
            }
        }
        Progress(unit, i, n);
    }
    // The height is taken before the box is raised. With a top of 20, the boundaries lie at 23 and
    // the box ends at 23; in the opposite order they would lie at 26, outside the box.
    writer.boundaryHeight = writer.sceneBox.zmax + 3;
    writer.sceneBox.zmax += 3;
    if (!boundaries.IsEmpty()) {
        LiveWorkUnit child(unit, 1.0f);
        WriteBoundaries(writer, boundaries, child);
    }
    unit.SetProgress(1.0f);
    return true;
}

CEntityKey EvaVRMLWriterPlan::FragColour(CEntityKey member, const EvaToolpathFrag& frag)
{
    const std::int32_t slot = MoveColourIndexOfToolpathType(frag.GetFrag().toolpathType);
    // A negative slot would turn into a huge number when made unsigned. Clamped to 0, it asks for
    // the first colour.
    return EntityColour(Database(), member, static_cast<std::size_t>(std::max(slot, 0)));
}

void EvaVRMLWriterPlan::WriteToolpaths(CVRMLWriter& writer, const EntityList& members,
                                       LiveWorkUnit& unit)
{
    CEntityDatabase& database = Database();
    const std::vector<CEntityKey>& keys = members.Elements();
    for (std::size_t j = 0; j < keys.size(); ++j) {
        CEntityKey key = keys[j];
        Quaternion identity{0, 0, 0, 1};
        EvaluatorHolder<EvaToolpathFrag> frag;
        frag.Assign(CreateEvaluator(database, key, identity, 0));
        // Every drawn member widens the box. Evaluate later takes the boundary height from it, so
        // a drawing method that skipped this step could let boundaries cut through its shapes.
        writer.sceneBox.Merge(frag->GetExtents());
        CFragIterator walk(*frag.Get(), false);
        WriteFragToVRML(walk, writer);
        // One line set is written per member, after its walk has ended, so each member can have
        // its own colour.
        writer.WriteLineSet(FragColour(keys[j], *frag.Get()));
        Progress(unit, j, keys.size());
    }
}

void EvaVRMLWriterPlan::WriteSurfaces(CVRMLWriter& writer, const EntityList& members,
                                      LiveWorkUnit& unit)
{
    WriteAreas(writer, members, unit, false);
}

void EvaVRMLWriterPlan::WriteSmoothSurfaces(CVRMLWriter& writer, const EntityList& members,
                                            LiveWorkUnit& unit)
{
    WriteAreas(writer, members, unit, true);
}

// The smooth flag decides two things: whether stock models are turned back first, and which kind
// of face set is written. The two public methods differ in nothing else.
void EvaVRMLWriterPlan::WriteAreas(CVRMLWriter& writer, const EntityList& members,
                                   LiveWorkUnit& unit, bool smooth)
{
    CEntityDatabase& database = Database();
    const std::vector<CEntityKey>& keys = members.Elements();
    for (std::size_t j = 0; j < keys.size(); ++j) {
        CEntityKey key = keys[j];
        Quaternion rotation{0, 0, 0, 1};
        // A stock model is made in its tool's frame: turned back, the
        // writer's rotation brings it to the tool axis again.
        if (smooth && database.GetEntityStore().GetEntityType(key) == kTypeStockModel) {
            const Quaternion q = QuaternionFromEulerAngles(
                {writer.GetToolAngle(0), writer.GetToolAngle(1), writer.GetToolAngle(2)});
            // Negating x, y and z inverts a unit quaternion. A quarter turn about z, (0, 0,
            // 0.7071, 0.7071), becomes (0, 0, -0.7071, 0.7071), the same turn backwards. If all
            // angles are zero, the rotation stays the identity.
            rotation = {-q.x, -q.y, -q.z, q.w};
        }
        EvaluatorHolder<EvaTessArea> area;
        area.Assign(CreateEvaluator(database, key, rotation, 0));
        writer.sceneBox.Merge(area->GetExtents());
        CVRMLWriterSink sink(writer);
        CVRMLFacetVisitor visitor(sink);
        // The visitor hands its triangles to the sink, which passes them to the writer. The face
        // set call below must follow, since it writes what was gathered, in one colour.
        visitor.VisitTessArea(area.Get());
        const CEntityKey colour = EntityColour(database, keys[j], 0);
        if (smooth)
            writer.WriteSmoothFaceSet(colour);
        else
            writer.WriteFaceSet(colour);
        Progress(unit, j, keys.size());
    }
}

void EvaVRMLWriterPlan::WriteBoundaries(CVRMLWriter& writer, const EntityList& boundaries,
                                        LiveWorkUnit& unit)
{
    CEntityDatabase& database = Database();
    const std::vector<CEntityKey>& keys = boundaries.Elements();
    for (std::size_t b = 0; b < keys.size(); ++b) {
        EntityList members(false);
        bool drawn = false;
        {
            CEntityHolderR<CTessBoundaryCollection> collection(&database, keys[b]);
            drawn = collection->toolMode != CTessBoundaryCollection::kModeNone;
            if (drawn) {
                SetToolAxisOf(writer, *collection);
                members = collection->GetMembers();
            }
        }
        // For a collection without a tool mode the list is still empty, so the loop does nothing
        // and only the progress advances.
        for (const CEntityKey member : members.Elements()) {
            CEntityKey key = member;
            Quaternion identity{0, 0, 0, 1};
            EvaluatorHolder<EvaToolpathFrag> frag;
            frag.Assign(CreateEvaluator(database, key, identity, 0));
            const FloatBox& extent = frag->GetExtents();
            FloatBox& scene = writer.sceneBox;
            scene.Merge(extent);
            // The middle of the scene's height: -10 and 23 give 6.5. As it lies between zmin and
            // zmax, the two points added below leave the height range as it is.
            const float h = scene.zmin == scene.zmax ? scene.zmin : (scene.zmin + scene.zmax) / 2;
            scene.Extend({extent.xmin, extent.ymin, h});
            scene.Extend({extent.xmax, extent.ymax, h});
            // The height was fixed by Evaluate after all other plans were drawn. It is the same
            // for every boundary, whatever heights the fragments themselves have.
            WriteBoundaryFragToVRML(*frag.Get(), writer, writer.boundaryHeight);
            writer.WriteLineSet(FragColour(member, *frag.Get()));
        }
        Progress(unit, b, keys.size());
    }
}

// The walk must already stand on its first segment, because the loop handles a segment before it
// calls Next.
void WriteFragToVRML(CFragIterator& walk, CVRMLWriter& writer)
{
    bool continuing = false;
    do {
        // The walk does not load a segment whose ends meet; a flat arc that
        // does is a full circle and still drawn.
        const bool fullCircle =
            !walk.loaded && IsHelicalKind(walk.kind) && walk.radius > 0 && !IsLineKind(walk.kind);
        // In a do-while loop, continue jumps to the condition, so Next still runs and the walk
        // moves on. The continuing flag is left as it was: a segment of no length does not break
        // the polyline.
        if (!walk.loaded && !fullCircle)
            continue;
        if (IsLineKind(walk.kind)) {
            // The start point is sent only when a new strip begins. Lines A-B and B-C in one strip
            // thus give A, B, C, not A, B, B, C.
            if (writer.SelectElementColor(kNoElement, continuing)) {
                writer.primitiveMode = CVRMLWriter::kLineStrip;
                writer.LineTo(Single(walk.start));
            }
            writer.LineTo(Single(walk.end));
        } else if (IsHelicalKind(walk.kind)) {
            // The centre is passed in x and y only; the heights come from the start and end
            // points, which may differ on a helix.
            writer.DrawArc(walk.IsHelixSegment(), Single(walk.start),
                           {static_cast<float>(walk.centre.x), static_cast<float>(walk.centre.y)},
                           Single(walk.end), continuing, kNoElement);
        } else if (IsVerticalArcKind(walk.kind)) {
            writer.DrawVerticalArc(walk.IsVerticalArcOfKind6(), walk.start, walk.centre, walk.end,
                                   continuing, kNoElement);
        }
        continuing = true;
    } while (walk.Next());
    // Closes the last strip. It has to happen before the caller writes the line set.
    writer.EndPrimitive();
}

void WriteBoundaryFragToVRML(EvaToolpathFrag& frag, CVRMLWriter& writer, float height)
{
    CFragIterator walk(frag, false);
    walk.SetFixedHeight(true, height);
    // The walk already stood on its first segment when the height was fixed. Loading that segment
    // again makes it take the fixed height as well; otherwise only the later ones would.
    walk.LoadSegment();
    WriteFragToVRML(walk, writer);
}
