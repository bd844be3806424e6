/*
 * Renders the outputs of a set of plans off screen and writes the picture as a PNG file. Evaluate
 * turns the view angles into a quaternion, resolves the target path, has RenderPicture draw into a
 * CRenderingState and then encodes that state into a temporary file that replaces the target.
 * RenderPicture first collects one evaluator per drawable output while measuring them along the
 * view axes, because scale and offset come from those extents. Only then does it create the GL
 * context, set view and lights, draw the evaluators and lay the axis triad over them.
 */
#include "plans/DataExchange/BitmapWriterPlan.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "Core/LiveWorkUnit.h"
#include "Core/NumberText.h"
#include "Core/PolynomialSolvers.h"
#include "Core/ProgramSettings.h"
#include "Core/RotationAngles.h"
#include "Core/SafeFileReplace.h"
#include "Database/EntityDatabase.h"
#include "Display/EvaTessBaseCollection.h"
#include "Display/RenderingState.h"
#include "Display/TessDisplay.h"
#include "PostProcessing/OutputFile.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/MeasureVectorRange.h"
#include "plans/DataExchange/BitmapAxisTriad.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanGroups.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
using namespace BitmapWriterParam;

const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
const CMacroType kBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
const CMacroType kInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
const CMacroType kReal{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
const CMacroType kRealList{0, MACRO_TYPE_REAL};

constexpr std::int32_t kToolpathMode = 4;
constexpr std::int32_t kStockModelMode = 13;
constexpr std::int32_t kAxesColourIndex = 1;  // "Axes/Boundary Color"
constexpr float kStartMinimum = 99999.99f;
constexpr float kStartMaximum = -8.88888e28f;
// Pairs of a DrawType value and the display mode it selects. Both BitmapDrawTypeMode and the
// evaluator's map are fed from here, and both answer 0 for a type that is not listed.
constexpr std::array<std::array<std::int32_t, 2>, 6> kDrawTypeModes = {
    {{0, 2}, {1, 11}, {2, 13}, {3, 17}, {4, 14}, {5, 15}}};

CString Degrees(double radians)
{
    return FormatReal(radians * 360.0 / (2 * std::numbers::pi), 15, false, ".", true, false);
}

// The byte of the packed colour as a parameter default.
CString ColourByte(std::uint32_t packed, int shift)
{
    // Red is the lowest byte, then green, then blue: 0x00C08040 with shift 8 gives 128.
    return FormatInt(static_cast<std::int32_t>((packed >> shift) & 0xFF));
}

// The range of one view axis, widened where it holds no length: a point or
// a flat model still gives a finite scale.
void FitAxis(float& low, float& high)
{
    // The negated comparison also catches NaN and a reversed range. A range of 5 to 5 becomes 4.5
    // to 5.5; one without a finite middle becomes -0.5 to 0.5.
    if (!(high - low > 0.0f) || !std::isfinite(high - low)) {
        const float middle = std::isfinite(low + high) ? (low + high) / 2 : 0.0f;
        low = middle - 0.5f;
        high = middle + 0.5f;
    }
}

// The database's modified flag as the run found it: the picture's own
// scratch entities are no change of the user's.
class CModifiedFlagKeeper
{
public:
    explicit CModifiedFlagKeeper(CEntityDatabase& database)
        : m_database(database), m_was(database.IsModified())
    {
    }
    ~CModifiedFlagKeeper() { m_database.SetModified(m_was); }

private:
    CEntityDatabase& m_database;
    bool m_was;
};

// An uncommitted colour definition of the background for the hidden-line
// facets, erased when the picture is done.
class CScratchBackgroundColour
{
public:
    CScratchBackgroundColour(CEntityDatabase& database, std::uint32_t packed) : m_database(database)
    {
        // When this throws, the destructor does not run, and there is no entity to erase.
        if (!database.CreateEntityObject(kTypeColorDefinition, m_key))
            ThrowSourceLocationException("Templates\\EntityHolderW", 87, kMsgFailedToCreateEntity);
        // The write holder ends with the constructor; after that the colour is reached through its
        // key.
        CEntityHolderW<CColorDefinition> colour;
        colour.Attach(&database, m_key);
        colour->SetColorRef(packed);
    }
    ~CScratchBackgroundColour()
    {
        const CEntityKey keys[] = {m_key};
        m_database.GetEntityStore().EraseEntities(keys);
    }
    // A copy would erase the same entity a second time.
    CScratchBackgroundColour(const CScratchBackgroundColour&) = delete;
    CScratchBackgroundColour& operator=(const CScratchBackgroundColour&) = delete;

    const CEntityKey& Key() const { return m_key; }

private:
    CEntityDatabase& m_database;
    CEntityKey m_key = kNoEntity;
};
}  // namespace

