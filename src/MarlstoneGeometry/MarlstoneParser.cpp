/*
 * Turns a kernel part container into database entities: faces with their surfaces and boundaries,
 * curves, datums, facet meshes, and the colours and placements they refer to. LoadModel walks the
 * part model, the assembly and the loose faces of a container. LoadAssembly calls LoadModel again
 * for each part it collects, so the two recurse into each other. CreateDefaultColor has to run
 * first, because it stores the caller's key list and the fallback colour that the walk uses. A
 * kernel exception inside one face or curve item becomes a logged warning and the walk goes on;
 * one thrown while assemblies are being collected leaves the walk.
 */
#include "MarlstoneGeometry/MarlstoneParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/ThreadDatabase.h"
#include "Core/NumberText.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Database/SourceEntity.h"
#include "Evaluator/CompositeCurveOrientation.h"
#include "Evaluator/EvaluatorHolder.h"
#include "IGES/IGESRecordPtr.h"
#include "IGES/IGESTransformationMatrix.h"
#include "MarlstoneGeometry/MarlstoneEntities.h"
#include "MarlstoneGeometry/MarlstoneMessages.h"
#include "MeshFiles/MeshFilesMessages.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/MeshImport.h"
#include "Tessellation/TessRawSurface.h"
#include "Templates/EntityHolder.h"

