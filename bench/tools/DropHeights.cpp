// Writes or compares the tip heights of the drop-cutter raster of
// DropCutterBench (../shared/bench/mount_rush.stl, 859 x 432 points at
// 0.1 mm, ball 6, flat 6 and bull-nose 6 r1), so that a change to the
// kernels can be held to the heights they gave before it:
//   DropHeights write FILE     the heights of the three cutters, raw doubles
//   DropHeights compare FILE   the largest change against FILE per cutter;
//                              exit status 1 when one exceeds 1e-9 mm
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Machining/BoxSet/EvaBoxSet.h"
#include "MountRushBoxSet.h"

namespace {
constexpr double kSameHeight = 1e-9;  // mm
constexpr int kColumns = 859, kRows = 432;

struct SRasterCutter
{
    const char* name;
    double radius, corner;
};
constexpr SRasterCutter kCutters[] = {{"ball6", 3, 3}, {"flat6", 3, 0}, {"bullnose6r1", 3, 1}};

std::vector<double> RasterHeights(const SRasterCutter& c)
{
    SMountRushBoxSet mesh(c.radius, c.corner);
    if (!mesh.ready) {
        std::fprintf(stderr, "%s\n", mesh.failure);
        return {};
    }
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(kColumns) * kRows);
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i)
            out.push_back(mesh.set
                              ->DropCutter(mesh.model.box.xmin + 0.1 * i,
                                           mesh.model.box.ymin + 0.1 * j, mesh.set->baseZ,
                                           mesh.cutter)
                              .tip.z);
    return out;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "compare") != 0)) {
        std::fprintf(stderr, "usage: %s write|compare FILE\n", argv[0]);
        return 2;
    }
    const bool write = std::strcmp(argv[1], "write") == 0;
    std::fstream file(argv[2], write ? std::ios::out | std::ios::binary | std::ios::trunc
                                     : std::ios::in | std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 2;
    }
    int status = 0;
    for (const SRasterCutter& c : kCutters) {
        const std::vector<double> heights = RasterHeights(c);
        if (heights.empty())
            return 2;
        const auto bytes = static_cast<std::streamsize>(heights.size() * sizeof(double));
        if (write) {
            file.write(reinterpret_cast<const char*>(heights.data()), bytes);
            std::printf("%s: %zu heights written\n", c.name, heights.size());
            continue;
        }
        std::vector<double> before(heights.size());
        if (!file.read(reinterpret_cast<char*>(before.data()), bytes)) {
            std::fprintf(stderr, "%s is short\n", argv[2]);
            return 2;
        }
        double largest = 0;
        std::size_t at = 0, changed = 0;
        for (std::size_t k = 0; k < heights.size(); ++k) {
            const double d = std::abs(heights[k] - before[k]);
            if (!(d <= largest) || std::isnan(d)) {
                largest = std::isnan(d) ? INFINITY : d;
                at = k;
            }
            changed += heights[k] != before[k] ? 1 : 0;
        }
        std::printf("%s: largest change %.3g mm at point %zu (column %zu, row %zu), %zu heights "
                    "not identical\n",
                    c.name, largest, at, at % kColumns, at / kColumns, changed);
        if (!(largest <= kSameHeight))
            status = 1;
    }
    return status;
}