std::int32_t BitmapDrawTypeMode(std::int32_t drawType)
{
    for (const auto& [type, mode] : kDrawTypeModes)
        if (type == drawType)
            return mode;
    return 0;
}

CString DefaultBitmapViewText()
{
    // A turn of 45 degrees about z combined with one of 60 degrees about negative x. It is written
    // out as three angles in degrees because the parameter is a list of reals, which Evaluate
    // turns back into a quaternion.
    const Quaternion frontLeft =
        QuaternionMultiply(QuaternionFromAxisAngle({0, 0, 1}, std::numbers::pi / 4),
                           QuaternionFromAxisAngle({-1, 0, 0}, 2 * std::numbers::pi / 6));
    const SAngleTriple angles = QuaternionToEulerAngles(frontLeft, kRotationAny);
    return "[r: " + Degrees(angles.a) + ", " + Degrees(angles.b) + ", " + Degrees(angles.c) + "]";
}

CBitmapWriterPlan::CBitmapWriterPlan() : CSimplePlan(kTypeBitmapWriterPlan)
{
    const SPlanWords& words = PlanWords();
    const CString& help = words.undocumentedParameter;
    const CString& yes = words.alwaysTrue;
    // Read when the plan is constructed, so the three colour defaults are the program's background
    // at that moment.
    const std::uint32_t background = CProgramSettings::Instance().GetGraphicsBackgroundColour();
    DeclareInput(Entities, kInputDependent, kNoEntity, false, help);
    const CString fileName =
        "GetProjectToolsheetDirectory() + GetProjectPrefix() + IntToStringEx(" +
        MakeParameterCall(kParamPlanInstance) + ", 2) + \".png\"";
    DeclareParameter(FileName, kString, kUnitFileText, fileName, yes, yes, "A filename.", 0);
    DeclareParameter(BitmapWidth, kInt, kUnitPlain, "600", yes, yes, "The width of the bitmap.", 0);
    DeclareParameter(BitmapHeight, kInt, kUnitPlain, "450", yes, yes, "The height of the bitmap.",
                     0);
    DeclareParameter(BackgroundRed, kInt, kUnitPlain, ColourByte(background, 0), yes, yes,
                     "The red component of the background colour of the bitmap.", 0);
    DeclareParameter(BackgroundGreen, kInt, kUnitPlain, ColourByte(background, 8), yes, yes,
                     "The green component of the background colour of the bitmap.", 0);
    DeclareParameter(BackgroundBlue, kInt, kUnitPlain, ColourByte(background, 16), yes, yes,
                     "The blue component of the background colour of the bitmap.", 0);
    DeclareParameter(NearPlane, kReal, kUnitDistance, "-5000.0", yes, yes,
                     "The near plane of rendering the bitmap.", 0);
    DeclareParameter(FarPlane, kReal, kUnitDistance, "5000.0", yes, yes,
                     "Far plane for rendering the bitmap.", 0);
    DeclareParameter(DrawAxes, kBool, kUnitPlain, "true", yes, yes, help, 0);
    DeclareParameter(ViewToolAxis, kRealList, kUnitDistance, DefaultBitmapViewText(), yes, yes,
                     "The view axis that the bitmap is rendered from.  It is an A, B, C rotation "
                     "like a tool axis.",
                     0);
    // Applies only to plans whose picture is a tessellation; toolpaths and stock models are drawn
    // in fixed modes.
    DeclareParameter(DrawType, kInt, kUnitPlain, "2", yes, yes,
                     "The draw type that is used to render the bitmap.  dtBoundingBox = "
                     "0<br/>dtAreaDraw = 1<br/>dtAreaDrawSmooth = 2<br/>dtAreaDrawEdgeShaded = "
                     "3<br/>dtAreaDrawWire = 4<br/>dtAreaDrawWireHLR = 5",
                     0);
}