namespace {
// Compared with a squared distance, so two boundary ends count as joined when they lie less than
// 0.1 apart. The limit is in the units of the boundary curves.
constexpr double kGapSquared = 0.01;

// An empty list passes, which lets curves and surfaces without weights through the same check.
bool AllFinite(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool AllFinite(const std::vector<Cxyz<double>>& points)
{
    return std::all_of(points.begin(), points.end(), [](const Cxyz<double>& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
}

// Kernel numbers that are no numbers would reach the evaluators and the
// triangulator: they count as a kernel failure of their item.
[[noreturn]] void ThrowBadKernelData()
{
    // The type matters: ConvertFaceSurface, ConvertFace and ConvertCurveItem catch exactly this
    // exception and turn it into a warning for their own item.
    throw CMarlstoneKernelThrowable("non-finite kernel data");
}

// Serves as the parent matrix of an assembly's top level, so a component placed there keeps its
// own placement unchanged.
SKernelMatrix Identity()
{
    SKernelMatrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1;
    return m;
}

// Edges that coincide count as held, so two equal boxes hold each other. A bound that is not a
// number makes the test fail.
bool Holds(const SParameterBox& outer, const SParameterBox& inner)
{
    return outer.uLow <= inner.uLow && outer.uHigh >= inner.uHigh && outer.vLow <= inner.vLow &&
           outer.vHigh >= inner.vHigh;
}
}  // namespace

// -- pure helpers --

CString KernelText(const std::string& bytes)
{
    // Every byte is handed over alone as one Latin-1 character, so bytes of 0x80 and above are not
    // joined into multi-byte sequences.
    CString text;
    for (const char byte : bytes)
        AppendLatin1(text, byte);
    return text;
}

// Puts red in the lowest byte, then green, then blue, with the top byte set to 0xFF. Fractions are
// cut off, not rounded: red 1.0, green 0.5 and blue 0 give 255, 127 and 0, packed as 0xFF007FFF.
// The packed value is also the cache key in GetColorDefinition.
std::uint32_t PackKernelColor(const SKernelColor& color)
{
    const auto channel = [](double c) {
        const double scaled = c * 255.0;
        // Written as a negated comparison so that a value that is not a number takes this branch
        // along with the negative ones.
        if (!(scaled >= 0))
            return 0u;
        // The upper limit keeps the conversion to 32 bits defined for huge or infinite values.
        return static_cast<std::uint32_t>(std::min(scaled, 4294967295.0)) & 0xFFu;
    };
    return channel(color.red) | (channel(color.green) << 8) | (channel(color.blue) << 16) |
           0xFF000000u;
}

// Status 1 marks a layer shown on its own. The first such layer in map order becomes 0 and every
// other layer becomes 2, the value FindItemLayer and FindGeometryLayer treat as hidden. Layers 3,
// 5 and 8 with statuses 0, 1 and 0 end as 2, 0 and 2. Without a status 1 nothing changes.
void ApplyIsolatedLayer(LayerMap& layers)
{
    for (auto& [id, info] : layers) {
        if (info.status != 1)
            continue;
        // Only statuses are written and no layer is added or removed, so the outer iteration stays
        // valid. One pass settles all layers, so the search ends here.
        for (auto& [otherId, other] : layers)
            other.status = otherId == id ? 0 : 2;
        return;
    }
}

// Picks the outer boundary that most tightly surrounds an inner one. Boxes that do not hold the
// query are dropped first, then the box held by all remaining boxes wins. With boxes 0..10 and
// 2..6 in both directions, a query of 3..4 yields the 2..6 box.
CEntityKey FindInnermostBox(const std::map<CEntityKey, SParameterBox>& boxes,
                            const SParameterBox& query)
{
    std::vector<std::pair<CEntityKey, SParameterBox>> candidates;
    for (const auto& [key, box] : boxes)
        if (Holds(box, query))
            candidates.emplace_back(key, box);
    for (const auto& [key, box] : candidates) {
        bool inside = true;
        // Equal boxes hold each other, so the one with the first key in map order is returned.
        // Boxes that merely overlap each other both fail.
        for (const auto& [otherKey, other] : candidates)
            if (otherKey != key && !Holds(other, box))
                inside = false;
        if (inside)
            return key;
    }
    // Reached when no box holds the query, or when the boxes that do are not nested in one
    // another.
    return kNoEntity;
}

// Checks the number of points against the knots and degrees before the surface is stored. Each
// direction has knots - degree - 1 points: 8 knots at degree 3 give 4, so two such directions need
// exactly 16 points.
bool SurfacePointsFit(const SKernelBSplineSurface& s)
{
    // The subtraction is signed, so too few knots give a count of zero or less, which the caller
    // rejects, instead of wrapping to a huge number.
    const auto count = [](std::size_t knots, std::int32_t degree) -> std::int64_t {
        return static_cast<std::int64_t>(knots) - degree - 1;
    };
    const std::int64_t nU = count(s.knotsU.size(), s.degreeU);
    const std::int64_t nV = count(s.knotsV.size(), s.degreeV);
    return nU > 0 && nV > 0 && static_cast<std::int64_t>(s.points.size()) == nU * nV;
}

// Computes a times b. Translations sit in the fourth row, so points are row vectors and the left
// matrix acts first: callers pass the component's placement as a and its parent's as b.
SKernelMatrix MultiplyKernelMatrices(const SKernelMatrix& a, const SKernelMatrix& b)
{
    SKernelMatrix c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                c.m[i][j] += a.m[i][k] * b.m[k][j];
    return c;
}

// The Time Stamp row shows the build text, such as "a007", and not a clock time. WalkModel fills
// these fields.
std::vector<std::pair<CString, CString>> CMarlstoneHeader::Rows() const
{
    return {
        {"Name", fileName},
        {"Length Conversion", FormatReal(lengthConversion, 15, false, ".", true, false)},
        {"Originating System", banner},
        {"File Version", release},
        {"Time Stamp", build},
    };
}

// -- banner --

CMarlstoneVersionInformation::CMarlstoneVersionInformation(const CString& bannerLine)
    : banner(bannerLine)
{
    // Only a line feed at the very end is removed. If the first one stands earlier, the banner is
    // kept as it is.
    const std::size_t feed = banner.find('\n');
    if (feed != CString::npos && feed + 1 == banner.size())
        banner.pop_back();
    const char* text = banner.c_str();
    char letter = 0;
    int a = 0, b = 0, year = 0, year2 = 0, number = 0;
    char formatted[64];
    // The trademark marks and the rights notice as the kernel writes them.
    if (std::sscanf(text,
                    " # Veldra (TM) Brakken %d.0 (C) Copyright %d Marlstone Ltd. All "
                    "rights reserved. %c%d",
                    &a, &year, &letter, &number) == 4) {
        std::snprintf(formatted, sizeof formatted, "Brakken %d.0", a);
        release = formatted;
        // The number is padded to three digits: letter a and number 7 give "a007".
        std::snprintf(formatted, sizeof formatted, "%c%03d", letter, number);
        build = formatted;
        return;
    }
    char versionLetter = 0;
    const int matched =
        std::sscanf(text,
                    " # Veldra (TM) Version %c-%d-%d (C) Copyright %d Marlstone Ltd. All "
                    "rights reserved. %c%d",
                    &versionLetter, &a, &b, &year, &letter, &number);
    // Five matches mean that the release, the year and the build letter were read but the number
    // was not. The release is still usable then, and only the build text needs all six.
    if (matched >= 5) {
        std::snprintf(formatted, sizeof formatted, "Version %c-%d-%d", versionLetter, a, b);
        release = formatted;
        if (matched == 6) {
            std::snprintf(formatted, sizeof formatted, "%c%03d", letter, number);
            build = formatted;
        }
        return;
    }
    // This form is matched only up to the years and carries no build code, so the build text is
    // cleared.
    if (std::sscanf(text, " # Veldra (TM) Release %d.0 (C) Copyright %d-%d", &a, &year, &year2) ==
        3) {
        std::snprintf(formatted, sizeof formatted, "Release %d.0", a);
        release = formatted;
        build = "";
        return;
    }
    if (std::sscanf(text,
                    " # MARLSTONE %d.0 (R) (C) Copyright %d-%d Marlstone Ltd. All rights "
                    "reserved. %c%d",
                    &a, &year, &year2, &letter, &number) == 5) {
        std::snprintf(formatted, sizeof formatted, "Marlstone %d.0", a);
        release = formatted;
        std::snprintf(formatted, sizeof formatted, "%c%03d", letter, number);
        build = formatted;
        return;
    }
    // No known form matched. The release and build texts are not set here, and the banner is
    // logged so that the unknown form can be seen.
    CLogFilePtr(kLogWarning | kLogKernelCategory, GetThreadDatabase())
        .AppendText("CMarlstoneVersionInformation: could not process banner : ")
        .AppendString(banner);
}

// -- parser state --

CMarlstoneParser::CMarlstoneParser(CString path)
    : m_path(std::move(path)), m_properties(std::make_unique<CMarlstoneFileProperties>(m_path))
{
    m_version.banner = "";
}

CMarlstoneParser::~CMarlstoneParser()
{
    // The list belongs to the caller of CreateDefaultColor, so the pointer is dropped and nothing
    // is deleted.
    m_keys = nullptr;
}

void CMarlstoneParser::Warn(CEntityDatabase& database, const CString& text,
                            bool kernelCategory) const
{
    CLogFilePtr(kLogWarning | (kernelCategory ? kLogKernelCategory : 0), &database)
        .AppendString(text);
}

// Also takes the list that collects the keys of converted entities. The pointer is kept beyond
// this call, so the list must live as long as the walk uses it. The colour's own key is not added
// to the list.
void CMarlstoneParser::CreateDefaultColor(CEntityDatabase& database, EntityList& keys)
{
    m_keys = &keys;
    // The holder sets the key when it creates the entity. Its block ends before the commit so that
    // the write access is released first; the other creating methods follow the same pattern.
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CColorDefinition> color(&database, kTypeColorDefinition, key);
        color->SetColor(0.96f, 0.96f, 0.96f, 1.0f);
    }
    database.GetEntityStore().CommitEntity(key);
    m_defaultColor = key;
}

// Equal packed colours share one entity. The first request for a value creates and commits it, and
// later ones return the stored key. Colour keys are not put in the caller's list.
CEntityKey CMarlstoneParser::GetColorDefinition(CEntityDatabase& database, std::uint32_t packed)
{
    if (const auto found = m_colors.find(packed); found != m_colors.end())
        return found->second;
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CColorDefinition> color(&database, kTypeColorDefinition, key);
        color->SetColorRef(packed);
    }
    database.GetEntityStore().CommitEntity(key);
    m_colors.emplace(packed, key);
    return key;
}

// Adds the key to the caller's list and attaches name, colour and layer. The entity must already
// be committed. An empty name, kNoEntity and layer -1 each mean that there is nothing to set.
void CMarlstoneParser::RegisterEntity(CEntityDatabase& database, CEntityKey key,
                                      CEntityKey colorKey, const CString& name, std::int32_t layer)
{
    if (m_keys)
        m_keys->Add(key);
    // With nothing to attach, no attribute record is acquired. Curves made for boundaries take
    // this way out.
    if (name.empty() && colorKey == kNoEntity && layer == -1)
        return;
    CEntityAttributesHolderW attributes;
    attributes.Acquire(&database, key, true);
    if (!name.empty())
        attributes->SetName(name);
    if (colorKey != kNoEntity) {
        EntityList colours(false);
        colours.Add(colorKey);
        FillFromList(attributes->colours, colours);
    }
    if (layer != -1)
        attributes->level = layer;
}

// -- attributes, layers, datums --

bool CMarlstoneParser::ReadAttributes(const IKernelItem& item, std::uint32_t& packed,
                                      CString& name) const
{
    // The result tells only whether a colour was found. The packed value is left untouched
    // otherwise, so callers may use it only when this returns true.
    bool colored = false;
    if (const std::optional<SKernelColor> color = item.ColorAttribute()) {
        packed = PackKernelColor(*color);
        colored = true;
    }
    if (const std::optional<std::string> text = item.NameAttribute())
        name = KernelText(*text);
    // An item without a name is called by its kernel id, for instance "42", so callers that pass
    // an empty string get a non-empty name back.
    if (name.empty())
        name = std::to_string(item.Id());
    return colored;
}

// Gathers, for each layer, the ids of the items on it. The map stays empty when there is no model
// or the model has no layers, and lookups by item then find nothing.
void CMarlstoneParser::BuildLayerMap(const IKernelModel* model, LayerMap& layers) const
{
    if (!model)
        return;
    const std::optional<std::vector<SKernelLayer>> sequence = model->Layers();
    if (!sequence)
        return;
    for (const SKernelLayer& layer : *sequence) {
        SLayerInfo info;
        info.status = layer.status;
        for (const SKernelLayerMember& member : layer.members) {
            // Members of any other kind are listed by their own id. Kind 0 stands for a group
            // whose item ids have to be read from the member.
            if (member.kind != 0) {
                info.members.insert(member.id);
                continue;
            }
            // The featureItems4 list is preferred, and featureItems3 is read only when the first
            // is absent.
            const auto& items = member.featureItems4 ? member.featureItems4 : member.featureItems3;
            if (items)
                info.members.insert(items->begin(), items->end());
        }
        // The value -1 marks a layer that holds geometry, so that such a layer is kept below even
        // if it lists no items.
        if (layer.geometry)
            info.members.insert(-1);
        // Layers without members are not entered, so they also take no part in the isolation step.
        // If a layer id comes twice, the first entry stays.
        if (!info.members.empty())
            layers.emplace(layer.id, std::move(info));
    }
    // Must wait until all layers are collected, since one isolated layer changes the status of the
    // others.
    if (!layers.empty())
        ApplyIsolatedLayer(layers);
}

// An item may lie on several layers. The first one found gives the layer, but a hidden one
// overrides it: an item on layer 5 with status 0 and on layer 9 with status 2 is reported as
// hidden on layer 9. When no layer lists the item, both outputs keep the values the caller passed
// in.
bool CMarlstoneParser::FindItemLayer(std::int32_t id, const LayerMap& layers, bool& visible,
                                     std::int32_t& layer) const
{
    bool found = false;
    bool shown = true;
    for (const auto& [layerId, info] : layers) {
        if (!info.members.contains(id))
            continue;
        if (!found)
            layer = layerId;
        found = true;
        if (info.status == 2) {
            layer = layerId;
            shown = false;
            break;
        }
    }
    if (found)
        visible = shown;
    return found;
}

// Finds the layer whose geometry contains a whole face owner, such as a body, by asking the kernel
// and not the id sets. The status comes from the map, because isolation may have changed it since
// the kernel reported it.
bool CMarlstoneParser::FindGeometryLayer(const LayerMap& layers, const IKernelModel* model,
                                         const IKernelFaceOwner& owner, bool& visible,
                                         std::int32_t& layer) const
{
    const std::optional<std::vector<SKernelLayer>> sequence =
        model ? model->Layers() : std::nullopt;
    // Without layers everything is shown, so the flag is set even though no layer was found.
    if (!sequence) {
        visible = true;
        return false;
    }
    for (const SKernelLayer& kernelLayer : *sequence) {
        if (!kernelLayer.geometry || !kernelLayer.geometry->Contains(owner))
            continue;
        layer = kernelLayer.id;
        const auto found = layers.find(layer);
        // A layer missing from the map counts as visible.
        visible = found == layers.end() || found->second.status != 2;
        return true;
    }
    return false;
}

void CMarlstoneParser::ConvertDatums(CEntityDatabase& database,
                                     const std::vector<KHandle<IKernelCsysItem>>& items)
{
    for (const KHandle<IKernelCsysItem>& item : items)
        ConvertDatum(database, item);
}

// Stores a kernel coordinate system as a datum with its three axes and origin. A null item or one
// without a frame yields kNoEntity, with no warning.
CEntityKey CMarlstoneParser::ConvertDatum(CEntityDatabase& database,
                                          const KHandle<IKernelCsysItem>& item)
{
    if (!item)
        return kNoEntity;
    std::uint32_t packed = 0;
    CString name;
    if (ReadAttributes(*item, packed, name))
        GetColorDefinition(database, packed);
    const std::optional<SKernelFrame> frame = item->Frame();
    if (!frame)
        return kNoEntity;
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CMarlstoneDatum> datum(&database, kTypeMarlstoneDatum, key);
        datum->SetSourceKey(m_sourceKey);
        datum->blankStatus = 0;
        // A negative id is not stored, and the entity keeps its initial kernelId.
        if (item->Id() >= 0)
            datum->kernelId = item->Id();
        datum->xAxis = frame->xAxis;
        datum->yAxis = frame->yAxis;
        datum->zAxis = frame->zAxis;
        datum->origin = frame->origin;
    }
    database.GetEntityStore().CommitEntity(key);
    if (m_keys)
        m_keys->Add(key);
    if (!name.empty()) {
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&database, key, true);
        attributes->SetName(name);
    }
    return key;
}

