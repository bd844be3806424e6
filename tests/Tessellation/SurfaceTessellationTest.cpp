#include "Tessellation/SurfaceTessellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "IGES/IGESEntityTestSupport.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Support/TestWorkPlanes.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/Triangulator/TriangulatorTestSupport.h"

namespace {
constexpr std::uint32_t Point(std::uint32_t vertex, std::uint32_t cell = 0)
{
    return cell << 28 | kGridPointPresent << 24 | vertex;
}

// Vertex i + 3 j at (i, j, 0) with parameters (i, j).
void FillGrid(CTessUntrimmedSurface& surface, std::int32_t columns, std::int32_t rows,
              std::vector<std::uint32_t> entries)
{
    surface.vertices.clear();
    surface.parameters.clear();
    for (std::int32_t j = 0; j < rows; ++j)
        for (std::int32_t i = 0; i < columns; ++i) {
            surface.vertices.push_back({static_cast<float>(i), static_cast<float>(j), 0});
            surface.parameters.push_back({i, j});
        }
    surface.gridGroups = {{std::move(entries), EmptyFloatRange(), columns, rows}};
}

std::vector<SMeasuredTriangle> Measured(CTessUntrimmedSurface& surface)
{
    std::vector<SMeasuredTriangle> triangles;
    surface.ForEachMeasuredTriangle([&](const SMeasuredTriangle& t) { triangles.push_back(t); });
    return triangles;
}

std::vector<std::uint32_t> Flat(const std::vector<SMeasuredTriangle>& triangles)
{
    std::vector<std::uint32_t> flat;
    for (const SMeasuredTriangle& t : triangles) {
        flat.insert(flat.end(), std::begin(t.vertex), std::end(t.vertex));
        flat.insert(flat.end(), std::begin(t.apex), std::end(t.apex));
    }
    return flat;
}

constexpr std::uint32_t kNo = kNoApex;
}  // namespace

