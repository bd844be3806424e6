/*
 * Keeps tessellated surfaces, untrimmed and trimmed, as shared vertices with grids of index words
 * and, for trimmed ones, facet groups on the same vertices. Grids are checked against the vertex
 * count before their points are read, since Entry and the walks trust the indices. Triangles reach
 * a visitor through ForEachMeasuredTriangle, each with the opposite vertices of its neighbours,
 * and MeasureDeviation feeds them to a FacetChecker. Normals are computed on demand and dropped by
 * TransformFrom, which also rebuilds the boxes from the mapped vertices. Each save method writes
 * its fields in the order its load method reads them, the parent part nested after the class
 * version.
 */
#include "Tessellation/SurfaceTessellation.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessSimpleCurve.h"
#include "Tessellation/Triangulator/FacetChecker.h"

namespace {
// The least a stored grid takes: an empty index vector, the smallest box
// record and the two sizes.
constexpr std::size_t kMinGridGroupBytes = 4 + 4 + 4 + 4;

// The defaults are evaluated where BadInput is called, so the error carries the line of the failed
// check and not a line in here.
void BadInput(const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    ThrowSourceLocationException(kMsgBadInputData, file, line);
}

// Rows lie one after another, i counting columns and j rows: with 4 columns, (1, 2) is word 1 + 2
// * 4 = 9. There is no range test here, so callers keep i and j inside the grid.
std::uint32_t Entry(const TriangleGridGroup& group, std::int64_t i, std::int64_t j)
{
    return group.indices[static_cast<std::size_t>(i + j * group.columns)];
}

void WriteGridGroups(EntityArchive& archive, const std::vector<TriangleGridGroup>& groups)
{
    // ReadGridGroups depends on this order: the count, then for each group its index words, its
    // box, columns and rows.
    archive.WriteCount(groups.size());
    for (const TriangleGridGroup& group : groups) {
        WriteIndexVector(archive, group.indices);
        group.extents.Write(archive);
        archive.WriteValue(group.columns).WriteValue(group.rows);
    }
}

void ReadGridGroups(EntityArchive& archive, std::vector<TriangleGridGroup>& groups)
{
    groups.clear();
    // After the clear every group is built new, so nothing of an earlier load survives in one. The
    // size and indices of a grid are not compared here; CheckGridGroup does that for the methods
    // that use it.
    groups.resize(archive.ReadBoundedCount(kMinGridGroupBytes));
    for (TriangleGridGroup& group : groups) {
        ReadIndexVector(archive, group.indices);
        group.extents.Read(archive);
        archive.ReadValue(group.columns).ReadValue(group.rows);
    }
}

// The triangles of one facet run with the apexes of their neighbours in the
// same primitive: strips share their inner sides, fans the sides through
// the first word; separate triangles have none.
void ForEachRunTriangle(std::uint32_t kind, const std::uint32_t* run, std::size_t n,
                        const std::function<void(const SMeasuredTriangle&)>& visit)
{
    // Strips the bits of a facet word that lie outside the vertex mask, leaving a plain index.
    const auto w = [&](std::size_t i) { return run[i] & kFacetVertexMask; };
    switch (kind) {
    // Writing i + 2 < n instead of i < n - 2 keeps runs of fewer than two words from wrapping the
    // unsigned count. One or two words left over at the end are ignored.
    case kRunTriangleList:
    case kRunTriangleListSecond:
        for (std::size_t i = 0; i + 2 < n; i += 3)
            visit({{w(i), w(i + 1), w(i + 2)}, {kNoApex, kNoApex, kNoApex}});
        break;
    case kRunTriangleStrip:
        // A strip of n words gives n - 2 triangles. apex[m] lies across the side opposite
        // vertex[m], so apex[2] belongs to side 0-1. For words 10 11 12 13, k = 0 visits (10, 11,
        // 12) with 13 across side 1-2, and k = 1 visits (12, 11, 13) with 10 across side 0-1; the
        // swap keeps both windings alike.
        for (std::size_t k = 0; k + 2 < n; ++k) {
            const std::uint32_t before = k > 0 ? w(k - 1) : kNoApex;
            const std::uint32_t after = k + 3 < n ? w(k + 3) : kNoApex;
            if (k % 2 == 0)  // (k, k+1, k+2): side 0-1 backwards, side 1-2 forwards
                visit({{w(k), w(k + 1), w(k + 2)}, {after, kNoApex, before}});
            else  // (k+1, k, k+2): side 0-1 backwards, side 2-0 forwards
                visit({{w(k + 1), w(k), w(k + 2)}, {kNoApex, after, before}});
        }
        break;
    case kRunTriangleFan:
        // The triangle (0, i - 1, i) shares side 0-1 with the one before and side 2-0 with the one
        // after. Its outer side 1-2 has no neighbour in the fan.
        for (std::size_t i = 2; i < n; ++i) {
            const std::uint32_t before = i > 2 ? w(i - 2) : kNoApex;
            const std::uint32_t after = i + 1 < n ? w(i + 1) : kNoApex;
            visit({{w(0), w(i - 1), w(i)}, {kNoApex, after, before}});
        }
        break;
    default:
        break;
    }
}
}  // namespace