// -- assemblies --

bool CMarlstoneParser::CollectAssemblyParts(const KHandle<IKernelAssembly>& assembly,
                                            std::vector<SPart>& parts)
{
    if (!assembly)
        return true;
    // Holds the assemblies on the path from the root to the current component. Starting with the
    // root itself catches a subassembly that refers back to it.
    std::set<const IKernelAssembly*> open{assembly.get()};
    for (const KHandle<IKernelComponent>& component : assembly->Components())
        CollectComponentParts(component, parts, Identity(), 1, open);
    return true;
}

// Flattens the component tree into a list of parts, each with its placement multiplied up to the
// root. The return value reports a component that could not be used, but the walk ignores it, so
// one bad component does not stop its siblings.
bool CMarlstoneParser::CollectComponentParts(const KHandle<IKernelComponent>& component,
                                             std::vector<SPart>& parts, const SKernelMatrix& parent,
                                             std::int32_t depth,
                                             std::set<const IKernelAssembly*>& open)
{
    if (!component)
        return false;
    switch (component->Kind()) {
    case IKernelComponent::kSubAssembly: {
        const KHandle<IKernelAssembly> sub = component->SubModel();
        if (!sub)
            return false;
        const KHandle<const SKernelMatrix> placement = component->Placement();
        if (!placement)
            return false;
        // An assembly that holds itself, or a tree deeper than any real one,
        // would never end.
        if (depth > kMaxNesting || open.contains(sub.get()))
            throw CMarlstoneKernelThrowable("assembly nested in itself");
        // The component's own placement comes first and the parent's second. A part moved by 2
        // along x inside a subassembly moved by 5 ends at 7.
        const SKernelMatrix combined = MultiplyKernelMatrices(*placement, parent);
        open.insert(sub.get());
        for (const KHandle<IKernelComponent>& child : sub->Components())
            CollectComponentParts(child, parts, combined, depth + 1, open);
        // Removed again so that the same subassembly may appear several times side by side. Only
        // nesting in itself is an error.
        open.erase(sub.get());
        return true;
    }
    case IKernelComponent::kPart: {
        const KHandle<const SKernelMatrix> placement = component->Placement();
        // A part without a placement is still listed. Its missing matrix becomes kNoEntity in
        // CreatePlacement, and LoadModel then falls back to the container's own placement.
        parts.push_back({component, placement ? std::optional<SKernelMatrix>(
                                                    MultiplyKernelMatrices(*placement, parent))
                                              : std::nullopt});
        return static_cast<bool>(placement);
    }
    case IKernelComponent::kNothing:
        return true;
    default:
        return false;
    }
}

