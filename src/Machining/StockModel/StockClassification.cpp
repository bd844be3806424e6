/*
 * Chooses, for the plain cells of the stock grid, which diagonal splits the quad, and stores the
 * choice as the DiagonalBit of a node. Each plain cell first gets a signed metric K, whose sign
 * favours one diagonal. Regions then flood from seed cells to unassigned neighbours, so connected
 * cells share the seed's diagonal whatever their own K says. Clear seeds go first, the rest follow
 * from a sorted list, and the bits are written last.
 */
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/StockModel/StockModel.h"
#include "Machining/StockModel/StockRing.h"

namespace {
// Only kUnassigned cells can be seeded or flooded; kNoCell stays on row 0 and column 0, which have
// no cell.
constexpr std::int32_t kNoCell = -1;
constexpr std::int32_t kUnassigned = 0;
constexpr std::int32_t kDiagonal00To11Worse = 1;  // split along P10-P01: DiagonalBit set
constexpr std::int32_t kDiagonalOther = 2;
constexpr std::int32_t kComplexCell = 3;
// Cells whose metric is this share of the larger extreme count as clear
// enough to seed regions.
constexpr double kSeedShare = 0.003;

struct SCellState
{
    std::int32_t state = kNoCell;
    float K = 0;
};

SStockRingVertex CornerVertex(const Cxyz<float>& p, const SStockNode& node)
{
    SStockRingVertex v;
    v.X = p.x;
    v.Y = p.y;
    v.Z = p.z;
    v.Attribute = node.Attribute;
    return v;
}
}  // namespace

void CStockModel::ClassifySides(LiveWorkUnit& progress)
{
    const std::int32_t nx = XCount(), ny = YCount();
    std::vector<SCellState> cells(Nodes.size());
    std::size_t plain = 0;
    double lowest = 0, highest = 0;
    SStockCell cell;
    for (std::int32_t j = 1; j < ny; ++j)
        for (std::int32_t i = 1; i < nx; ++i) {
            // A cell is stored under its high corner: entry (i, j) spans nodes i-1 to i and j-1 to
            // j, so both loops start at 1.
            SCellState& c = cells[static_cast<std::size_t>(i + j * nx)];
            FillStockCell(cell, i - 1, i, j - 1, j, *this);
            if (!cell.IsPlain()) {
                // Complex cells stay out of the count and the extremes and act as walls to the
                // flood. Their K is never read, as later reads first test for kUnassigned.
                c = {kComplexCell, -1.0f};
                continue;
            }
            const float k = static_cast<float>(
                SStockRingVertex::QuadDiagonalMetric(CornerVertex(cell.Corner00, *cell.Node00),
                                                     CornerVertex(cell.Corner01, *cell.Node01),
                                                     CornerVertex(cell.Corner11, *cell.Node11),
                                                     CornerVertex(cell.Corner10, *cell.Node10)));
            c = {kUnassigned, k};
            ++plain;
            lowest = std::min(lowest, static_cast<double>(k));
            highest = std::max(highest, static_cast<double>(k));
        }
    // Both extremes start at 0, so g is never negative. With highest 2 and lowest -0.5, g is 0.5
    // and seeds need |K| above 0.0015; if all K share one sign, g is 0 and any nonzero K seeds.
    const double g = std::min(highest, -lowest);
    std::size_t unassigned = plain;
    std::vector<std::pair<std::int32_t, std::int32_t>> stack;
    const auto at = [&](std::int32_t i, std::int32_t j) -> SCellState& {
        return cells[static_cast<std::size_t>(i + j * nx)];
    };
    const auto assign = [&](std::int32_t i, std::int32_t j, std::int32_t state) {
        // Setting the state before the push keeps a cell from being stacked or counted twice.
        at(i, j).state = state;
        --unassigned;
        stack.push_back({i, j});
    };
    const auto grow = [&] {
        while (!stack.empty()) {
            const auto [i, j] = stack.back();
            stack.pop_back();
            const std::int32_t s = at(i, j).state;
            const std::pair<std::int32_t, std::int32_t> around[4] = {
                {i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
            for (const auto& [ni, nj] : around)
                if (ni >= 1 && ni < nx && nj >= 1 && nj < ny && at(ni, nj).state == kUnassigned)
                    assign(ni, nj, s);
        }
    };
    std::vector<std::tuple<float, std::int32_t, std::int32_t>> order;
    for (std::int32_t pass = 0; plain != 0 && unassigned != 0; ++pass) {
        progress.SetProgress(
            static_cast<float>(1.0 - static_cast<double>(unassigned) / static_cast<double>(plain)));
        if (pass == 0) {
            for (std::int32_t i = 1; i < nx; ++i)
                for (std::int32_t j = 1; j < ny; ++j) {
                    const SCellState& c = at(i, j);
                    if (c.state == kUnassigned && (c.K < -kSeedShare * g || c.K > kSeedShare * g)) {
                        assign(i, j, c.K > 0 ? kDiagonal00To11Worse : kDiagonalOther);
                        // Flooding at once lets an earlier region claim later clear cells, even
                        // those of opposite sign.
                        grow();
                    }
                }
            continue;
        }
        if (pass == 1) {
            for (std::int32_t i = 1; i < nx; ++i)
                for (std::int32_t j = 1; j < ny; ++j)
                    if (at(i, j).state == kUnassigned)
                        order.emplace_back(-std::abs(at(i, j).K), i, j);
            // Keys are -|K|, so 0.5 and 0.1 sort as -0.5, -0.1 and the back holds the smallest.
            // The list is built once; later passes skip entries a flood has reached.
            std::sort(order.begin(), order.end());
        }
        // The unassigned cell of the smallest |K| seeds the next region.
        while (!order.empty()) {
            const auto [key, i, j] = order.back();
            order.pop_back();
            if (at(i, j).state != kUnassigned)
                continue;
            assign(i, j, at(i, j).K <= 0 ? kDiagonalOther : kDiagonal00To11Worse);
            grow();
            break;
        }
        // An empty list means every entry was seeded or already reached, so no plain cell is left.
        if (order.empty())
            break;
    }
    progress.SetProgress(1.0f);
    for (std::int32_t i = 1; i < nx; ++i)
        for (std::int32_t j = 1; j < ny; ++j)
            Node(i, j).Attribute.SetDiagonalBit(at(i, j).state == kDiagonal00To11Worse);
}