TEST(CTessUntrimmedSurface, MeasuresTheTwoTrianglesOfEachCompleteCell)
{
    struct Case
    {
        const char* name;
        std::int32_t columns, rows;
        std::vector<std::uint32_t> entries;
        std::vector<std::uint32_t> triangles;  // three vertices, three apexes each
    };
    const Case cases[] = {
        {"one cell",
         2,
         2,
         {Point(0), Point(1), Point(2), Point(3)},
         {1, 0, 3, 2, kNo, kNo, /**/ 2, 0, 3, 1, kNo, kNo}},
        {"no point present", 2, 2, {0, 1, 2, 3}, {}},
        {"a corner missing", 2, 2, {Point(0), Point(1), Point(2), 3}, {}},
        {"two cells side by side",
         3,
         2,
         {Point(0), Point(1), Point(2), Point(3), Point(4), Point(5)},
         {1,      0, 4, 3, 5,   kNo, /**/ 3, 0, 4, 1, kNo, kNo,
          /**/ 2, 1, 5, 4, kNo, kNo, /**/ 4, 1, 5, 2, kNo, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTessUntrimmedSurface surface;
        FillGrid(surface, c.columns, c.rows, c.entries);
        EXPECT_EQ(Flat(Measured(surface)), c.triangles);
    }
}

TEST(CTessUntrimmedSurface, MeasuresDeviationAgainstTheSurface)
{
    STriangulatorDatabase database;
    auto plane = database.Surface(
        [](double u, double v) {
            return Cxyz<double>{u, v, 0};
        },
        {0, 1}, {0, 1});
    CTessUntrimmedSurface surface;
    FillGrid(surface, 2, 2, {Point(0), Point(1), Point(2), Point(3)});
    std::int64_t beyond = -1;
    EXPECT_NEAR(surface.MeasureDeviation(*plane, 0.01, beyond), 0.0, 1e-9);
    EXPECT_EQ(beyond, 0);
    EXPECT_GT(plane->evaluations, 0);

    // Nothing present: nothing measured, the surface never asked.
    auto untouched = database.Surface([](double u, double v) { return Cxyz<double>{u, v, 0}; });
    FillGrid(surface, 2, 2, {0, 1, 2, 3});
    EXPECT_EQ(surface.MeasureDeviation(*untouched, 0.01, beyond), 0.0);
    EXPECT_EQ(untouched->evaluations, 0);

    // An entry past the vertices, or a grid larger than its entries, fails
    // before the surface is asked.
    FillGrid(surface, 2, 2, {Point(0), Point(1), Point(2), Point(9)});
    EXPECT_EQ(MaskedLine(FailureText([&] { surface.MeasureDeviation(*untouched, 0.01, beyond); }),
                         "Tessellation\\SurfaceTessellation"),
              "Bad input data. [exception thrown from Tessellation\\SurfaceTessellation, line N.]");
    FillGrid(surface, 2, 2, {Point(0), Point(1), Point(2), Point(3)});
    surface.gridGroups[0].rows = 3;
    EXPECT_EQ(MaskedLine(FailureText([&] { surface.MeasureDeviation(*untouched, 0.01, beyond); }),
                         "Tessellation\\SurfaceTessellation"),
              "Bad input data. [exception thrown from Tessellation\\SurfaceTessellation, line N.]");
    EXPECT_EQ(untouched->evaluations, 0);
}

TEST(CTessTrimmedSurface, MeasuresInsideCellsAndTheTrimGroups)
{
    CTessTrimmedSurface surface;
    // The left cell is inside, the right one complete but cut by the trims.
    FillGrid(surface, 3, 2,
             {Point(0, kGridCellInside), Point(1), Point(2), Point(3), Point(4), Point(5)});
    surface.trimGroups = {{{FacetRunStart(kRunTriangleList, 1), 2, 5}, EmptyFloatRange()},
                          {{FacetRunStart(kRunTriangleStrip, 1), 2, 4, 5}, EmptyFloatRange()}};
    EXPECT_EQ(Flat(Measured(surface)),
              (std::vector<std::uint32_t>{1,      0, 4, 3,   5,   kNo, /**/ 3, 0, 4, 1,   kNo, kNo,
                                          /**/ 1, 2, 5, kNo, kNo, kNo,
                                          /**/ 1, 2, 4, 5,   kNo, kNo, /**/ 4, 2, 5, kNo, kNo, 1}));

    // A trim facet past the vertices fails before anything is measured.
    STriangulatorDatabase database;
    auto plane = database.Surface([](double u, double v) { return Cxyz<double>{u, v, 0}; });
    surface.trimGroups = {{{FacetRunStart(kRunTriangleList, 1), 2, 6}, EmptyFloatRange()}};
    std::int64_t beyond = 0;
    EXPECT_EQ(MaskedLine(FailureText([&] { surface.MeasureDeviation(*plane, 0.01, beyond); }),
                         "Tessellation\\SurfaceTessellation"),
              "Bad input data. [exception thrown from Tessellation\\SurfaceTessellation, line N.]");
    EXPECT_EQ(plane->evaluations, 0);
}

TEST(CTessUntrimmedSurface, RecordsRoundTripAndRefuseOtherVersions)
{
    CTessTrimmedSurface written;
    FillGrid(written, 2, 2, {Point(0, kGridCellInside), Point(1), Point(2), Point(3)});
    written.normals = {{0, 0, 1}};
    written.hasNormals = true;
    written.uRange = {0, 1};
    written.trimGroups = {{{FacetRunStart(kRunTriangleList, 0), 1, 2}, EmptyFloatRange()}};
    written.untrimmedArea = 8;
    written.otherTrimCurves.Add(11);
    written.otherTrimCurves.Add(12);
    CMemoryArchive archive;
    written.Save(archive);
    CTessTrimmedSurface read;
    read.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(read.vertices, written.vertices);
    EXPECT_EQ(read.parameters, written.parameters);
    EXPECT_TRUE(read.hasNormals);
    EXPECT_EQ(read.normals, written.normals);
    EXPECT_EQ(read.uRange, written.uRange);
    EXPECT_EQ(read.vRange, EmptyParameterRange());
    ASSERT_EQ(read.gridGroups.size(), 1u);
    EXPECT_EQ(read.gridGroups[0].indices, written.gridGroups[0].indices);
    EXPECT_EQ(read.gridGroups[0].columns, 2);
    EXPECT_EQ(read.trimGroups[0].indexWords, written.trimGroups[0].indexWords);
    EXPECT_EQ(read.untrimmedArea, 8);
    EXPECT_EQ(read.otherTrimCurves.Elements(), written.otherTrimCurves.Elements());

    CTessBadTrimmedSurface bad;
    bad.failureText = "no loop";
    bad.failureValue = 7;
    CMemoryArchive badArchive;
    bad.Save(badArchive);
    CTessBadTrimmedSurface badRead;
    badRead.Load(badArchive);
    EXPECT_EQ(badRead.failureText, "no loop");
    EXPECT_EQ(badRead.failureValue, 7u);

    CMemoryArchive older;
    older.WriteValue(std::int32_t{1});
    CTessUntrimmedSurface untrimmed;
    EXPECT_EQ(FailureText([&] { untrimmed.Load(older); }), kArchiveNewerVersionText);

    // A grid count past the bytes left fails before anything is sized.
    CTessUntrimmedSurface empty;
    CMemoryArchive huge;
    empty.Save(huge);
    std::vector<std::uint8_t> bytes = huge.Bytes();
    const std::uint64_t many = 1ull << 40;
    std::memcpy(bytes.data() + bytes.size() - 8, &many, sizeof many);
    CMemoryArchive truncated;
    truncated.Write(bytes.data(), bytes.size());
    EXPECT_EQ(FailureText([&] { untrimmed.Load(truncated); }), kArchiveTooShortText);
}

TEST(CTessTrimmedSurface, TrimCurveKeysCountAndSurfaceKey)
{
    CEntityDatabase database;
    CEntityKey key = kNoEntity;
    CEntityHolderW<CTessTrimmedSurface> surface(&database, kTypeTessTrimmedSurface, key);
    for (const CEntityKey curve : {21, 22, 23})
        surface->otherTrimCurves.Add(curve);
    EntityList keys(false);
    surface->CollectTrimCurveKeys(keys);
    EXPECT_EQ(keys.Elements(), (std::vector<CEntityKey>{21, 22, 23}));
    surface->firstTrimCurve = 20;
    surface->CollectTrimCurveKeys(keys);
    EXPECT_EQ(keys.Size(), 7u);

    // The colour list of new attributes holds one key: the count is 0.
    EXPECT_EQ(surface->GetCount(), 0);

    EXPECT_NE(
        FailureText([&] { surface->GetSurfaceKey(); }).find("Record is not of expected type."),
        std::string::npos);
    CEntityKey area = kNoEntity;
    {
        CEntityHolderW<CTessUntrimmedSurface> untrimmed(&database, kTypeTessUntrimmedSurface, area);
        untrimmed->sourceKey = 77;
    }
    surface->untrimmedArea = area;
    EXPECT_EQ(surface->GetSurfaceKey(), 77);
}

TEST(CTessUntrimmedSurface, NormalsAreComputedOnce)
{
    CEntityDatabase database;
    CEntityKey key = kNoEntity;
    CEntityHolderW<CTessUntrimmedSurface> surface(&database, kTypeTessUntrimmedSurface, key);
    FillGrid(*surface, 2, 2, {Point(0), Point(1), Point(2), Point(3)});
    // A source without a surface evaluator: asking for normals fails...
    surface->sourceKey = key;
    EXPECT_EQ(MaskedLine(FailureText([&] { surface->ComputeNormals(kNoEntity); }),
                         "Tessellation\\SurfaceTessellation"),
              "Entity wrong type in evaluator. [exception thrown from "
              "Tessellation\\SurfaceTessellation, line N.]");
    // ...but normals already there are kept without asking again.
    surface->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    surface->hasNormals = true;
    surface->ComputeNormals(kNoEntity);
    EXPECT_EQ(surface->normals.size(), 4u);
}

TEST(CTessUntrimmedSurface, FirstNormalsAreTheSurfacesAtTheParameters)
{
    // The plane z = u, S(u, v) = (u, v, u): its normal (-1, 0, 1) / sqrt 2
    // at every parameter point, on the first call.
    SIGESEntityFixture f;
    const CEntityKey plane = MakeUnitSquare(f, {0, 0, 1, 1});
    CEntityKey key = kNoEntity;
    CEntityHolderW<CTessUntrimmedSurface> surface(&f.database, kTypeTessUntrimmedSurface, key);
    FillGrid(*surface, 2, 2, {Point(0), Point(1), Point(2), Point(3)});
    surface->parameters = {{0, 0}, {1, 0}, {0.25, 0.75}, {0.9, 0.1}};
    surface->sourceKey = plane;
    surface->ComputeNormals(kNoEntity);
    ASSERT_TRUE(surface->hasNormals);
    ASSERT_EQ(surface->normals.size(), 4u);
    const float h = static_cast<float>(std::sqrt(0.5));
    for (const Cxyz<float>& n : surface->normals) {
        EXPECT_NEAR(n.x, -h, 1e-6);
        EXPECT_NEAR(n.y, 0, 1e-6);
        EXPECT_NEAR(n.z, h, 1e-6);
    }
}

TEST(CTessUntrimmedSurface, TransformedCopyMapsVerticesAndDropsNormals)
{
    CEntityDatabase database;
    const CEntityKey plane = AddTestWorkPlane(database, {1, 10, 0, 0, 0});
    CEntityKey sourceKey = kNoEntity;
    {
        CEntityHolderW<CTessTrimmedSurface> source(&database, kTypeTessTrimmedSurface, sourceKey);
        FillGrid(*source, 2, 2, {Point(0, kGridCellInside), Point(1), Point(2), Point(3)});
        source->normals = {{0, 0, 1}};
        source->hasNormals = true;
        source->trimGroups = {{{FacetRunStart(kRunTriangleList, 0), 1, 2}, EmptyFloatRange()}};
        source->untrimmedArea = 5;
        source->firstTrimCurve = 6;
    }
    CEntityKey key = kNoEntity;
    CEntityHolderW<CTessTrimmedSurface> copy(&database, kTypeTessTrimmedSurface, key);
    {
        CEntityHolderR<CEntityBase> from(&database, sourceKey);
        copy->TransformFrom(*from, plane, plane, 0.01, 0.01, IdentityOrientation(),
                            IdentityOrientation());
    }
    ASSERT_EQ(copy->vertices.size(), 4u);
    EXPECT_EQ(copy->vertices[3].x, 11.0f);
    EXPECT_FALSE(copy->hasNormals);
    EXPECT_TRUE(copy->normals.empty());
    EXPECT_EQ(copy->parameters.size(), 4u);
    EXPECT_EQ(copy->gridGroups[0].indices[0], Point(0, kGridCellInside));
    EXPECT_EQ(copy->gridGroups[0].extents.count, 4);
    EXPECT_EQ(copy->gridGroups[0].extents.xmin, 10.0f);
    EXPECT_EQ(copy->trimGroups[0].box.count, 3);
    EXPECT_EQ(copy->box.xmax, 11.0f);
    EXPECT_EQ(copy->untrimmedArea, 5);
    EXPECT_EQ(copy->firstTrimCurve, kNoEntity);

    CEntityKey other = kNoEntity;
    CEntityHolderW<CTessUntrimmedSurface> noPlane(&database, kTypeTessUntrimmedSurface, other);
    CEntityHolderR<CEntityBase> from(&database, sourceKey);
    EXPECT_NE(FailureText([&] {
                  noPlane->TransformFrom(*from, kNoEntity, kNoEntity, 0, 0, IdentityOrientation(),
                                         IdentityOrientation());
              }).find("Record is not of expected type."),
              std::string::npos);
}