// Writes a kernel matrix as a transformation entity. No matrix gives kNoEntity, which users of the
// key take as no transformation.
CEntityKey CMarlstoneParser::CreatePlacement(CEntityDatabase& database,
                                             const std::optional<SKernelMatrix>& matrix) const
{
    if (!matrix)
        return kNoEntity;
    const auto& m = matrix->m;
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<IGESTransformationMatrix> placement(&database, kTypeIGESTransformationMatrix,
                                                           key);
        double* rows[3][3] = {{&placement->R11, &placement->R12, &placement->R13},
                              {&placement->R21, &placement->R22, &placement->R23},
                              {&placement->R31, &placement->R32, &placement->R33}};
        // The kernel multiplies row vectors and the entity column vectors, so the rotation is
        // transposed. The translation moves from the fourth row to T1, T2 and T3.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                *rows[i][j] = m[j][i];
        placement->T1 = m[3][0];
        placement->T2 = m[3][1];
        placement->T3 = m[3][2];
        placement->Update();
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// -- curves and surfaces --

CEntityKey CMarlstoneParser::CreateBSplineCurve(CEntityDatabase& database, std::int32_t degree,
                                                const std::vector<Cxyz<double>>& points,
                                                const std::vector<double>& knots,
                                                const std::vector<double>& weights, bool visible)
{
    // The key is not added to the caller's list here. ConvertBSplineCurve and CloseBoundaryGaps do
    // that themselves, and a new caller has to do the same.
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CMarlstoneBSplineCurve> curve(&database, kTypeMarlstoneBSplineCurve, key);
        curve->SetSourceKey(m_sourceKey);
        curve->blankStatus = visible ? 0 : 1;
        curve->degree = degree;
        curve->controlPoints = points;
        curve->knots = knots;
        curve->weights = weights;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Returns kNoEntity for a null curve and throws for numbers that are not finite. The check comes
// before the entity is created, so a bad curve leaves none behind.
CEntityKey CMarlstoneParser::ConvertBSplineCurve(CEntityDatabase& database,
                                                 const SKernelBSplineCurve* curve, bool visible,
                                                 std::int32_t layer)
{
    if (!curve)
        return kNoEntity;
    // Missing weights are passed on as an empty list.
    const std::vector<double> weights = curve->weights.value_or(std::vector<double>{});
    if (!AllFinite(curve->points) || !AllFinite(curve->knots) || !AllFinite(weights))
        ThrowBadKernelData();
    const CEntityKey key =
        CreateBSplineCurve(database, curve->degree, curve->points, curve->knots, weights, visible);
    if (key != kNoEntity)
        RegisterEntity(database, key, kNoEntity, "", layer);
    return key;
}

// Converts one free curve of a model. A composite becomes hidden segment curves plus one entity
// that refers to them, and other curves become a single entity. The result is true when at least
// one curve was made.
bool CMarlstoneParser::ConvertCurveItem(CEntityDatabase& database,
                                        const KHandle<IKernelCurveItem>& item,
                                        const LayerMap& layers)
{
    if (!item)
        return false;
    try {
        bool visible = true;
        std::int32_t layer = -1;
        FindItemLayer(item->Id(), layers, visible, layer);
        const KHandle<IKernelCurve> geometry = item->Geometry();
        if (!geometry)
            return false;
        // This kind takes its B-spline form from the item and not from the geometry.
        if (geometry->Kind() == IKernelCurve::kFromItem)
            return ConvertBSplineCurve(database, item->BSplineForm(0.0, 1.0).get(), visible,
                                       layer) != kNoEntity;
        std::vector<CEntityKey> segments;
        std::set<const IKernelCurve*> open;
        CollectCurveSegments(database, geometry, visible, layer, segments, 0, open);
        // Only the composite entity carries the item's visibility. It lists the segments in the
        // order they were collected, including those of nested composites.
        if (geometry->Kind() == IKernelCurve::kComposite && !segments.empty()) {
            CEntityKey key = kNoEntity;
            {
                CEntityHolderW<CMarlstoneCompositeCurve> composite(
                    &database, kTypeMarlstoneCompositeCurve, key);
                composite->SetSourceKey(m_sourceKey);
                composite->blankStatus = visible ? 0 : 1;
                composite->segmentKeys = segments;
            }
            database.GetEntityStore().CommitEntity(key);
            if (m_keys)
                m_keys->Add(key);
        }
        return !segments.empty();
    } catch (const CMarlstoneKernelThrowable&) {
        // A kernel failure costs this item only. Segments committed before the failure stay in the
        // database and in the key list.
        Warn(database, MessageText(kMsgMarlstoneCurveNotLoaded, item->Id()));
        return false;
    }
}

// Appends the keys of all simple curves below this one, depth first. Null curves and curves
// without a B-spline form add nothing.
void CMarlstoneParser::CollectCurveSegments(CEntityDatabase& database,
                                            const KHandle<IKernelCurve>& curve, bool visible,
                                            std::int32_t layer, std::vector<CEntityKey>& keys,
                                            std::int32_t depth, std::set<const IKernelCurve*>& open)
{
    if (!curve)
        return;
    if (curve->Kind() != IKernelCurve::kComposite) {
        const CEntityKey key =
            ConvertBSplineCurve(database, curve->BSplineForm(0.0, 1.0).get(), visible, layer);
        if (key != kNoEntity)
            keys.push_back(key);
        return;
    }
    // Stops a composite that contains itself, which would recurse without end, and one nested
    // deeper than the limit.
    if (depth >= kMaxNesting || open.contains(curve.get()))
        throw CMarlstoneKernelThrowable("composite curve nested too deep");
    open.insert(curve.get());
    // Segments are created hidden because the composite entity shows them. A curve that is not a
    // composite was handled above with its own visibility.
    for (const KHandle<IKernelCurve>& segment : curve->Segments())
        CollectCurveSegments(database, segment, false, layer, keys, depth + 1, open);
    open.erase(curve.get());
}

// Makes a loop of parameter curves closed by putting straight segments into its gaps. It goes once
// round the loop, comparing the end of each curve with the start of the next, and the last with
// the first. With a single curve, its end is compared with its own start.
void CMarlstoneParser::CloseBoundaryGaps(CEntityDatabase& database, std::vector<CEntityKey>& keys)
{
    if (keys.empty())
        return;
    const std::size_t n = keys.size();
    TArray<EvaluatorHolder<EvaCurve>> curves;
    for (const CEntityKey key : keys) {
        CEntityKey curveKey = key;
        CEntityKey noWorkPlane = kNoEntity;
        CEntityKey noPlacement = kNoEntity;
        CEvaluatorHolder noSurface;
        EvaluatorHolder<EvaCurve> holder;
        holder.Assign(CreateGeometryEvaluator(database, curveKey, noWorkPlane, 0, false, noSurface,
                                              -1, noPlacement));
        curves.push_back(holder);
    }
    CCompositeCurveOrientation orientation;
    orientation.InitForward(n);
    orientation.DetermineOrientation(true, true, curves);
    // A reversed curve is run from its end to its start, so the two lambdas below swap the
    // parameters to give positions in loop direction.
    const auto reversed = [&](std::size_t i) {
        return orientation.Flags()[i] == CCompositeCurveOrientation::kReversed;
    };
    const auto startOf = [&](std::size_t i) {
        EvaCurve& c = *curves[i].Get();
        return c.Position(reversed(i) ? c.GetEnd() : c.GetStart());
    };
    const auto endOf = [&](std::size_t i) {
        EvaCurve& c = *curves[i].Get();
        return c.Position(reversed(i) ? c.GetStart() : c.GetEnd());
    };
    Cxyz<double> p = endOf(0);
    // Index n wraps to 0, which checks the closing joint. The loop counts the n original curves
    // and is not affected by segments inserted into keys.
    for (std::size_t f = 1; f <= n; ++f) {
        const std::size_t g = f % n;
        const Cxyz<double> s = startOf(g);
        // Distances are compared squared: a gap of 0.05 gives 0.0025 and is accepted, while one of
        // 0.2 gives 0.04 and gets a segment.
        if (LengthSquared(p - s) < kGapSquared) {
            p = endOf(g);
            continue;
        }
        // A line from p to s as a curve of degree 1, with two points, four knots and equal
        // weights.
        const CEntityKey gap = CreateBSplineCurve(database, 1, {p, s}, {0, 0, 1, 1}, {1, 1}, true);
        if (gap != kNoEntity) {
            if (m_keys)
                m_keys->Add(gap);
            // True only before the first insertion. The keys are then taken from the evaluators,
            // so that their order matches the indices used in this loop.
            if (keys.size() == n) {
                for (std::size_t i = 0; i < n; ++i)
                    keys[i] = curves[i]->GetEntityKey();
            }
            // The difference keys.size() - n is the number of segments inserted so far, and shifts
            // the position accordingly. With three curves and gaps at f = 1 and f = 3, the
            // segments go to index 1 and then to 4 - 3 + 3 = 4, the end of the list.
            keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(keys.size() - n + f), gap);
        }
        // The gap segment ends where segment g starts: g meets now. Moving
        // on at once keeps ends that are no numbers from closing forever.
        p = endOf(g);
    }
}

// Two kinds of bad input end differently: a point count that does not fit returns kNoEntity
// without a message, while numbers that are not finite throw and so lead to a warning.
CEntityKey CMarlstoneParser::ConvertBSplineSurface(CEntityDatabase& database,
                                                   const SKernelBSplineSurface* surface)
{
    if (!surface)
        return kNoEntity;
    const std::vector<double> weights = surface->weights.value_or(std::vector<double>{});
    if (!SurfacePointsFit(*surface))
        return kNoEntity;
    if (!AllFinite(surface->points) || !AllFinite(surface->knotsU) || !AllFinite(surface->knotsV) ||
        !AllFinite(weights))
        ThrowBadKernelData();
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CMarlstoneBSplineSurface> entity(&database, kTypeMarlstoneBSplineSurface,
                                                        key);
        entity->SetSourceKey(m_sourceKey);
        entity->blankStatus = 0;
        entity->SetData(surface->degreeU, surface->degreeV, surface->knotsU, surface->knotsV,
                        surface->points, weights);
    }
    database.GetEntityStore().CommitEntity(key);
    if (m_keys)
        m_keys->Add(key);
    return key;
}

