#include "Dialogs/Drilling/CompositeHoleShapeControls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Dialogs/Drilling/DrillingDialogMessages.h"
#include "plans/Framework/UserInterfaceService.h"

namespace {
// Diameters are compared with this allowance: a profile keeps 3 decimals.
constexpr double kDiameterAllowance = 0.001;  // mm

int LengthDecimals()
{
    return LengthUnitIndex.load() == 0 ? 3 : 4;
}

int FineDecimals()
{
    return LengthUnitIndex.load() == 0 ? 4 : 6;
}

CString Number(double value, int decimals)
{
    return FormatReal(value, decimals, false, DecimalPoint, true, false);
}
}  // namespace

void SHoleShapeParts::Clear()
{
    lengths.clear();
    startDiameters.clear();
    endDiameters.clear();
}

void SHoleShapeParts::Resize(std::size_t count)
{
    lengths.resize(count);
    startDiameters.resize(count);
    endDiameters.resize(count);
}

CCompositeHoleShapeListCtrl::CCompositeHoleShapeListCtrl(std::int32_t mode) : m_mode(mode) {}

std::array<CString, CCompositeHoleShapeListCtrl::kColumnCount>
CCompositeHoleShapeListCtrl::ColumnHeaders() const
{
    return {MessageText(kMsgColumnPart),        MessageText(kMsgColumnStartDiameter),
            MessageText(kMsgColumnEndDiameter), MessageText(kMsgColumnStartDistance),
            MessageText(kMsgColumnEndDistance), MessageText(kMsgColumnDepth)};
}

bool CCompositeHoleShapeListCtrl::AddRow(std::int32_t part, double startDistance,
                                         double endDistance, double depth, double startDiameter,
                                         double endDiameter)
{
    m_rows.push_back({FormatInt(part), Number(startDiameter, FineDecimals()),
                      Number(endDiameter, FineDecimals()), Number(startDistance, LengthDecimals()),
                      Number(endDistance, LengthDecimals()), Number(depth, LengthDecimals())});
    return true;
}

bool CCompositeHoleShapeListCtrl::FillRows()
{
    if (m_parts.Count() == 0) {
        m_parts.Resize(1);
        return AddRow(1, 0, 0, 0, 0, 0);
    }
    double distance = 0;
    for (std::size_t i = 0; i < m_parts.Count(); ++i) {
        const double length = m_parts.lengths[i];
        if (!AddRow(static_cast<std::int32_t>(i + 1), distance, distance + length, length,
                    m_parts.startDiameters[i], m_parts.endDiameters[i]))
            return false;
        distance += length;
    }
    return true;
}

bool CCompositeHoleShapeListCtrl::ValidateShape(const CEntityDatabase* database) const
{
    bool valid = m_parts.Count() > 0;
    double total = 0;
    for (std::size_t i = 0; valid && i < m_parts.Count(); ++i) {
        const double length = m_parts.lengths[i];
        const bool lengthValid = i == 0 ? length >= 0 : length > 0;
        const bool narrowing =
            m_parts.startDiameters[i] >= m_parts.endDiameters[i] - kDiameterAllowance;
        const bool belowNarrower = i == 0 || !(m_parts.startDiameters[i] - kDiameterAllowance >
                                               m_parts.endDiameters[i - 1]);
        valid = lengthValid && narrowing && belowNarrower && std::isfinite(length);
        total += length;
    }
    // A hole of one empty part has no depth to drill.
    valid = valid && total > 0;
    if (!valid)
        UserInterfaceService().MessageBox(database, MessageText(kMsgHoleShapeInvalid),
                                          kMessageBoxOkOnly);
    return valid;
}

CCompositeHoleShapeImageCtrl::CCompositeHoleShapeImageCtrl(EvaPlan& evaluator,
                                                           std::int32_t pageKind)
    : m_evaluator(evaluator), m_pageKind(pageKind)
{
}

void CCompositeHoleShapeImageCtrl::SetClientArea(double width, double height, double pixelScaleX,
                                                 double pixelScaleY)
{
    m_width = width;
    m_height = height;
    m_pixelScaleX = pixelScaleX;
    m_pixelScaleY = pixelScaleY;
}

void CCompositeHoleShapeImageCtrl::Fit(const SHoleShapeParts& parts)
{
    m_parts = parts;
    m_totalLength = 0;
    for (const double length : m_parts.lengths)
        m_totalLength += length;
    m_firstDiameter = m_parts.Count() > 0 ? m_parts.startDiameters.front() : 0;
    // Two quarter turns: the hole's axis upright, seen from the side.
    const double s = std::sin(-std::numbers::pi / 4), c = std::cos(-std::numbers::pi / 4);
    const double rotation[4] = {s * c, s * c, s * c, c * c};
    std::copy(std::begin(rotation), std::end(rotation), m_rotation);
    m_margin = static_cast<float>(0.025 * m_totalLength);
    m_panY = m_panZ = 0;
    const double across = m_firstDiameter == 0 || m_pixelScaleX == 0
                              ? 1.0
                              : (m_width / m_pixelScaleX) / (1.05 * m_firstDiameter);
    const double along = m_totalLength == 0 || m_pixelScaleY == 0
                             ? 1.0
                             : (m_height / m_pixelScaleY) / (1.05 * m_totalLength);
    m_zoom = m_fitZoom = static_cast<float>(std::min(across, along));
}

void CCompositeHoleShapeImageCtrl::Draw()
{
    // Placeholder: the profile's cones need the drawing back-end.
}

double CCompositeHoleShapeImageCtrl::PanStep() const
{
    return m_fitZoom == 0 ? 10.0 : m_zoom / m_fitZoom * 10.0;
}

double CCompositeHoleShapeImageCtrl::PanAcrossMinus()
{
    const double step = PanStep();
    m_panY -= m_firstDiameter / step;
    return step;
}

double CCompositeHoleShapeImageCtrl::PanAcrossPlus()
{
    const double step = PanStep();
    m_panY += m_firstDiameter / step;
    return step;
}

double CCompositeHoleShapeImageCtrl::PanAlongPlus()
{
    const double step = PanStep();
    m_panZ += m_totalLength / step;
    return step;
}

double CCompositeHoleShapeImageCtrl::PanAlongMinus()
{
    const double step = PanStep();
    m_panZ -= m_totalLength / step;
    return step;
}
