#include "Tessellation/Triangulator/Triangulator.h"

#include <algorithm>

namespace {
GridC CopyGrid(const TGridC& source)
{
    GridC grid;
    grid.passKind = source.passKind;
    grid.start = source.start;
    grid.count = source.count;
    grid.closed = source.closed;
    grid.run = source.run;
    grid.values.assign(source.values.begin(), source.values.end());
    return grid;
}
}  // namespace

Triangulator::Triangulator() = default;

void Triangulator::BuildBoundaryGrids(std::vector<std::vector<GridC>>& grids) const
{
    const PSMesh& mesh = ResultMesh();
    const std::size_t loops = std::max(LoopPoints.size(), LoopGrids.size());
    grids.assign(loops, {});
    for (std::size_t i = 0; i < loops; ++i) {
        if (i < LoopGrids.size() && !LoopGrids[i].empty()) {
            for (const TGridC& chain : LoopGrids[i])
                grids[i].push_back(CopyGrid(chain));
            continue;
        }
        std::vector<CGridVal> codes;
        if (i < LoopPoints.size())
            for (const SParameterPair& uv : LoopPoints[i]) {
                // A loop point with no vertex near it (an empty mesh) is left
                // out: -1 is no point code.
                const std::int64_t vertex = mesh.FindVertexByParameter(uv.u, uv.v);
                if (vertex >= 0)
                    codes.emplace_back(static_cast<std::uint64_t>(vertex));
            }
        grids[i].push_back(CopyGrid(TGridC(codes.data(), codes.size())));
    }
}
