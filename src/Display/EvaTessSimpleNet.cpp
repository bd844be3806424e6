#include "Display/EvaTessSimpleNet.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Display/TessDisplayDrawBase.h"
#include "Geometry/GridC.h"
#include "Tessellation/MeasureVectorRange.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {
bool IsHidden(const CGridVal& code)
{
    return CTessDisplayDrawBase::IsHiddenGridPosition(code);
}
}  // namespace

EvaTessSimpleNet::EvaTessSimpleNet(CEntityDatabase& database, const CEntityKey& key,
                                   std::int32_t primaryMode, std::int32_t secondaryMode,
                                   std::int32_t depth)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth),
      m_net(dynamic_cast<const CTessSimpleNet*>(GetEntity()))
{
    if (m_net == nullptr)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
}

void EvaTessSimpleNet::Draw(CTessDisplayDrawBase& context, float scale)
{
    if (GetDisplayMode(scale) != kNetMode)
        return;
    const auto gridCount =
        static_cast<std::int32_t>(m_net->firstLines.size() + m_net->secondLines.size());
    std::int32_t index = 0;
    for (const auto* family : {&m_net->firstLines, &m_net->secondLines})
        for (const CGrid& grid : *family)
            context.DrawPlanarGridPolyline(m_net->netPoints, grid, gridCount, index++);
}

void EvaTessSimpleNet::VisitPoints(CPointVisitor& visitor)
{
    if (GetDisplayMode(1.0f) != kNetMode)
        return;
    for (const auto* family : {&m_net->firstLines, &m_net->secondLines})
        for (const CGrid& grid : *family)
            ExportPlanarGridPolyline(visitor, m_net->netPoints, grid);
}

void ExportPlanarGridPolyline(CPointVisitor& visitor,
                              std::span<const std::pair<double, double>> pairs, const CGrid& grid)
{
    auto* measure = dynamic_cast<CMeasureVectorRange*>(&visitor);
    const auto pairAt = [&](const CGridVal& code, Cxy<double>& out) {
        if (code.PointIndex() >= pairs.size())
            return false;  // a code past the points names nothing to draw
        out = {pairs[code.PointIndex()].first, pairs[code.PointIndex()].second};
        return true;
    };
    const std::size_t n = grid.codes.size();
    for (std::size_t k = 0; k < n; ++k) {
        const CGridVal& code = grid.codes[k];
        Cxy<double> p;
        if (code.IsPlanarArcCentre()) {
            Cxy<double> start, end;
            if (measure != nullptr && k > 0 && k + 1 < n && !IsHidden(grid.codes[k + 1]) &&
                pairAt(grid.codes[k - 1], start) && pairAt(code, p) &&
                pairAt(grid.codes[k + 1], end))
                VisitArc2D(*measure, code.Kind() == 4, start, p, end, true, 0);
            continue;
        }
        if (IsHidden(code) || !pairAt(code, p))
            continue;
        visitor.AddPoint({static_cast<float>(p.x), static_cast<float>(p.y), 0.0f}, 0);
    }
}
