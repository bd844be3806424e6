/*
 * Feeds small sets of facets to the collector and checks how many distinct points it keeps and how
 * many triangles its strips hold.
 */
#include "Machining/StockModel/WeldedMeshCollector.h"

#include <gtest/gtest.h>

TEST(CWeldedMeshCollector, WeldsSharedCornersExactly)
{
    struct Case
    {
        const char* name;
        std::vector<std::array<Cxyz<float>, 3>> facets;
        std::size_t points, triangles;
    };
    const float next = std::nextafter(1.0f, 2.0f);
    const Case cases[] = {
        {"two facets sharing an edge",
         {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}},
         4,
         2},
        {"+0.0 and -0.0 weld",
         {{{{0, 0, 0.0f}, {1, 0, 0}, {0, 1, 0}}}, {{{0, 0, -0.0f}, {0, 1, 0}, {-1, 0, 0}}}},
         4,
         2},
        {"the last bit keeps points apart",
         {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{next, 0, 0}, {1, 1, 0}, {0, 1, 0}}}},
         5,
         2},
        {"two equal corners add points and no triangle",
         {{{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}}},
         2,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Cxyz<float>> points;
        std::vector<std::uint32_t> strips;
        {
            // The collector writes through references to both vectors. Its block ends before they
            // are read, so anything written on destruction is counted as well.
            CWeldedMeshCollector collector(points, strips);
            for (const auto& f : c.facets)
                collector.AddTriangle(f[0], f[1], f[2]);
        }
        EXPECT_EQ(points.size(), c.points);
        // Each primitive's entries: a first triangle is three, every further
        // one adds one.
        std::size_t triangles = 0, run = 0;
        // The loop runs one past the end to close the last primitive. A nonzero kind in an entry's
        // high bits marks the start of a primitive and thereby ends the one before it.
        for (std::size_t k = 0; k <= strips.size(); ++k) {
            if (k == strips.size() || (strips[k] >> StripBuilder::kKindShift) != 0) {
                // The kind sits in the first entry of the run, which is run entries back. At k ==
                // 0 nothing has been read yet, and strips may be empty, so it must not be indexed.
                const std::uint32_t kind = k == 0 ? 0 : strips[k - run] >> StripBuilder::kKindShift;
                // A strip of 4 entries holds 4 - 2 = 2 triangles, while a list of 6 separate
                // entries holds 6 / 3 = 2.
                if (run > 0)
                    triangles += kind == StripBuilder::kKindTriangles ? run / 3 : run - 2;
                run = 0;
            }
            ++run;
        }
        EXPECT_EQ(triangles, c.triangles);
    }
}