EvaluatorHolder<EvaTessBaseCollection> MakeCollectionEvaluatorHolder(CEntityDatabase& database,
                                                                     CEntityKey key,
                                                                     std::int32_t firstMode,
                                                                     std::int32_t secondMode)
{
    EvaluatorHolder<EvaTessBaseCollection> holder;
    holder.Assign(CreateEvaluatorWithOptions(database, key, firstMode, secondMode));
    return holder;
}

EvaBitmapWriterPlan::EvaBitmapWriterPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
    for (const auto& [type, mode] : kDrawTypeModes)
        m_drawTypeModes[type] = mode;
}

EvaBitmapWriterPlan::~EvaBitmapWriterPlan() = default;

bool EvaBitmapWriterPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    LiveWorkUnit scratch;
    LiveWorkUnit& unit = workUnit ? *workUnit : scratch;
    EntityList plans = MemberPlansOfInput(*this, Entities);
    // Nothing to draw counts as success, and a file already at the target is left as it is.
    if (plans.IsEmpty())
        return true;
    const CString fileName = GetStringParameter(FileName);
    RealList view;
    GetRealListParameter(ViewToolAxis, view);
    // A list shorter than three angles leaves the others at 0.
    double angles[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3 && i < view.Size(); ++i)
        angles[i] = DegreesToRadians(view.Elements()[i]);
    const Quaternion q = QuaternionFromEulerAngles({angles[0], angles[1], angles[2]});
    // The path rule of every output file, applied before anything is drawn.
    const std::filesystem::path target =
        ResolveAllowedOutputPath(fileName, AllowedOutputFolders(&database));
    // The GL library's compiled drawing code computes with values that would
    // trip the plan thread's floating-point traps.
    const CFloatingPointEnvironmentScope environment;
    CRenderingState state;
    // A failed rendering returns before the file replacement is set up, so the target is not
    // touched.
    if (!RenderPicture(state, SRenderingRequest{2, 0x28, 32}, q, plans, unit))
        return false;
    // The picture is encoded to the temporary path, and Commit is reached only when that worked.
    // Finish is called in either case.
    CSafeFileReplace replace(CString(target.string()));
    const bool encoded = EncodePicture(state, std::filesystem::path(replace.TempPath().c_str()));
    if (encoded)
        replace.Commit();
    unit.SetProgress(1.0f);
    replace.Finish();
    return encoded;
}

bool EvaBitmapWriterPlan::EncodePicture(const CMemoryBitmap& picture,
                                        const std::filesystem::path& path)
{
    ImageEncoderId encoder{};
    // The format is PNG whatever extension the file name has. A negative answer means that no such
    // encoder was found; the false then keeps Evaluate from committing.
    if (FindImageEncoder("image/png", encoder) < 0)
        return false;
    return picture.SaveToFile(path, encoder);
}

