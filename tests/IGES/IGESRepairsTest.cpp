#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "IGESSurfaceCheck.h"
#include "IGESTestFiles.h"
#include "IGES/IGESTrimmedParametricSurface.h"

// Files that say one thing in a way that has only one reading: the loader
// repairs them, says so once, and the part comes out whole.
namespace {

// A plane bounded by a full circle of radius 14.14 (108 form 1) and a
// trimmed surface over it that flags an outer boundary but points at none,
// with six holes of radius 1 on a circle of radius 8.
std::vector<SIGESTestEntry> BoundedPlaneEntries()
{
    std::vector<SIGESTestEntry> entries = {
        {100, "100,0.,0.,0.,14.14,0.,14.14,0.;", "00010000"},
        {108, "108,0.,0.,1.,0.,1,0.,0.,0.,0.;", "00000000", 0, 0, 1},
    };
    const double pi = std::acos(-1.0);
    for (int k = 0; k < 6; ++k) {
        const double x = 8 * std::cos(k * pi / 3), y = 8 * std::sin(k * pi / 3);
        entries.push_back({100,
                           "100,0.," + IGESReal(x) + "," + IGESReal(y) + "," + IGESReal(x + 1) +
                               "," + IGESReal(y) + "," + IGESReal(x + 1) + "," + IGESReal(y) + ";",
                           "00010000"});
    }
    std::string holes;
    for (int k = 0; k < 6; ++k) {
        entries.push_back({142, "142,0,3,0," + std::to_string(5 + 2 * k) + ",2;", "00010500"});
        holes += "," + std::to_string(17 + 2 * k);
    }
    entries.push_back({144, "144,3,1,6,0" + holes + ";"});
    return entries;
}

TEST(IGESRepairs, ABoundedPlaneWithoutOuterPointerIsItsDiscWithSixHolesOnce)
{
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES(BoundedPlaneEntries(), "\n", MillimetreGlobal())), kIGESLoaded);
    EXPECT_EQ(load.LinesWith("Parameter record 29: trimmed surface flags an outer boundary").size(),
              1u);
    const std::vector<CEntityKey> top = TopLevelSurfaces(load);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(load.log.database.GetEntityStore().GetEntityType(top[0]),
              kTypeIGESTrimmedParametricSurface);
    const STriangulatedFace face =
        TriangulateFace(load.log.database, TrimmedEvaluator(load.log.database, top[0]));
    ASSERT_FALSE(face.failed);
    const double pi = std::acos(-1.0);
    const double area = pi * (14.14 * 14.14 - 6);
    EXPECT_NEAR(face.area, area, 0.005 * area);
    EXPECT_NEAR(face.low.x, -14.14, 0.01);
    EXPECT_NEAR(face.high.y, 14.14, 0.01);
}

}  // namespace

namespace {

TEST(IGESRepairs, ABackwardSurfaceWindowIsTheKnotRange)
{
    // The window written U0, V0, U1, V1: u from 0 to 0, v from 1 to 1.
    std::string patch = PatchParameters(0, 0, 10);
    patch.replace(patch.rfind("0.,1.,0.,1.;"), std::string::npos, "0.,0.,1.,1.;");
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES({{128, patch, "00010000"}, {144, "144,1,0,0,0;"}}, "\n",
                                  MillimetreGlobal())),
              kIGESLoaded);
    EXPECT_EQ(load.LinesWith("Parameter record 1: surface parameter window").size(), 1u);
    auto surface = SurfaceEvaluator(load.log.database, LoadedKeysOfType(load, 128).at(0));
    EXPECT_EQ(surface->GetUStart(), 0);
    EXPECT_EQ(surface->GetUEnd(), 1);
    EXPECT_EQ(surface->GetVStart(), 0);
    EXPECT_EQ(surface->GetVEnd(), 1);
    const STriangulatedFace face = TriangulateFace(
        load.log.database, TrimmedEvaluator(load.log.database, LoadedKeysOfType(load, 144).at(0)));
    ASSERT_FALSE(face.failed);
    EXPECT_NEAR(face.area, 100, 1e-6);
}

// The file with the line count of one entity's directory entry (field 14)
// made larger than its parameter lines.
std::string WithLineCount(std::string file, int entry, int count)
{
    const std::size_t line = 82;  // 80 columns and CR LF
    const std::size_t directory = file.find("D      1");
    const std::size_t start = file.rfind('\n', directory) + 1;
    const std::size_t second = start + (2 * static_cast<std::size_t>(entry) + 1) * line;
    file.replace(second + 24, 8, IGESField(count));
    return file;
}

TEST(IGESRepairs, AParameterLineCountTooLargeIsFoundByTheBackPointers)
{
    const std::vector<SIGESTestEntry> entries = {{128, PatchParameters(0, 0, 1), "00010000"},
                                                 {128, PatchParameters(2, 0, 1), "00010000"},
                                                 {128, PatchParameters(4, 0, 1), "00010000"}};
    struct Case
    {
        int entry;
        const char* line;
    };
    // Into the next entity's lines; past the end of the section.
    for (const Case c : {Case{0, "Directory record 1: parameter line count"},
                         Case{2, "Directory record 5: parameter line count"}}) {
        SCOPED_TRACE(c.entry);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(WithLineCount(BuildIGES(entries), c.entry, 40)), kIGESLoaded);
        EXPECT_EQ(LoadedKeysOfType(load, 128).size(), 3u);
        EXPECT_EQ(load.LinesWith(c.line).size(), 1u);
        EXPECT_EQ(load.LinesWith("parameter line count").size(), 1u);
        auto last = SurfaceEvaluator(load.log.database, LoadedKeysOfType(load, 128).at(c.entry));
        EXPECT_NEAR(last->Position(1, 1).x, 2.0 * c.entry + 1, 1e-12);
    }
}

}  // namespace