void CheckGridGroup(const TriangleGridGroup& group, std::size_t vertexCount)
{
    // The signs come first, because a negative count cast to unsigned would become huge. More
    // words than the grid needs are accepted: 3 columns by 4 rows need 12, and 15 pass.
    if (group.columns < 0 || group.rows < 0 ||
        static_cast<std::uint64_t>(group.columns) * static_cast<std::uint64_t>(group.rows) >
            group.indices.size())
        BadInput();
    // An entry without its point (such as 0x3FFFFFFF, outside the trims)
    // indexes nothing, unless it is a corner of an inside cell, which every
    // walk reads.
    const auto bad = [&](std::uint32_t entry) { return (entry & kGridVertexMask) >= vertexCount; };
    // This covers the whole vector, so surplus words past columns * rows are held to the same rule
    // when flagged present.
    for (const std::uint32_t entry : group.indices)
        if (GridPointFlag(entry) == kGridPointPresent && bad(entry))
            BadInput();
    // A cell is named by its corner (i - 1, j), whose word carries the cell code; 3 by 4 points
    // make 2 by 3 cells. All four corners are tested whatever their point flags, because
    // ExtendBoxByGridGroup reads them without looking at the flags.
    for (std::int64_t j = 0; j + 1 < group.rows; ++j)
        for (std::int64_t i = 1; i < group.columns; ++i)
            if (GridCellCode(Entry(group, i - 1, j)) == kGridCellInside)
                for (const std::uint32_t entry : {Entry(group, i, j), Entry(group, i - 1, j + 1),
                                                  Entry(group, i, j + 1), Entry(group, i - 1, j)})
                    if (bad(entry))
                        BadInput();
}

void CheckGridGroups(const std::vector<TriangleGridGroup>& groups, std::size_t vertexCount)
{
    for (const TriangleGridGroup& group : groups)
        CheckGridGroup(group, vertexCount);
}

void ExtendBoxByGridGroup(FloatBox& box, const std::vector<Cxyz<float>>& vertices,
                          const TriangleGridGroup& group)
{
    // Raises before the box is touched. The box is extended and not emptied, so callers decide
    // what it starts from.
    CheckGridGroup(group, vertices.size());
    for (std::int64_t j = 0; j + 1 < group.rows; ++j) {
        for (std::int64_t i = 1; i < group.columns; ++i) {
            // Points that belong to no inside cell do not count towards the box, even when they
            // are present.
            if (GridCellCode(Entry(group, i - 1, j)) != kGridCellInside)
                continue;
            for (const std::uint32_t entry : {Entry(group, i - 1, j), Entry(group, i, j),
                                              Entry(group, i - 1, j + 1), Entry(group, i, j + 1)})
                box.Extend(vertices[entry & kGridVertexMask]);
        }
    }
}

