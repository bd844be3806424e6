#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"

// examples/stock-model.mco: kavrel cuts a block with the main job's linked
// finishing raster of the insert and lists the stock model's triangles.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SStockRun
{
    explicit SStockRun(bool summary)
    {
        const fs::path root = folder.Path();
        PrepareExampleJobFolder(root, kSource);
        const std::string command =
            "cd '" + root.string() + "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp " +
            "XDG_STATE_HOME=\"$PWD/state\" '" + HostProgram() + "' examples/stock-model.mco" +
            (summary ? " --summary" : "") + " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out = ReadWhole(root / "out.txt");
        err = ReadWhole(root / "err.txt");
    }

    CScratchFolder folder;
    int exitStatus = -1;
    std::string out, err;
};

// The part's top height at (x, y): the highest of its triangles over the
// point, found through buckets of 1 mm.
class CPartHeights
{
public:
    explicit CPartHeights(std::vector<SPartTriangle> triangles) : all(std::move(triangles))
    {
        for (std::size_t t = 0; t < all.size(); ++t) {
            const SPartTriangle& f = all[t];
            const auto [x0, x1] = std::minmax({f.a.x, f.b.x, f.c.x});
            const auto [y0, y1] = std::minmax({f.a.y, f.b.y, f.c.y});
            for (int i = Cell(x0); i <= Cell(x1); ++i)
                for (int j = Cell(y0); j <= Cell(y1); ++j)
                    cells[{i, j}].push_back(t);
        }
    }

    // false when no triangle lies over the point.
    bool At(double x, double y, double& z) const
    {
        const auto found = cells.find({Cell(x), Cell(y)});
        if (found == cells.end())
            return false;
        bool any = false;
        for (const std::size_t t : found->second) {
            const SPartTriangle& f = all[t];
            const double det =
                (f.b.x - f.a.x) * (f.c.y - f.a.y) - (f.b.y - f.a.y) * (f.c.x - f.a.x);
            if (std::fabs(det) < 1e-12)
                continue;
            const double u = ((x - f.a.x) * (f.c.y - f.a.y) - (y - f.a.y) * (f.c.x - f.a.x)) / det;
            const double v = ((f.b.x - f.a.x) * (y - f.a.y) - (f.b.y - f.a.y) * (x - f.a.x)) / det;
            if (u < -1e-9 || v < -1e-9 || u + v > 1 + 1e-9)
                continue;
            const double h = f.a.z + u * (f.b.z - f.a.z) + v * (f.c.z - f.a.z);
            z = any ? std::max(z, h) : h;
            any = true;
        }
        return any;
    }

private:
    static int Cell(double v) { return static_cast<int>(std::floor(v)); }
    std::vector<SPartTriangle> all;
    std::map<std::pair<int, int>, std::vector<std::size_t>> cells;
};

// Over the top: away from the block's sides, the pocket (60 x 40) and the
// holes (8 mm at (+-50, +-30)), with the ball's radius and a little more.
bool OverTheTop(double x, double y)
{
    if (std::fabs(x) > 57 || std::fabs(y) > 37)
        return false;
    if (std::fabs(x) < 34 && std::fabs(y) < 24)
        return false;
    return std::hypot(std::fabs(x) - 50, std::fabs(y) - 30) >= 9;
}
}  // namespace

TEST(StockModelJob, TheSummaryNamesTheStockModelAndItsOneResult)
{
    const SStockRun run(true);
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("stock model\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("results: 1\n"), std::string::npos) << run.out;
    // The finishing keeps out of the through holes, deeper than the ball's
    // flutes reach: it does not warn that it cuts above them.
    EXPECT_EQ(run.err.find("past the flute length"), std::string::npos) << run.err;
}

TEST(StockModelJob, TheStockLiesOnTheInsertsTopWithinTheBallsCusp)
{
    const SStockRun run(false);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const CPartHeights part(ReadPartTriangles(kSource / "examples/parts/insert.stl"));
    std::istringstream lines(run.out);
    std::string line;
    std::size_t triangles = 0, checked = 0;
    double low = 1e9, high = -1e9;
    while (std::getline(lines, line)) {
        if (line.rfind("  triangle ", 0) != 0)
            continue;
        ++triangles;
        std::string text = line.substr(11);
        std::replace_if(
            text.begin(), text.end(), [](char c) { return c == '(' || c == ')' || c == ','; }, ' ');
        std::istringstream numbers(text);
        for (int k = 0; k < 3; ++k) {
            double x = 0, y = 0, z = 0;
            ASSERT_TRUE(numbers >> x >> y >> z) << line;
            EXPECT_LE(std::fabs(x), 61) << line;
            EXPECT_LE(std::fabs(y), 41) << line;
            // The block the plan cuts the stock out of, from 0 to 40.
            EXPECT_GE(z, 0) << line;
            EXPECT_LE(z, 40) << line;
            double top = 0;
            if (!OverTheTop(x, y) || !part.At(x, y, top))
                continue;
            low = std::min(low, z - top);
            high = std::max(high, z - top);
            ++checked;
        }
    }
    EXPECT_GT(triangles, 100000u);
    EXPECT_GT(checked, 100000u);
    // The cusp of the D6 ball at 0.5 mm is 0.0104, the raster's tolerance
    // 0.01.
    EXPECT_GE(low, -0.015);
    EXPECT_LE(high, 0.03);
}
