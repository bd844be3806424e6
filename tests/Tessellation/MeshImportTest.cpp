#include "Tessellation/MeshImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Database/EntityArchiveFile.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessRawSurface.h"

namespace {
using Point = std::array<float, 3>;
using Triangle = std::array<Point, 3>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<MeshCorner> Soup(const std::vector<Triangle>& triangles)
{
    std::vector<MeshCorner> corners;
    for (const Triangle& t : triangles)
        for (const Point& p : t)
            corners.push_back({p[0], p[1], p[2], 0});
    return corners;
}

// The same triangle whatever corner it starts at, winding kept.
Triangle Canonical(Triangle t)
{
    const auto first = std::min_element(t.begin(), t.end());
    std::rotate(t.begin(), first, t.end());
    return t;
}

std::vector<Triangle> Decoded(const std::vector<Cxyz<float>>& vertices, const FacetGroup& group)
{
    std::vector<Triangle> triangles;
    const auto at = [&](std::uint32_t i) {
        return Point{vertices[i].x, vertices[i].y, vertices[i].z};
    };
    ForEachFacetTriangle(group.indexWords, vertices.size(),
                         [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                             triangles.push_back(Canonical({at(a), at(b), at(c)}));
                         });
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

std::vector<Triangle> Sorted(std::vector<Triangle> triangles)
{
    for (Triangle& t : triangles)
        t = Canonical(t);
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

const Point kA{0, 0, 0}, kB{1, 0, 0}, kC{0, 1, 0}, kD{1, 1, 0}, kE{0, 0, 1};
}  // namespace

TEST(BuildMeshTopology, RepairsTheSoupTriangleByTriangle)
{
    struct Case
    {
        const char* name;
        std::vector<Triangle> input;
        std::size_t vertices;
        std::vector<Triangle> output;  // windings as stored
        std::string counts;
        std::size_t warnings;
    };
    const Case cases[] = {
        {"consistent pair",
         {{kA, kB, kC}, {kB, kD, kC}},
         4,
         {{kA, kB, kC}, {kB, kD, kC}},
         "Degenerate triangles: 0  Duplicate triangles: 0  Exceptional triangles: 0 out of "
         "nTriangles: 2",
         0},
        {"second against the first",
         {{kA, kB, kC}, {kC, kD, kB}},
         4,
         {{kA, kB, kC}, {kC, kB, kD}},
         "Degenerate triangles: 0  Duplicate triangles: 0  Exceptional triangles: 0 out of "
         "nTriangles: 2",
         0},
        {"first against the second",
         {{kA, kC, kB}, {kB, kD, kC}},
         4,
         {{kA, kC, kB}, {kB, kC, kD}},
         "Degenerate triangles: 0  Duplicate triangles: 0  Exceptional triangles: 0 out of "
         "nTriangles: 2",
         0},
        {"repeated corner",
         {{kA, kA, kB}, {kB, kD, kC}},
         4,
         {{kB, kD, kC}},
         "Degenerate triangles: 1  Duplicate triangles: 0  Exceptional triangles: 0 out of "
         "nTriangles: 2",
         0},
        {"same triangle in other corner orders",
         {{kA, kB, kC}, {kB, kC, kA}, {kA, kC, kB}},
         3,
         {{kA, kB, kC}},
         "Degenerate triangles: 0  Duplicate triangles: 2  Exceptional triangles: 0 out of "
         "nTriangles: 3",
         0},
        {"three on one edge",
         {{kA, kB, kC}, {kB, kD, kC}, {kB, kE, kC}},
         8,
         {{kA, kB, kC}, {kB, kD, kC}, {kB, kE, kC}},
         "Degenerate triangles: 0  Duplicate triangles: 0  Exceptional triangles: 1 out of "
         "nTriangles: 3",
         1},
        {"four on one edge",
         {{kA, kB, kC}, {kB, kD, kC}, {kB, kE, kC}, {kB, kC, {1, 1, 1}}},
         12,
         {{kA, kB, kC}, {kB, kD, kC}, {kB, kE, kC}, {kB, kC, {1, 1, 1}}},
         "Degenerate triangles: 0  Duplicate triangles: 0  Exceptional triangles: 2 out of "
         "nTriangles: 4",
         2},
        {"signed zeros merge",
         {{kA, kB, kC}, {kB, kD, {-0.0f, 1, -0.0f}}},
         4,
         {{kA, kB, kC}, {kB, kD, kC}},
         "Degenerate triangles: 0  Duplicate triangles: 0  Exceptional triangles: 0 out of "
         "nTriangles: 2",
         0},
        {"a NaN corner",
         {{kA, kB, kC}, {kB, kD, {kNaN, 1, 0}}},
         3,
         {{kA, kB, kC}},
         "Degenerate triangles: 1  Duplicate triangles: 0  Exceptional triangles: 0 out of "
         "nTriangles: 2",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCapturedLogDatabase log;
        const std::vector<MeshCorner> corners = Soup(c.input);
        std::vector<Cxyz<float>> vertices;
        FacetGroup group;
        BuildMeshTopology(vertices, group, corners.data(), corners.data() + corners.size(),
                          &log.database);
        EXPECT_EQ(vertices.size(), c.vertices);
        EXPECT_EQ(Decoded(vertices, group), Sorted(c.output));
        const auto lines = log.window.Lines();
        ASSERT_EQ(lines.size(), 2 + c.warnings);
        for (std::size_t i = 0; i < c.warnings; ++i) {
            EXPECT_EQ(lines[i].text, "warning: Non combinatoric edge found!!!\n");
            EXPECT_EQ(lines[i].level, kLogWarning | kLogReportCategory);
        }
        const std::string raw =
            "Raw bytes: " + std::to_string(corners.size() * 12) +
            "    new bytes: " + std::to_string(12 * vertices.size() + 4 * group.indexWords.size());
        EXPECT_NE(lines[c.warnings].text.find(raw), std::string::npos) << lines[c.warnings].text;
        EXPECT_NE(lines[c.warnings + 1].text.find(c.counts), std::string::npos)
            << lines[c.warnings + 1].text;
        EXPECT_EQ(lines[c.warnings + 1].level, kLogInformation | kLogReportCategory);
    }
}

TEST(BuildMeshTopology, AOneSidedBandSetsATriangleApart)
{
    // A strip of six triangles closed with a half twist: going round, the
    // windings meet themselves the wrong way once.
    std::vector<Point> top, bottom;
    for (int i = 0; i < 3; ++i) {
        const float a = static_cast<float>(i) * 2.0943951f;
        top.push_back({std::cos(a), std::sin(a), 1});
        bottom.push_back({std::cos(a), std::sin(a), 0});
    }
    std::vector<Triangle> band;
    for (int i = 0; i < 3; ++i) {
        const bool last = i == 2;
        const Point& nextTop = last ? bottom[0] : top[i + 1];
        const Point& nextBottom = last ? top[0] : bottom[i + 1];
        band.push_back({bottom[i], nextBottom, top[i]});
        band.push_back({top[i], nextBottom, nextTop});
    }
    SCapturedLogDatabase log;
    const std::vector<MeshCorner> corners = Soup(band);
    std::vector<Cxyz<float>> vertices;
    FacetGroup group;
    BuildMeshTopology(vertices, group, corners.data(), corners.data() + corners.size(),
                      &log.database);
    EXPECT_EQ(Decoded(vertices, group).size(), 6u);
    const auto lines = log.window.Texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("Exceptional triangles: 1 "), std::string::npos) << lines[1];
}

TEST(CreateMeshEntities, SplitsIntoChunksOfWholeTriangles)
{
    // Repeats of one triangle keep the soups cheap: each chunk keeps one of
    // them, and the last triangle, another one, shows where the cut falls.
    struct Case
    {
        std::size_t triangles;
        std::vector<Triangle> perEntity;
    };
    const Case cases[] = {
        {0, {}},
        {1, {{kB, kD, kC}}},
        {512000, {{kA, kB, kC}, {kB, kD, kC}}},
        {512001, {{kA, kB, kC}, {kB, kD, kC}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triangles);
        CEntityDatabase database;
        std::vector<MeshCorner> corners;
        for (std::size_t t = 0; t + 1 < c.triangles; ++t)
            for (const Point& p : {kA, kB, kC})
                corners.push_back({p[0], p[1], p[2], 0});
        if (c.triangles > 0)
            for (const Point& p : {kB, kD, kC})
                corners.push_back({p[0], p[1], p[2], 0});
        EntityList keys(false);
        CreateMeshEntities(database, keys, kTypeTessRawSurface, corners, "Mesh", false, 0);
        const std::size_t entities = c.triangles > 512000 ? 2 : 1;
        ASSERT_EQ(keys.Size(), entities);
        std::vector<Triangle> all;
        for (std::size_t i = 0; i < entities; ++i) {
            CEntityHolderR<CTessRawSurface> mesh(&database, keys.Elements()[i]);
            ASSERT_EQ(mesh->facetGroups.size(), 1u);
            const std::vector<Triangle> triangles = Decoded(mesh->vertices, mesh->facetGroups[0]);
            if (entities == 2) {
                EXPECT_EQ(triangles.size(), 1u);
            }
            all.insert(all.end(), triangles.begin(), triangles.end());
            EXPECT_EQ(mesh->box.count == 0, triangles.empty());
            EXPECT_TRUE(database.GetEntityStore().IsCommitted(keys.Elements()[i]));
            CEntityAttributesHolderR attributes;
            attributes.OpenForEntity(*mesh.Get());
            EXPECT_EQ(attributes->name, "Mesh");
        }
        EXPECT_EQ(Sorted(all), Sorted(c.perEntity));
    }
}

TEST(CreateMeshEntities, RefusesPartTrianglesAndOtherClasses)
{
    CEntityDatabase database;
    const std::vector<MeshCorner> corners = Soup({{kA, kB, kC}});
    EntityList keys(false);
    const std::vector<MeshCorner> partial(corners.begin(), corners.begin() + 2);
    EXPECT_EQ(MaskedLine(FailureText([&] {
                             CreateMeshEntities(database, keys, kTypeTessRawSurface, partial, "",
                                                false, 0);
                         }),
                         "Tessellation\\MeshImport"),
              "Bad input data. [exception thrown from Tessellation\\MeshImport, line N.]");
    EXPECT_NE(FailureText([&] {
                  CreateMeshEntities(database, keys, kTypeColorDefinition, corners, "", false, 0);
              }).find("Record is not of the expected type."),
              std::string::npos);
    EXPECT_EQ(keys.Size(), 0u);
}

TEST(CreateMeshEntities, ColouredMeshNamesItsColourDefinitionAndKeepsItThroughAnArchive)
{
    constexpr std::uint32_t kColor = 0x00FF8000;  // blue 255, green 128, red 0
    CScratchFolder folder;
    const std::string path = folder.Path() + "/mesh.hba";
    {
        CEntityDatabase database;
        EntityList keys(false);
        CreateMeshEntities(database, keys, kTypeTessStereoLithographySurface, Soup({{kA, kB, kC}}),
                           "Stereo Lithography 1", true, kColor);
        ASSERT_EQ(keys.Size(), 1u);
        CEntityHolderR<CTessRawSurface> mesh(&database, keys.Elements()[0]);
        CEntityAttributesHolderR attributes;
        attributes.OpenForEntity(*mesh.Get());
        const CEntityKey colorKey = attributes->colours.Elements().at(0);
        EXPECT_TRUE(database.GetEntityStore().IsCommitted(colorKey));
        CEntityHolderR<CColorDefinition> color(&database, colorKey);
        EXPECT_EQ(color->red, 0.0f);
        EXPECT_NEAR(color->green, 128.0 / 255, 1e-6);
        EXPECT_NEAR(color->blue, 1.0, 1e-6);
        SaveEntityArchive(database, path, {keys.Elements()[0]});
    }
    CEntityDatabase target;
    const std::vector<CEntityKey> loaded = LoadEntityArchive(target, path);
    const auto mesh = std::find_if(loaded.begin(), loaded.end(), [&](CEntityKey key) {
        return target.GetEntityStore().GetEntityType(key) == kTypeTessStereoLithographySurface;
    });
    ASSERT_NE(mesh, loaded.end());
    CEntityHolderR<CTessRawSurface> read(&target, *mesh);
    CEntityAttributesHolderR attributes;
    attributes.OpenForEntity(*read.Get());
    EXPECT_EQ(attributes->name, "Stereo Lithography 1");
    CEntityHolderR<CColorDefinition> color(&target, attributes->colours.Elements().at(0));
    CEntityAttributesHolderR colorAttributes;
    colorAttributes.OpenForEntity(*color.Get());
    EXPECT_EQ(colorAttributes->name, "IGES Custom Color");
    EXPECT_EQ(colorAttributes->number, static_cast<std::int32_t>(kColor));
    EXPECT_TRUE(colorAttributes->showNumber);
    EXPECT_NEAR(color->blue, 1.0, 1e-6);
}