CTessUntrimmedSurface::CTessUntrimmedSurface(std::int32_t typeNumber)
    : CTessAreaBase(typeNumber), uRange(EmptyParameterRange()), vRange(EmptyParameterRange())
{
}

void CTessUntrimmedSurface::WriteUntrimmedSurface(EntityArchive& archive)
{
    // The version leads, so that ReadUntrimmedSurface can check it before it reads a field. A
    // change of field or order here needs the same change there.
    archive.WriteValue(kClassVersion);
    WriteTessAreaPart(archive);
    WritePointVector(archive, vertices);
    archive.WriteValue(static_cast<std::int32_t>(hasNormals ? 1 : 0));
    WritePointVector(archive, normals);
    WritePairVector(archive, parameters);
    WriteParameterRange(archive, uRange);
    WriteParameterRange(archive, vRange);
    WriteGridGroups(archive, gridGroups);
}

void CTessUntrimmedSurface::ReadUntrimmedSurface(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessAreaPart(archive);
    ReadPointVector(archive, vertices);
    std::int32_t normalsSet = 0;
    archive.ReadValue(normalsSet);
    // The flag travels as a 32-bit integer, and any value but zero counts as set. It decides
    // whether ComputeNormals has work to do.
    hasNormals = normalsSet != 0;
    ReadPointVector(archive, normals);
    ReadPairVector(archive, parameters);
    ReadParameterRange(archive, uRange);
    ReadParameterRange(archive, vRange);
    ReadGridGroups(archive, gridGroups);
}

void CTessUntrimmedSurface::SetData(const std::vector<Cxyz<float>>& newVertices,
                                    const std::vector<std::pair<double, double>>& newParameters,
                                    const std::vector<TriangleGridGroup>& newGroups,
                                    const ParameterRange& first, const ParameterRange& second,
                                    CEntityKey newSourceKey, CEntityKey newWorkPlaneKey)
{
    // A bad grid raises while the entity still has its old data. The number of parameters is not
    // compared here; CheckMeasuredIndices takes it into account.
    CheckGridGroups(newGroups, newVertices.size());
    sourceKey = newSourceKey;
    workPlaneKey = newWorkPlaneKey;
    vertices = newVertices;
    parameters = newParameters;
    uRange = first;
    vRange = second;
    gridGroups = newGroups;
    for (TriangleGridGroup& group : gridGroups) {
        // Works on the stored copies, not on the caller's groups. The extents grow from those the
        // given groups carry, and the box of the whole area grows from its present value.
        ExtendBoxByGridGroup(group.extents, vertices, group);
        box.Merge(group.extents);
    }
}

void CTessUntrimmedSurface::ForEachGridTriangle(
    bool insideCellsOnly, const std::function<void(const SMeasuredTriangle&)>& visit) const
{
    for (const TriangleGridGroup& group : gridGroups) {
        const std::int64_t columns = group.columns;
        const std::int64_t rows = group.rows;
        // The range tests must stay ahead of Entry, which has none. They let the code below ask
        // for neighbours beyond the border, such as i - 2 or j + 2, and get false.
        const auto present = [&](std::int64_t i, std::int64_t j) {
            return i >= 0 && j >= 0 && i < columns && j < rows &&
                   GridPointFlag(Entry(group, i, j)) == kGridPointPresent;
        };
        const auto vertex = [&](std::int64_t i, std::int64_t j) {
            return Entry(group, i, j) & kGridVertexMask;
        };
        // Looks at the neighbouring point alone, so an apex can come from a cell that the walk
        // itself leaves out.
        const auto apex = [&](std::int64_t i, std::int64_t j) {
            return present(i, j) ? vertex(i, j) : kNoApex;
        };
        for (std::int64_t i = 1; i < columns; ++i) {
            for (std::int64_t j = 0; j + 1 < rows; ++j) {
                // All four corners are needed, even for a cell coded inside, since both triangles
                // of the cell are visited together.
                if (!present(i - 1, j) || !present(i, j) || !present(i - 1, j + 1) ||
                    !present(i, j + 1))
                    continue;
                if (insideCellsOnly && GridCellCode(Entry(group, i - 1, j)) != kGridCellInside)
                    continue;
                // The diagonal runs from (i - 1, j) to (i, j + 1) and is side 1-2 of both
                // triangles, so each has the other's free corner as apex[0]. The other two apexes
                // lie in the cells next to it: right and below for this triangle, above and left
                // for the second.
                visit({{vertex(i, j), vertex(i - 1, j), vertex(i, j + 1)},
                       {apex(i - 1, j + 1), apex(i + 1, j + 1), apex(i - 1, j - 1)}});
                visit({{vertex(i - 1, j + 1), vertex(i - 1, j), vertex(i, j + 1)},
                       {apex(i, j), apex(i, j + 2), apex(i - 2, j)}});
            }
        }
    }
}

