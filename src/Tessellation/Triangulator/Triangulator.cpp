#include "Tessellation/Triangulator/Triangulator.h"

#include <algorithm>

#include "Tessellation/TessLinear.h"

Triangulator::Triangulator() = default;

void Triangulator::BuildBoundaryGrids(std::vector<std::vector<GridC>>& grids) const
{
    const PSMesh& mesh = ResultMesh();
    const std::size_t loops = std::max(LoopPoints.size(), LoopGrids.size());
    grids.assign(loops, {});
    for (std::size_t i = 0; i < loops; ++i) {
        if (i < LoopGrids.size() && !LoopGrids[i].empty()) {
            for (const TGridC& chain : LoopGrids[i])
                grids[i].push_back(ToStoredGrid(chain));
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
        grids[i].push_back(ToStoredGrid(TGridC(codes.data(), codes.size())));
    }
}
