/*
 * Backs the two controls that show a composite hole on the drilling pages: a list that keeps the
 * parts and formats them as rows, and a picture that scales and draws their profile. A page loads
 * the list's parts, fills the rows, passes the parts to Fit and then calls Draw. The picture works
 * on its own copy, so a change to the list shows only after another Fit. SetClientArea has to come
 * before Fit, because the zoom is computed from the client area.
 */
#include "Dialogs/Drilling/CompositeHoleShapeControls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Dialogs/Drilling/DrillingDialogMessages.h"
#include "Dialogs/ToolDesignPicture.h"
#include "Display/TessDisplayRGB.h"
#include "Display/ToolDrawing.h"
#include "plans/Framework/UserInterfaceService.h"

namespace {
// Diameters are compared with this allowance: a profile keeps 3 decimals.
constexpr double kDiameterAllowance = 0.001;  // mm

// The unit is read at each call, so a row keeps the decimals that held when it was added.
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

// The three lists are indexed together while Count reads only lengths, so they must change size
// together. Added parts are zero.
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
    // The cells follow ColumnHeaders, with diameters before distances, and not the order of the
    // parameters.
    m_rows.push_back({FormatInt(part), Number(startDiameter, FineDecimals()),
                      Number(endDiameter, FineDecimals()), Number(startDistance, LengthDecimals()),
                      Number(endDistance, LengthDecimals()), Number(depth, LengthDecimals())});
    return true;
}

// Appends to the rows present, so callers empty the list first. Distances are running sums of the
// lengths: parts of 10 and 5 mm give rows from 0 to 10 and from 10 to 15.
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
        // Only the top part may be empty: lengths 0 and 5 pass, 5 and 0 do not.
        const bool lengthValid = i == 0 ? length >= 0 : length > 0;
        const bool narrowing =
            m_parts.startDiameters[i] >= m_parts.endDiameters[i] - kDiameterAllowance;
        // From one part to the next the hole may only step inwards. Below a part ending at 20 mm,
        // a start of 20.0005 passes within the allowance and 20.002 fails.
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
    // With s about -0.707 and c about 0.707 this is (-0.5, -0.5, -0.5, 0.5), a unit quaternion.
    const double rotation[4] = {s * c, s * c, s * c, c * c};
    std::copy(std::begin(rotation), std::end(rotation), m_rotation);
    m_margin = static_cast<float>(0.025 * m_totalLength);
    m_panY = m_panZ = 0;
    // The smaller zoom is taken so that the hole fits both ways, with 5 percent to spare. A hole
    // 100 mm long and 20 mm wide in a 200 by 300 area at pixel scale 1 gives 200 / 21 = 9.52
    // across and 300 / 105 = 2.86 along, so 2.86 is used. A zero diameter, length or scale gives 1
    // instead of a division by zero.
    const double across = m_firstDiameter == 0 || m_pixelScaleX == 0
                              ? 1.0
                              : (m_width / m_pixelScaleX) / (1.05 * m_firstDiameter);
    const double along = m_totalLength == 0 || m_pixelScaleY == 0
                             ? 1.0
                             : (m_height / m_pixelScaleY) / (1.05 * m_totalLength);
    m_zoom = m_fitZoom = static_cast<float>(std::min(across, along));
}

CCompositeHoleShapeImageCtrl::~CCompositeHoleShapeImageCtrl() = default;

bool CCompositeHoleShapeImageCtrl::Draw(std::string* error)
{
    // Each draw replaces the state, so a pointer from Picture is good only until the next Draw.
    m_state = std::make_unique<CRenderingState>(m_source);
    const auto pixelScaleX = static_cast<float>(m_pixelScaleX);
    const auto pixelScaleY = static_cast<float>(m_pixelScaleY);
    // Half the visible height, in model millimetres.
    const double halfHeight =
        m_pixelScaleY == 0 || m_zoom == 0 ? 0 : (m_height / m_pixelScaleY) / m_zoom / 2;
    const Quaternion rotation{m_rotation[0], m_rotation[1], m_rotation[2], m_rotation[3]};
    // For a 100 mm hole at zoom 300 / 105 in a height of 300, the half height is 52.5 mm and the
    // margin 2.5 mm, so the unpanned offset is -50, half the hole's length.
    const Cxyz<float> offset{0, static_cast<float>(m_panY),
                             static_cast<float>(m_panZ + m_margin - halfHeight)};
    bool culled = false;
    if (!BeginToolPicture(*m_state,
                          {static_cast<std::int32_t>(m_width), static_cast<std::int32_t>(m_height),
                           pixelScaleX, pixelScaleY, m_zoom, rotation, offset},
                          culled)) {
        m_state.reset();
        if (error)
            *error = kNoToolPictureContext;
        return false;
    }
    if (DrawsProfile()) {
        CTessDisplayRGB display(rotation, offset, m_zoom, m_state.get());
        display.LoadDefaultColors();
        DrawStackedCones(display, m_totalLength, m_parts.lengths, m_parts.startDiameters,
                         m_parts.endDiameters);
    }
    EndToolPicture(culled);
    return true;
}

// Fit sets both zooms alike, so the step is then 10 and a pan moves the view by a tenth of the
// first diameter or of the total length.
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