void CTessUntrimmedSurface::ForEachMeasuredTriangle(
    const std::function<void(const SMeasuredTriangle&)>& visit)
{
    // Without trims the cell code does not matter: a cell with four present corners is visited.
    ForEachGridTriangle(false, visit);
}

void CTessUntrimmedSurface::CheckMeasuredIndices() const
{
    // An index reads both arrays, so the shorter one sets the limit: with 100 vertices and 90
    // parameters, index 95 is refused.
    CheckGridGroups(gridGroups, std::min(vertices.size(), parameters.size()));
}

double CTessUntrimmedSurface::MeasureDeviation(EvaSurface& surface, double tolerance,
                                               std::int64_t& beyond)
{
    // Checks the grids before the walk reads their words. The pass that follows also covers
    // indices from facet runs, which this check does not see.
    CheckMeasuredIndices();
    // Every index first, so that a bad one measures nothing.
    const std::size_t known = std::min(vertices.size(), parameters.size());
    ForEachMeasuredTriangle([&](const SMeasuredTriangle& t) {
        for (int k = 0; k < 3; ++k)
            if (t.vertex[k] >= known || (t.apex[k] != kNoApex && t.apex[k] >= known))
                BadInput();
    });
    FacetChecker measure(tolerance, false, 0);
    ForEachMeasuredTriangle([&](const SMeasuredTriangle& t) {
        FacetUV uv[3];
        Cxyz<float> p[3];
        // A null entry stands for a side without a neighbour. The others point into vertices,
        // which does not change during the walk.
        const Cxyz<float>* apexes[3] = {};
        for (int k = 0; k < 3; ++k) {
            const auto& [u, v] = parameters[t.vertex[k]];
            uv[k] = {u, v};
            p[k] = vertices[t.vertex[k]];
            if (t.apex[k] != kNoApex)
                apexes[k] = &vertices[t.apex[k]];
        }
        measure.AddFacet(uv, p, surface, apexes);
    });
    std::int64_t refinedBeyond = 0;
    const double refined = measure.MaxCollectedDeviation(refinedBeyond);
    // Set after the measuring is done, so an error on the way leaves the caller's count as it was.
    beyond = refinedBeyond;
    const double worst = std::max(refined, measure.MaxDeviation);
    // The checker's maxima are squared distances: 0.0004 becomes 0.02. A negative maximum gives 0
    // instead of the root of a negative number.
    return worst < 0 ? 0.0 : std::sqrt(worst);
}