// -- faces --

void CMarlstoneParser::ConvertFace(CEntityDatabase& database, const KHandle<IKernelFace>& face,
                                   const LayerMap& layers, bool visible, std::int32_t layer,
                                   CEntityKey colorKey, CEntityKey placementKey)
{
    if (!face)
        return;
    // Steps run in a fixed order: the surface comes first because boundaries refer to its key, and
    // the boundaries come before the faces that list them.
    try {
        std::uint32_t packed = 0;
        CString name;
        // The face's own colour replaces the one inherited from the model. The parameter is a
        // copy, so the next face starts from the inherited colour again.
        if (ReadAttributes(*face, packed, name))
            colorKey = GetColorDefinition(database, packed);
        // A layer that lists the face itself overrides the values inherited from its owner;
        // without one they stay.
        FindItemLayer(face->Id(), layers, visible, layer);
        CEntityKey surfaceKey = kNoEntity;
        if (!ConvertFaceSurface(database, *face, surfaceKey))
            return;
        // Read only now, because ConvertFaceSurface has put the B-spline form in place of the
        // original surface. Its kind decides whether boundaries are taken from model space or
        // parameter space curves.
        const KHandle<IKernelSurface> surface = face->Surface();
        const bool modelSpace = !surface || surface->Kind() != IKernelSurface::kParameterSpaceLoops;
        const std::vector<std::vector<CEntityKey>> groups =
            ExtractBoundaries(database, *face, face->Loops(), surfaceKey, modelSpace);
        // One kernel face can give several entities, one for each outer boundary. They share the
        // surface, name, colour, layer and kernel id.
        for (const std::vector<CEntityKey>& group : groups) {
            bool firstOuter = false;
            if (!group.empty()) {
                // Outer boundaries are placed before inner ones in each group, so the first entry
                // tells whether the group has one.
                const CEntityHolderR<CMarlstoneBoundary> first(&database, group.front());
                firstOuter = first->outer;
            }
            CEntityKey key = kNoEntity;
            {
                CEntityHolderW<CMarlstoneFace> entity(&database, kTypeMarlstoneFace, key);
                entity->SetSourceKey(m_sourceKey);
                entity->blankStatus = visible ? 0 : 1;
                entity->kernelId = face->Id();
                if (placementKey != kNoEntity)
                    entity->SetTransformKey(placementKey);
                entity->surfaceKey = surfaceKey;
                entity->boundaryKeys = group;
                entity->noOuterBoundary = !firstOuter;
                entity->reversed = !face->SameSense();
            }
            database.GetEntityStore().CommitEntity(key);
            RegisterEntity(database, key, colorKey, name, layer);
        }
    } catch (const CMarlstoneKernelThrowable&) {
        Warn(database, MessageText(kMsgMarlstoneFaceNotLoaded, face->Id()));
    }
}

