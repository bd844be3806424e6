#include <algorithm>
#include <cmath>

#include "Machining/Fibre/FibreInterval.h"
#include "Machining/ToolBoxSet/HorizStockModel.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"

void EvaToolBoxHorizStockModel::SliceFibresTilted(CFibreSet& fibres, double z,
                                                  const CCutter& cutter)
{
    if (axisMatrix[2] == 0 || levels.empty() || fibres.count <= 0)
        return;
    PrepareLevels(cutter);
    const std::size_t m = levels.size();
    IntervalList inside;
    for (std::int32_t i = 0; i < fibres.count; ++i) {
        const double at = fibres.Position(i);
        const double lo = fibres.crossLo, hi = fibres.crossHi;
        const Cxy<double> a = fibres.runsAlongX ? Cxy<double>{lo, at} : Cxy<double>{at, lo};
        const Cxy<double> b = fibres.runsAlongX ? Cxy<double>{hi, at} : Cxy<double>{at, hi};
        FibreIntervalList& fibre = fibres.Fibre(i);
        for (std::size_t k = 0; k < m; ++k) {
            const std::size_t level = flipped ? m - 1 - k : k;
            const auto height = static_cast<float>(levels[level]);
            const float heights[2] = {height, height};
            for (const auto& circle : tiltProfile) {
                const auto [rho, eta] = TiltCircle(static_cast<std::int64_t>(circle.second));
                // The circle's uphill point on the level's plane over each
                // end of the fibre, and the tip height that point would need.
                const Cxyz<double> ua = UphillPointOnLevel(a.x, a.y, rho, level);
                const Cxyz<double> ub = UphillPointOnLevel(b.x, b.y, rho, level);
                const double ca = ua.z - eta, cb = ub.z - eta;
                // Where along the fibre the circle lies below the plane: the
                // tip height it needs is linear along the fibre.
                double t0 = 0, t1 = 1;
                if (!(ca > z) && !(cb > z))
                    continue;
                if (!(ca > z))
                    t0 = (z - ca) / (cb - ca);
                else if (!(cb > z))
                    t1 = (z - ca) / (cb - ca);
                // The uphill points run along a segment on the plane; its
                // stretch inside the level's outlines, in the model's frame.
                const Cxyz<double> fa = QuaternionRotateBack(rotation, ua);
                const Cxyz<double> fb = QuaternionRotateBack(rotation, ub);
                inside.clear();
                MeasureRadialSegments2D(inside, {fa.x, fa.y}, {fb.x, fb.y}, 0, 0, *this, heights);
                for (const SInterval& s : inside) {
                    const double from = std::max(s.low, t0), to = std::min(s.high, t1);
                    if (!(from < to))
                        continue;
                    SFibreInterval iv;
                    iv.low = static_cast<float>(lo + from * (hi - lo));
                    iv.high = static_cast<float>(lo + to * (hi - lo));
                    if (iv.low < iv.high)
                        fibre.Add(iv);
                }
            }
        }
    }
}