void CTessUntrimmedSurface::ComputeNormals(CEntityKey normalsWorkPlaneKey)
{
    // Normals already made are kept, even if this call names another work plane, until
    // TransformFrom clears the flag.
    if (hasNormals)
        return;
    // One normal per parameter pair, not per vertex. Since assign replaces the contents, a call
    // that follows a failed one starts afresh.
    normals.assign(parameters.size(), Cxyz<float>{0, 0, 0});
    CEntityKey surfaceKey = GetSurfaceKey();
    CEntityKey plane = normalsWorkPlaneKey;
    CEntityKey placement = kNoEntity;
    CEvaluatorHolder noSurface;
    std::unique_ptr<EvaBase> evaluator = CreateGeometryEvaluator(*GetDatabase(), surfaceKey, plane,
                                                                 0, false, noSurface, 0, placement);
    // The cast gives null both for no evaluator and for one that is not a surface, so a single
    // test covers the two.
    auto* surface = dynamic_cast<EvaSurface*>(evaluator.get());
    if (!surface)
        ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
    surface->BuildParameterWindows();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // The normal is made a unit vector again after the transform to output space, and is
        // narrowed to float as the last step.
        const Cxyz<double> normal = UnitOrSelf(surface->TransformVectorToOutput(
            surface->UnitNormal(parameters[i].first, parameters[i].second)));
        normals[i] = {static_cast<float>(normal.x), static_cast<float>(normal.y),
                      static_cast<float>(normal.z)};
    }
    // Set last: if an evaluation raises, the flag stays false and the next call computes
    // everything again.
    hasNormals = true;
}

CEntityKey CTessUntrimmedSurface::GetSurfaceKey()
{
    return sourceKey;
}

void CTessUntrimmedSurface::TransformFrom(const CEntityBase& source, const CEntityKey& workPlane,
                                          const CEntityKey& secondKey, double tolerance,
                                          double secondTolerance, const Quaternion& preRotation,
                                          const Quaternion& postRotation)
{
    CTessGeometryBase::TransformFrom(source, workPlane, secondKey, tolerance, secondTolerance,
                                     preRotation, postRotation);
    // A source of another class raises std::bad_cast, by which time the base part has already been
    // taken over.
    const auto& from = dynamic_cast<const CTessUntrimmedSurface&>(source);
    CheckGridGroups(from.gridGroups, from.vertices.size());
    std::vector<Cxyz<float>> mapped;
    MapVerticesThroughWorkPlane(GetDatabase(), workPlane, from.vertices.data(),
                                from.vertices.size(), mapped);
    // The mapped points are appended, while the copied grid indices count from the front of
    // vertices. The two fit together when vertices is empty at this point.
    vertices.insert(vertices.end(), mapped.begin(), mapped.end());
    // Parameters and ranges belong to the surface's own (u, v) space, so they are copied unmapped,
    // unlike the points.
    parameters = from.parameters;
    uRange = from.uRange;
    vRange = from.vRange;
    gridGroups = from.gridGroups;
    // Normals computed for the old position do not hold after the move; ComputeNormals makes new
    // ones when asked.
    hasNormals = false;
    normals.clear();
    for (TriangleGridGroup& group : gridGroups) {
        // The copied extents describe the source's position, so they are emptied and rebuilt from
        // the mapped points before they join the box.
        group.extents = EmptyFloatRange();
        ExtendBoxByGridGroup(group.extents, vertices, group);
        box.Merge(group.extents);
    }
}

CTessTrimmedSurface::CTessTrimmedSurface(std::int32_t typeNumber)
    : CTessUntrimmedSurface(typeNumber)
{
}

void CTessTrimmedSurface::WriteTrimmedSurface(EntityArchive& archive)
{
    // Two versions stand in a row in the archive: this class's own, then the one
    // WriteUntrimmedSurface puts first in its part.
    archive.WriteValue(kClassVersion);
    WriteUntrimmedSurface(archive);
    WriteFacetGroups(archive, trimGroups);
    archive.WriteKey(untrimmedArea).WriteKey(firstTrimCurve);
    archive.WriteKeyList(otherTrimCurves);
}

void CTessTrimmedSurface::ReadTrimmedSurface(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadUntrimmedSurface(archive);
    ReadFacetGroups(archive, trimGroups);
    archive.ReadKey(untrimmedArea).ReadKey(firstTrimCurve);
    archive.ReadKeyList(otherTrimCurves);
}