// Creates the surface entity and then makes the kernel face use the same B-spline form, so that
// the loops read afterwards belong to that form. Returns false if the face cannot be built.
bool CMarlstoneParser::ConvertFaceSurface(CEntityDatabase& database, IKernelFace& face,
                                          CEntityKey& surfaceKey)
{
    try {
        const KHandle<IKernelSurface> surface = face.Surface();
        const KHandle<IKernelSurface> form = surface ? surface->BSplineForm() : nullptr;
        if (!form)
            return false;
        surfaceKey = ConvertBSplineSurface(database, form->BSplineData().get());
        if (surfaceKey == kNoEntity)
            return false;
        face.ReplaceSurface(form);
        return static_cast<bool>(face.Surface());
    } catch (const CMarlstoneKernelThrowable&) {
        Warn(database, MessageText(kMsgMarlstoneSurfaceNotConverted, face.Id()));
        // If the entity was already made when the kernel failed, the face goes on with that
        // surface. Otherwise the face is left out.
        return surfaceKey != kNoEntity;
    }
}

// Builds the boundary of one loop from its edges in coedge order. Returns kNoEntity when the loop
// cannot be used, and writes the outer flag only on the way to success.
CEntityKey CMarlstoneParser::CreateBoundary(CEntityDatabase& database, IKernelFace& face,
                                            const KHandle<IKernelLoop>& loop, CEntityKey surfaceKey,
                                            bool modelSpace, bool& outer)
{
    if (!loop)
        return kNoEntity;
    std::vector<CEntityKey> curves;
    for (const KHandle<IKernelCoedge>& coedge : loop->Coedges()) {
        if (!coedge)
            continue;
        KHandle<const SKernelBSplineCurve> form;
        if (modelSpace) {
            form = coedge->CurveBSplineForm(0.0, 1.0);
        } else {
            const KHandle<IKernelEdge> edge = coedge->Edge();
            if (!edge)
                return kNoEntity;
            // A parameter curve belongs to one side of an edge, so the side that holds this very
            // face has to be found. If neither does, the loop is dropped.
            std::int32_t side = -1;
            if (edge->Face(0).get() == &face)
                side = 0;
            else if (edge->Face(1).get() == &face)
                side = 1;
            if (side < 0)
                return kNoEntity;
            const KHandle<IKernelCurve> pcurve = edge->ParameterCurve(side);
            if (!pcurve)
                return kNoEntity;
            form = pcurve->BSplineForm(0.0, 1.0);
        }
        // An edge without a B-spline form would leave a hole in the chain
        // that no evaluator can build: the loop is left out.
        if (!form) {
            Warn(database,
                 "CMarlstoneParser::CreateBoundary : Face " + std::to_string(face.Id()) +
                     " has an edge without a B-spline form; its loop has been left out",
                 true);
            return kNoEntity;
        }
        // Layer -1, no name and no colour: the curve's key is listed, but it gets no attributes.
        curves.push_back(ConvertBSplineCurve(database, form.get(), true, -1));
    }
    // Model space curves are used as they come; only parameter curves have their gaps closed.
    if (!modelSpace) {
        // Kernel curves the evaluators refuse cost the face, not the load.
        try {
            CloseBoundaryGaps(database, curves);
        } catch (const CExceptionSourceLocation&) {
            // Changing the exception type lets ConvertFace catch it and report the face as not
            // loaded.
            throw CMarlstoneKernelThrowable("unusable boundary curve");
        }
    }
    outer = loop->Kind() == IKernelLoop::kOuter;
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CMarlstoneBoundary> boundary(&database, kTypeMarlstoneBoundary, key);
        boundary->SetSourceKey(m_sourceKey);
        boundary->blankStatus = 1;
        boundary->dependencyStatus = 1;
        boundary->curveKeys = curves;
        boundary->surfaceKey = surfaceKey;
        boundary->outer = outer;
        boundary->modelSpace = modelSpace;
    }
    database.GetEntityStore().CommitEntity(key);
    if (m_keys)
        m_keys->Add(key);
    return key;
}

