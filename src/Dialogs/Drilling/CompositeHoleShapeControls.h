#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Display/RenderingState.h"
#include "Platform/CString.h"

class CEntityDatabase;
class EvaPlan;

// The parts of a composite hole (numbered from 1 at the top, each a length,
// a start diameter and an end diameter, in millimetres) as a drilling page
// edits them.
struct SHoleShapeParts
{
    std::vector<double> lengths;
    std::vector<double> startDiameters;
    std::vector<double> endDiameters;

    std::size_t Count() const { return lengths.size(); }
    void Clear();
    void Resize(std::size_t count);
};

// The list of a composite hole's parts on the drilling pages: one row a part
// with its number, start and end diameter, start and end distance from the
// top and depth. It owns the page's part lists. One thread, the dialog's.
// Placeholder: there is no window; the columns and rows are data.
class CCompositeHoleShapeListCtrl
{
public:
    // Part, Start Diam, End Diam, Start Dist, End Dist, Depth.
    static constexpr std::size_t kColumnCount = 6;
    using Row = std::array<CString, kColumnCount>;

    explicit CCompositeHoleShapeListCtrl(std::int32_t mode);

    // The column headers; their texts come from the string table.
    std::array<CString, kColumnCount> ColumnHeaders() const;
    bool AddRow(std::int32_t part, double startDistance, double endDistance, double depth,
                double startDiameter, double endDiameter);
    // One row a part; without parts one row of zeros, and the lists then hold
    // that one empty part.
    bool FillRows();
    void DeleteAllItems() { m_rows.clear(); }
    // At least one part, a positive total length, no negative length and no
    // empty part below the top, no diameter widening downwards by more than
    // 0.001 within a part or from the part above; otherwise message 1052 is
    // shown (database for the log, may be null) and the answer is false.
    bool ValidateShape(const CEntityDatabase* database) const;

    SHoleShapeParts& Parts() { return m_parts; }
    const SHoleShapeParts& Parts() const { return m_parts; }
    const std::vector<Row>& Rows() const { return m_rows; }
    std::int32_t Mode() const { return m_mode; }
    std::int32_t Selection() const { return m_selection; }
    void SetSelection(std::int32_t row) { m_selection = row; }
    const void* Owner() const { return m_owner; }
    void SetOwner(const void* owner) { m_owner = owner; }

private:
    const void* m_owner = nullptr;
    std::int32_t m_mode;
    std::int32_t m_selection = -1;
    SHoleShapeParts m_parts;
    std::vector<Row> m_rows;
};

// The picture of a composite hole's profile on the drilling pages: it copies
// the parts from its page, fits the hole into its client area, pans, and
// draws the profile off screen, the hole's axis upright with its top at the
// top of the picture. Page kind 0 is the drilling cycle page, 1 the drilling
// data page. One thread, the dialog's.
class CCompositeHoleShapeImageCtrl
{
public:
    CCompositeHoleShapeImageCtrl(EvaPlan& evaluator, std::int32_t pageKind);
    ~CCompositeHoleShapeImageCtrl();

    // Copies the parts, then sets the view rotation, margin and zoom.
    void Fit(const SHoleShapeParts& parts);
    // Draws the picture of the client area: the stacked cones of the parts
    // when there is a first diameter and a length, else the empty picture.
    // False, with the reason in error, when no off-screen context can be
    // made: there is then no picture.
    bool Draw(std::string* error = nullptr);
    // The last picture drawn; null before the first and after a failure.
    const CMemoryBitmap* Picture() const { return m_state.get(); }
    // Where the off-screen library comes from (tests give one that fails).
    void SetOffscreenSource(CRenderingState::OffscreenSource source) { m_source = source; }
    // Each answers the step taken.
    double PanAcrossMinus();
    double PanAcrossPlus();
    double PanAlongPlus();
    double PanAlongMinus();

    void SetClientArea(double width, double height, double pixelScaleX, double pixelScaleY);
    std::int32_t PageKind() const { return m_pageKind; }
    double TotalLength() const { return m_totalLength; }
    double FirstDiameter() const { return m_firstDiameter; }
    float Zoom() const { return m_zoom; }
    float Margin() const { return m_margin; }
    double PanY() const { return m_panY; }
    double PanZ() const { return m_panZ; }
    // Whether Draw would draw the profile: a first diameter and a length.
    bool DrawsProfile() const { return m_firstDiameter > 0 && m_totalLength > 0; }

private:
    double PanStep() const;

    EvaPlan& m_evaluator;
    std::int32_t m_pageKind;
    double m_totalLength = 0;
    double m_firstDiameter = 0;
    SHoleShapeParts m_parts;
    double m_rotation[4] = {0, 0, 0, 1};  // x, y, z, w
    float m_margin = 0;
    float m_zoom = 1;
    float m_fitZoom = 1;
    double m_panY = 0;
    double m_panZ = 0;
    double m_width = 0, m_height = 0;
    double m_pixelScaleX = 0, m_pixelScaleY = 0;
    std::unique_ptr<CRenderingState> m_state;
    CRenderingState::OffscreenSource m_source = nullptr;
};