std::int32_t CTessTrimmedSurface::GetCount()
{
    CEntityAttributesHolderR attributes;
    attributes.OpenForEntity(*this);
    const std::uint64_t keys = attributes->colours.Size();
    // One colour key is left out of the count, so 4 keys give 3. The test for zero keeps the
    // unsigned subtraction from wrapping.
    return keys == 0 ? 0 : static_cast<std::int32_t>(keys - 1);
}

CEntityKey CTessTrimmedSurface::GetSurfaceKey()
{
    // A trimmed surface finds its surface through its untrimmed area, not through its own
    // sourceKey. ComputeNormals gets the key to evaluate this way.
    const CEntityHolderR<CTessGeometryBase> area(GetDatabase(), untrimmedArea);
    return area->sourceKey;
}

void CTessTrimmedSurface::ForEachMeasuredTriangle(
    const std::function<void(const SMeasuredTriangle&)>& visit)
{
    // Grid cells with any code but inside are skipped, and the facet runs of trimGroups add their
    // own triangles. Apexes stay within the grid or within one run, so sides where the two meet
    // have none.
    ForEachGridTriangle(true, visit);
    for (const FacetGroup& group : trimGroups)
        ForEachFacetRun(group.indexWords,
                        [&](std::uint32_t kind, const std::uint32_t* run, std::size_t n) {
                            ForEachRunTriangle(kind, run, n, visit);
                        });
}

void CTessTrimmedSurface::CollectTrimCurveKeys(EntityList& keys) const
{
    // An unset first curve is skipped, while the other keys are added untested. Keys already in
    // the list stay, and the first curve comes ahead of the others.
    if (firstTrimCurve != kNoEntity)
        keys.Add(firstTrimCurve);
    for (const CEntityKey key : otherTrimCurves.Elements())
        keys.Add(key);
}

void CTessTrimmedSurface::TransformFrom(const CEntityBase& source, const CEntityKey& workPlane,
                                        const CEntityKey& secondKey, double tolerance,
                                        double secondTolerance, const Quaternion& preRotation,
                                        const Quaternion& postRotation)
{
    // Must come first: it maps the vertices that the trim boxes below are built from, and merges
    // the grid boxes.
    CTessUntrimmedSurface::TransformFrom(source, workPlane, secondKey, tolerance, secondTolerance,
                                         preRotation, postRotation);
    const auto& from = dynamic_cast<const CTessTrimmedSurface&>(source);
    const CEntityHolderR<CEntityBase> plane(GetDatabase(), workPlane);
    // The key is copied as it is, so both entities name the same untrimmed area.
    untrimmedArea = from.untrimmedArea;
    trimGroups = from.trimGroups;
    for (FacetGroup& group : trimGroups) {
        // As with the grids, the source's box is void after the move. It is rebuilt from the
        // vertices its triangles use.
        group.box = EmptyFloatRange();
        ForEachFacetTriangle(group.indexWords, vertices.size(),
                             [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                                 for (const std::uint32_t v : {a, b, c})
                                     group.box.Extend(vertices[v]);
                             });
        box.Merge(group.box);
    }
}

void CTessBadTrimmedSurface::Save(EntityArchive& archive)
{
    // The failure fields follow the complete trimmed part, and Load reads them back in this same
    // order.
    archive.WriteValue(kClassVersion);
    WriteTrimmedSurface(archive);
    archive.WriteValue(failureFirst).WriteValue(failureSecond).WriteValue(failureValue);
    archive.WriteValue(failureThird);
    archive.WriteString(failureText);
}

void CTessBadTrimmedSurface::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTrimmedSurface(archive);
    archive.ReadValue(failureFirst).ReadValue(failureSecond).ReadValue(failureValue);
    archive.ReadValue(failureThird);
    archive.ReadString(failureText);
}