// Sorts the loops of a face into groups, each meant for one face entity. Every outer boundary
// opens a group, and each inner one joins the innermost outer boundary around it, judged by their
// parameter boxes.
std::vector<std::vector<CEntityKey>>
CMarlstoneParser::ExtractBoundaries(CEntityDatabase& database, IKernelFace& face,
                                    const std::vector<KHandle<IKernelLoop>>& loops,
                                    CEntityKey surfaceKey, bool modelSpace)
{
    std::map<CEntityKey, SParameterBox> outers, inners;
    for (const KHandle<IKernelLoop>& loop : loops) {
        bool outer = false;
        const CEntityKey key = CreateBoundary(database, face, loop, surfaceKey, modelSpace, outer);
        // A null loop also ends here, so the box below is read from an existing loop.
        if (key == kNoEntity)
            continue;
        const SKernelBoxUV box = loop->Box();
        (outer ? outers : inners)
            .emplace(key, SParameterBox{box.uLow, box.uHigh, box.vLow, box.vHigh});
    }
    std::map<CEntityKey, std::vector<CEntityKey>> groups;
    // Outer boundaries are entered before any inner one, which keeps them at the front of their
    // group. ConvertFace relies on that.
    for (const auto& entry : outers)
        groups[entry.first].push_back(entry.first);
    bool merged = false;
    for (const auto& [key, box] : inners) {
        const CEntityKey holder = FindInnermostBox(outers, box);
        // One inner boundary without a surrounding outer one is enough to give up the grouping for
        // the whole face. A face that has only inner loops always comes here.
        if (holder == kNoEntity)
            merged = true;
        groups[holder].push_back(key);
    }
    std::vector<std::vector<CEntityKey>> result;
    if (merged) {
        Warn(database,
             "CMarlstoneParser::ExtractBoundaries : Face " + std::to_string(face.Id()) +
                 " contains multiple surfaces with at least one implicit outer boundary.  "
                 "Resolving as a single surface in file " +
                 m_path,
             true);
        // Everything goes into a single group, outer boundaries first, so the front entry is an
        // inner one only if there are no outer ones.
        std::vector<CEntityKey> single;
        for (const auto& entry : outers)
            single.push_back(entry.first);
        for (const auto& entry : inners)
            single.push_back(entry.first);
        result.push_back(std::move(single));
        return result;
    }
    for (auto& entry : groups)
        result.push_back(std::move(entry.second));
    return result;
}

// -- the walk --

bool CMarlstoneParser::LoadModel(CEntityDatabase& database, CEntityKey placementKey,
                                 const KHandle<IKernelContainer>& container, LiveWorkUnit& workUnit)
{
    if (!container)
        return false;
    // A placement from the assembly takes precedence. The container's own matrix is used only when
    // the caller has none.
    if (placementKey == kNoEntity) {
        const KHandle<const SKernelMatrix> matrix = container->Placement();
        placementKey = CreatePlacement(database, matrix ? std::optional<SKernelMatrix>(*matrix)
                                                        : std::nullopt);
    }
    bool any = false;
    const KHandle<IKernelModel> part = container->PartModel();
    if (part && WalkModel(database, part, placementKey, workUnit))
        any = true;
    // An assembly may hold parts that are containers again, which leads back into this method
    // through LoadAssembly.
    if (const KHandle<IKernelAssembly> assembly = container->Assembly())
        if (LoadAssembly(database, assembly, workUnit))
            any = true;
    if (const KHandle<IKernelFaceOwner> loose = container->LooseFaces()) {
        // Loose faces have no layers of their own and use those of the part model. Without a part
        // the map stays empty.
        LayerMap layers;
        BuildLayerMap(part.get(), layers);
        if (WalkFaceList(database, loose, part, layers, true, -1, m_defaultColor, placementKey,
                         workUnit))
            any = true;
    }
    if (any)
        workUnit.SetProgress(1.0f);
    return any;
}

// Loads the parts of an assembly and then the model attached to the assembly itself. The assembly
// must not be null; LoadModel checks that. The member set spans nested calls, unlike the set in
// CollectAssemblyParts, which covers one component tree.
bool CMarlstoneParser::LoadAssembly(CEntityDatabase& database,
                                    const KHandle<IKernelAssembly>& assembly,
                                    LiveWorkUnit& workUnit)
{
    // A part that holds its own assembly again would load forever.
    if (m_openAssemblies.contains(assembly.get()) ||
        static_cast<std::int32_t>(m_openAssemblies.size()) >= kMaxNesting)
        throw CMarlstoneKernelThrowable("assembly nested in itself");
    m_openAssemblies.insert(assembly.get());
    // Takes the assembly out of the set on every exit, including exceptions, so that it can be
    // loaded again elsewhere in the tree.
    struct SClose
    {
        std::set<const IKernelAssembly*>& open;
        const IKernelAssembly* assembly;
        ~SClose() { open.erase(assembly); }
    } close{m_openAssemblies, assembly.get()};
    LiveWorkUnit unit(workUnit, 1.0f);
    std::vector<SPart> parts;
    CollectAssemblyParts(assembly, parts);
    bool any = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Each part gets its share of the unit, not the whole of it.
        LiveWorkUnit share(unit, static_cast<float>(i + 1) / static_cast<float>(parts.size() + 1));
        // Every part gets its own placement entity, even if the same container is used several
        // times.
        const CEntityKey placement = CreatePlacement(database, parts[i].placement);
        if (LoadModel(database, placement, parts[i].component->Part(), share))
            any = true;
    }
    // With three parts the fractions above are 0.25, 0.5 and 0.75, which leaves the rest of the
    // unit to this model.
    if (WalkModel(database, assembly->Model(), kNoEntity, unit))
        any = true;
    return any;
}

// Converts everything a single model holds. The result is true when a face list, facet sets or a
// curve were handled; datums alone do not count.
bool CMarlstoneParser::WalkModel(CEntityDatabase& database, const KHandle<IKernelModel>& model,
                                 CEntityKey placementKey, LiveWorkUnit& workUnit)
{
    if (!model)
        return false;
    std::uint32_t packed = 0;
    CString unusedName;
    // The model's colour applies to faces without their own, and the default colour steps in when
    // the model has none.
    const CEntityKey colorKey = ReadAttributes(*model, packed, unusedName)
                                    ? GetColorDefinition(database, packed)
                                    : m_defaultColor;
    const double lengthConversion = model->LengthConversion();
    // Each model overwrites the header, so after an assembly it describes the model walked last.
    if (m_properties) {
        CMarlstoneHeader& header = m_properties->header;
        header.fileName = m_path;
        header.lengthConversion = lengthConversion;
        header.banner = m_version.banner;
        header.release = m_version.release;
        header.build = m_version.build;
    }
    // Must precede the conversions below, as they stamp m_sourceKey on the entities they create.
    CreateSourceEntity(m_sourceKey, database, m_path, "VLD", "Veldra",
                       static_cast<float>(lengthConversion * 1000.0));
    LayerMap layers;
    BuildLayerMap(model.get(), layers);
    bool any = false;
    if (const KHandle<IKernelFaceOwner> owner = model->FaceOwner()) {
        // The fractions 0.75, 0.9 and 1.0 rise along the fixed order of faces, layered items and
        // facets.
        LiveWorkUnit unit(workUnit, 0.75f);
        if (WalkFaceList(database, owner, model, layers, true, -1, colorKey, placementKey, unit))
            any = true;
    }
    const std::vector<KHandle<IKernelLayeredItem>> items = model->LayeredItems();
    if (!items.empty()) {
        LiveWorkUnit unit(workUnit, 0.9f);
        if (WalkLayeredItems(database, items, model, layers, colorKey, placementKey, unit))
            any = true;
    }
    const std::vector<KHandle<const SKernelFacetSet>> facets = model->FacetSets();
    // ConvertFacets dereferences the key list without a check, so the list is tested here.
    if (!facets.empty() && m_keys) {
        LiveWorkUnit unit(workUnit, 1.0f);
        if (ConvertFacets(database, facets, lengthConversion, colorKey, placementKey, unit))
            any = true;
    }
    ConvertDatums(database, model->CsysItems());
    for (const KHandle<IKernelCurveItem>& curve : model->Curves())
        if (ConvertCurveItem(database, curve, layers))
            any = true;
    return any;
}