bool EvaBitmapWriterPlan::CollectDisplayEvaluators(
    const EntityList& plans, std::vector<EvaluatorHolder<EvaTessBaseCollection>>& evaluators,
    SViewExtents& extents, const Quaternion& q, LiveWorkUnit& unit)
{
    CEntityDatabase& database = Database();
    const SRotationMatrix r = ViewMatrixOf(q);
    // One visitor for each view axis, measuring along a row of the view matrix. The ranges are
    // therefore in view coordinates, before any offset: x across the picture, y up it, z in depth.
    std::array<CMeasureVectorRange, 3> visitors = {
        CMeasureVectorRange({static_cast<float>(r.row[0].x), static_cast<float>(r.row[0].y),
                             static_cast<float>(r.row[0].z)}),
        CMeasureVectorRange({static_cast<float>(r.row[1].x), static_cast<float>(r.row[1].y),
                             static_cast<float>(r.row[1].z)}),
        CMeasureVectorRange({static_cast<float>(r.row[2].x), static_cast<float>(r.row[2].y),
                             static_cast<float>(r.row[2].z)})};
    // The range starts inverted, and a count of 0 marks an axis along which nothing has been
    // measured; such an axis is skipped when the extents are merged.
    for (CMeasureVectorRange& visitor : visitors) {
        visitor.count = 0;
        visitor.min = kStartMinimum;
        visitor.max = kStartMaximum;
    }
    const std::vector<CEntityKey>& keys = plans.Elements();
    const std::size_t n = keys.size();
    for (std::size_t i = 0; i < n; ++i) {
        CEntityKey drawn = kNoEntity;
        std::int32_t first = 0, second = 0;
        {
            // The enclosing block lets go of the plan before an evaluator is created for its
            // output.
            CEntityHolderR<CPlanBase> plan(&database, keys[i]);
            const EPlanPicture picture = BitmapPictureOf(plan->GetPlanType());
            if (picture == EPlanPicture::kToolpaths) {
                drawn = plan->GetOutputKey(0);
                first = second = kToolpathMode;
            } else if (picture == EPlanPicture::kStockModel) {
                drawn = plan->GetOutputKey(0);
                first = second = kStockModelMode;
            } else if (picture == EPlanPicture::kTessellation) {
                drawn = plan->GetOutputKey(0);
                int drawType = 0;
                TryGetIntParameter(DrawType, drawType);
                // Type 2 gives mode 13 and type 0 gives mode 2; a value outside 0 to 5 falls back
                // to mode 0. The second mode stays the stock model's whatever the type.
                const auto found = m_drawTypeModes.find(drawType);
                first = found == m_drawTypeModes.end() ? 0 : found->second;
                second = kStockModelMode;
            }
        }
        // A plan that has made no output yet has nothing to draw.
        if (drawn != kNoEntity) {
            EvaluatorHolder<EvaTessBaseCollection> holder =
                MakeCollectionEvaluatorHolder(database, drawn, first, second);
            holder->UpdateMembers(true);
            for (CMeasureVectorRange& visitor : visitors) {
                // The visitors are shared by all collections, so each collection's own rotation
                // has to be set before its members are visited; otherwise they would be measured
                // with the rotation of the one before.
                visitor.SetRotation(static_cast<float>(holder->GetARotation()),
                                    static_cast<float>(holder->GetBRotation()),
                                    static_cast<float>(holder->GetCRotation()));
                holder->VisitMembers(visitor);
            }
            // Kept, so that RenderPicture draws the very evaluators that were measured.
            evaluators.push_back(std::move(holder));
        }
        unit.SetProgress(i, n);
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const CMeasureVectorRange& visitor = visitors[axis];
        if (visitor.count == 0)
            continue;
        float& low = extents.range[2 * axis];
        float& high = extents.range[2 * axis + 1];
        // With empty extents the measured range replaces the stored one; otherwise it can only
        // widen it.
        if (extents.count == 0) {
            low = visitor.min;
            high = visitor.max;
        } else {
            low = std::min(low, visitor.min);
            high = std::max(high, visitor.max);
        }
    }
    // The count is raised after the loop. Raised inside it, the first axis would make the later
    // ones merge with their starting values instead of replacing them.
    if (visitors[0].count != 0 || visitors[1].count != 0 || visitors[2].count != 0)
        extents.count += 6;
    return true;
}