bool CMarlstoneParser::WalkFaceList(CEntityDatabase& database,
                                    const KHandle<IKernelFaceOwner>& owner,
                                    const KHandle<IKernelModel>& model, const LayerMap& layers,
                                    bool visible, std::int32_t layer, CEntityKey colorKey,
                                    CEntityKey placementKey, LiveWorkUnit& workUnit)
{
    // No owner is nothing walked; an owner without faces is a list walked.
    if (!owner)
        return false;
    // A layer that contains the owner's geometry replaces the visibility and layer passed in. The
    // result is not needed, because both are kept if layers exist but none matches.
    FindGeometryLayer(layers, model.get(), *owner, visible, layer);
    const std::vector<KHandle<IKernelFace>> faces = owner->Faces();
    for (std::size_t j = 0; j < faces.size(); ++j) {
        ConvertFace(database, faces[j], layers, visible, layer, colorKey, placementKey);
        workUnit.SetProgress(static_cast<float>(j + 1) / static_cast<float>(faces.size()));
    }
    return true;
}

bool CMarlstoneParser::WalkLayeredItems(CEntityDatabase& database,
                                        const std::vector<KHandle<IKernelLayeredItem>>& items,
                                        const KHandle<IKernelModel>& model, const LayerMap& layers,
                                        CEntityKey colorKey, CEntityKey placementKey,
                                        LiveWorkUnit& workUnit)
{
    // Each item starts out visible and without a layer, so nothing carries over from the item
    // before it.
    bool any = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i])
            continue;
        bool visible = true;
        std::int32_t layer = -1;
        FindItemLayer(items[i]->Id(), layers, visible, layer);
        LiveWorkUnit unit(workUnit, static_cast<float>(i + 1) / static_cast<float>(items.size()));
        if (WalkFaceList(database, items[i]->FaceOwner(), model, layers, visible, layer, colorKey,
                         placementKey, unit))
            any = true;
    }
    return any;
}

// Turns facet sets into meshes. The placement is applied to the points themselves, since the mesh
// call receives no placement key. Returns true even if all sets were null or empty.
bool CMarlstoneParser::ConvertFacets(CEntityDatabase& database,
                                     const std::vector<KHandle<const SKernelFacetSet>>& sets,
                                     double lengthConversion, CEntityKey colorKey,
                                     CEntityKey placementKey, LiveWorkUnit& workUnit)
{
    // Starts as the identity with no shift, which leaves points in place when there is no
    // placement.
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};
    if (placementKey != kNoEntity) {
        const CEntityHolderR<IGESTransformationMatrix> m(&database, placementKey);
        const double values[3][4] = {{m->R11, m->R12, m->R13, m->T1},
                                     {m->R21, m->R22, m->R23, m->T2},
                                     {m->R31, m->R32, m->R33, m->T3}};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                r[i][j] = values[i][j];
            t[i] = values[i][3];
        }
    }
    // Applied after rotation and shift, so the translation is scaled too. With a length conversion
    // of 1, x = 0.5 moved by 1 becomes 1500.
    const double scale = lengthConversion * 1000.0;
    std::uint32_t color = 0;
    if (colorKey != kNoEntity) {
        const CEntityHolderR<CColorDefinition> definition(&database, colorKey);
        const auto channel = [](float c) {
            // Clamped before the cast, which cuts off the fraction: the default colour's 0.96
            // gives 244.
            return static_cast<std::uint32_t>(std::clamp(c * 255.0f, 0.0f, 255.0f));
        };
        color = channel(definition->red) | (channel(definition->green) << 8) |
                (channel(definition->blue) << 16);
    }
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (sets[i]) {
            const SKernelFacetSet& set = *sets[i];
            std::vector<MeshCorner> corners;
            corners.reserve(3 * set.facets.size());
            for (std::size_t j = 0; j < set.facets.size(); ++j)
                for (std::size_t k = 0; k < 3; ++k) {
                    const std::int32_t index = set.facets[j][k];
                    // The sign is tested before the cast, because a negative index would turn into
                    // a huge unsigned one. The exception is not turned into a warning here; it
                    // ends the walk.
                    if (index < 0 || static_cast<std::size_t>(index) >= set.vertices.size())
                        ThrowSourceLocationException(kMsgBadInputData);
                    const Cxyz<double>& p = set.vertices[static_cast<std::size_t>(index)];
                    double out[3];
                    for (int row = 0; row < 3; ++row)
                        out[row] =
                            (r[row][0] * p.x + r[row][1] * p.y + r[row][2] * p.z + t[row]) * scale;
                    // Corners are numbered from 0 within each set: corner 1 of facet 2 is number
                    // 7. Vertices shared by facets are written once per corner.
                    corners.push_back({static_cast<float>(out[0]), static_cast<float>(out[1]),
                                       static_cast<float>(out[2]),
                                       static_cast<std::int32_t>(3 * j + k)});
                }
            // A set without facets creates no mesh but still counts towards the progress.
            if (!corners.empty())
                CreateMeshEntities(database, *m_keys, kTypeTessStereoLithographySurface, corners,
                                   MessageText(kMsgSTLName), true, color);
        }
        workUnit.SetProgress(static_cast<float>(i + 1) / static_cast<float>(sets.size()));
    }
    return true;
}