void EvaBitmapWriterPlan::SetUpLights()
{
    glEnable(GL_LIGHTING);
    // Facets seen from behind are lit with their normals reversed instead of staying dark.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glMatrixMode(GL_MODELVIEW);
    // Eight is the number of lights that every GL implementation offers.
    for (std::size_t i = 0; i < m_lights.size() && i < 8; ++i) {
        const SPictureLight& light = m_lights[i];
        const GLenum id = GL_LIGHT0 + static_cast<GLenum>(i);
        glLightf(id, GL_SPOT_EXPONENT, 30.0f);
        glLightfv(id, GL_AMBIENT, light.ambient);
        glLightfv(id, GL_DIFFUSE, light.diffuse);
        glLightfv(id, GL_SPECULAR, light.specular);
        // GL transforms a light position by the model-view matrix current at the call. The
        // identity keeps this light fixed to the viewer; other lights turn with the model, which
        // is why this method runs after SetModelView.
        if (light.fixedToEye) {
            glPushMatrix();
            glLoadIdentity();
        }
        glLightfv(id, GL_POSITION, light.position);
        if (light.fixedToEye)
            glPopMatrix();
        if (light.enabled)
            glEnable(id);
    }
    // With colour material on, the current GL colour drives the ambient and diffuse material, so
    // coloured geometry keeps its colour under lighting.
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

bool EvaBitmapWriterPlan::RenderPicture(CRenderingState& state, const SRenderingRequest& request,
                                        const Quaternion& q, const EntityList& plans,
                                        LiveWorkUnit& unit)
{
    CEntityDatabase& database = Database();
    // Declared first and so destroyed last: the flag is put back after the scratch background
    // colour has been erased.
    const CModifiedFlagKeeper keepFlag(database);
    SViewExtents extents;
    std::vector<EvaluatorHolder<EvaTessBaseCollection>> evaluators;
    if (!CollectDisplayEvaluators(plans, evaluators, extents, q, unit))
        return false;
    const int height = GetIntParameter(BitmapHeight);
    const int width = GetIntParameter(BitmapWidth);
    const auto nearPlane = static_cast<float>(GetRealParameter(NearPlane));
    const auto farPlane = static_cast<float>(GetRealParameter(FarPlane));
    // Each component is cut to its low byte, so 256 becomes 0 and -1 becomes 255. Red 10, green 20
    // and blue 30 pack to 10 + 5120 + 1966080 = 1971210.
    const auto red = static_cast<std::uint32_t>(GetIntParameter(BackgroundRed)) & 0xFF;
    const auto green = static_cast<std::uint32_t>(GetIntParameter(BackgroundGreen)) & 0xFF;
    const auto blue = static_cast<std::uint32_t>(GetIntParameter(BackgroundBlue)) & 0xFF;
    const std::uint32_t background = red + green * 256 + blue * 65536;

    // The 0 at the end of the position makes this a directional light. Being fixed to the eye, it
    // shines from slightly above and to the right of the viewer for any view rotation.
    m_lights.push_back({{0, 0, 0, 1},
                        {0.5f, 0.5f, 0.5f, 1},
                        {0.5f, 0.5f, 0.5f, 1},
                        {0.1f, 0.1f, 1.0f, 0.0f},
                        true,
                        true});
    state.m_size = {width, height};
    state.m_viewRect.right = state.m_viewRect.left + width;
    state.m_viewRect.bottom = state.m_viewRect.top + height;
    // The origin is the lower left corner of the view rectangle.
    state.m_origin = {state.m_viewRect.left, state.m_viewRect.top + height};
    // The GL calls further down need this context to be current on the thread.
    if (!state.Create(request, false, 0) || !state.MakeCurrent())
        return false;

    // Nothing drawn: a box about the origin. An axis without length: a unit.
    if (extents.count == 0)
        for (std::size_t axis = 0; axis < 3; ++axis) {
            extents.range[2 * axis] = -1;
            extents.range[2 * axis + 1] = 1;
        }
    // Has to come before the scale, which divides by these lengths.
    for (std::size_t axis = 0; axis < 3; ++axis)
        FitAxis(extents.range[2 * axis], extents.range[2 * axis + 1]);
    const float px = state.m_pixelsPerMm.x, py = state.m_pixelsPerMm.y;
    // The larger pixel density serves both directions, so the model is not stretched. With 600 by
    // 450 pixels, 4 pixels per mm and extents of 100 by 50, sx is 1.5 and sy is 2.25; the smaller
    // one, 1.5, fits both ways. Depth plays no part in the scale.
    const float p = std::max(px, py);
    const float sx = static_cast<float>(width) / p / (extents.range[1] - extents.range[0]);
    const float sy = static_cast<float>(height) / p / (extents.range[3] - extents.range[2]);
    const float scale = std::min(sx, sy);
    const Cxyz<double> c{-(extents.range[0] + extents.range[1]) / 2.0,
                         -(extents.range[2] + extents.range[3]) / 2.0,
                         -(extents.range[4] + extents.range[5]) / 2.0};
    // The model-view R (P + t) puts the centre of the extents at the origin.
    const SRotationMatrix r = ViewMatrixOf(q);
    // c is the negated centre in view coordinates, and summing the matrix rows weighted by it
    // expresses it in model coordinates. As the rows are orthonormal, R t gives c again and
    // cancels the centre.
    const Cxyz<double> t = c.x * r.row[0] + c.y * r.row[1] + c.z * r.row[2];
    const Cxyz<float> offset{static_cast<float>(t.x), static_cast<float>(t.y),
                             static_cast<float>(t.z)};
    m_scale = scale;
    m_offset = offset;
    // The steps run in this order and stop at the first failure, which leaves the picture
    // unwritten.
    if (!state.SetDefaultState(background) || !state.SetViewport() ||
        !state.SetOrthoProjection(scale, nearPlane, farPlane) || !state.SetModelView(q, offset))
        return false;
    SetUpLights();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Lives outside the block below because the display is given the address of its key; the
    // colour is erased only after the display is gone.
    const CScratchBackgroundColour backgroundColour(database, background);
    {
        CTessDisplay display(q, offset, scale, &database, &state, &backgroundColour.Key());
        // Saves the model-view matrix, so that the triad starts from the plain view whatever the
        // evaluators did to it.
        glPushMatrix();
        for (const EvaluatorHolder<EvaTessBaseCollection>& evaluator : evaluators)
            evaluator->Render(display, 1.0f, true);
        glPopMatrix();
        // The axes come after the geometry, since their hidden and dashed modes compare against
        // the depths it has left.
        if (GetBoolParameter(DrawAxes)) {
            {
                CEntityHolderR<CColorDefinition> axes(
                    &database, database.GetSystemColorKeys()[kAxesColourIndex]);
                // An opaque colour overwrites the pixels; any other is mixed with the picture by
                // its alpha.
                if (axes->alpha == 1.0f)
                    glBlendFunc(GL_ONE, GL_ZERO);
                else
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDisable(GL_LINE_SMOOTH);
                // Without this the lights would shade the axes instead of showing the colour set
                // below.
                glDisable(GL_LIGHTING);
                glDisable(GL_DITHER);
                glColor4f(axes->red, axes->green, axes->blue, axes->alpha);
            }
            CGLAxisTriadTarget target(state);
            CAxisTriad triad(SAxisTriadSettings::Read(), target);
            SAxisTriadView view;
            view.width = width;
            view.height = height;
            view.pixelsPerMmX = px;
            view.pixelsPerMmY = py;
            view.scale = scale;
            view.q = q;
            view.offset = offset;
            triad.Draw(view, {GetXAxisLetter(), GetYAxisLetter(), GetZAxisLetter()});
        }
        // Waits until GL has carried out all drawing, because the caller goes on to read the
        // bitmap.
        glFinish();
    }
    // Released here because at the return they would outlast the background colour, which was
    // declared after them and is destroyed first.
    evaluators.clear();
    return true;
}
