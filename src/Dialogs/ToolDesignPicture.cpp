/*
 * Draws a tool's cutter or holder profile with OpenGL and paints clickable dimension labels over
 * the result. Setup loads the definition once, fits the view, writes the edited shape to a real
 * list and hands that list to a sink; Draw then renders the tool and lays out the labels. Fit,
 * projection and label layout share the scale, centre, pan and tool position, so labels meet the
 * drawn profile only while the projection and the rendering use the same offsets. The cutter and
 * holder classes supply the profile's source, its base height and its sink.
 */
#include "Dialogs/ToolDesignPicture.h"

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "Core/DecimalSettings.h"
#include "Core/NumberText.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Core/PolynomialSolvers.h"
#include "Display/GlyphOutlines.h"
#include "Display/TessDisplayRGB.h"
#include "Display/ToolDrawing.h"
#include "Machining/Tools/CutterOutline.h"

namespace {

// The view is made this many times as wide as the tool. Labels need the larger factors, since they
// stand in the extra width to the right of the tool.
constexpr double kLabelledHolderFactor = 1.3;
constexpr double kLabelledCutterFactor = 1.5;
constexpr double kUnlabelledFactor = 1.05;
constexpr double kHeightFactor = 1.1;
// Share of the picture's height left free below the tool.
constexpr double kBaseMargin = 0.025;
// Places the label column at 1.2 times the half width from the axis, just outside the tool.
constexpr double kLabelColumnFactor = 1.2;
constexpr double kPanStep = 0.1;
constexpr std::int32_t kCutterCategoryDrill = 2;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
// "⌀ ": the diameter sign, then a space.
constexpr const char* kDiameterPrefix = "\xE2\x8C\x80 ";

// Decodes UTF-8 into code points; a broken sequence gives U+FFFD.
std::vector<std::uint32_t> CodePoints(const std::string& text)
{
    std::vector<std::uint32_t> codes;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte in lead position matches no case and gives 0.
        std::size_t n = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        // Only one byte is skipped, so decoding picks up again at the next byte that can start a
        // character.
        if (n == 0 || i + n > text.size()) {
            codes.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte, 0x1F for two bytes and 0x0F for three.
        // For E2 8C 80 this leaves 2, and the two following bytes bring the code to 0x2300, the
        // diameter sign.
        std::uint32_t code = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        codes.push_back(code);
        i += n;
    }
    return codes;
}

std::string LengthText(double millimetres)
{
    return FormatLength(millimetres, DecimalPlaces, DecimalSymbol);
}

// Each side moves out, so dx = 4 makes the rectangle 8 pixels wider.
SPictureRect Inflated(SPictureRect r, std::int32_t dx, std::int32_t dy)
{
    return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

SPictureRect Moved(SPictureRect r, std::int32_t dy)
{
    return {r.left, r.top + dy, r.right, r.bottom + dy};
}

// Packed 0x00BBGGRR like the settings' colours.
struct SPaint
{
    std::uint8_t r, g, b;
};
constexpr SPaint kTooltipBackground{255, 255, 225};
constexpr SPaint kTooltipText{0, 0, 0};
constexpr SPaint kButtonFace{240, 240, 240};
constexpr SPaint kButtonShadow{105, 105, 105};
constexpr SPaint kLeader{0, 0, 0};

}  // namespace

// A null face means that no font could be used; Measure and Paint test it on each call.
struct CLabelFontMeasure::SFont
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// A failure is not reported to the caller. It leaves the face null, so texts are measured by an
// estimate and not painted.
CLabelFontMeasure::CLabelFontMeasure(std::int32_t pixelHeight)
    : m_font(std::make_unique<SFont>()), m_pixelHeight(pixelHeight)
{
    const std::string file = LabelFontFile();
    if (FT_Init_FreeType(&m_font->library) != 0) {
        m_font->library = nullptr;
        return;
    }
    if (FT_New_Face(m_font->library, file.c_str(), 0, &m_font->face) != 0 ||
        FT_Set_Pixel_Sizes(m_font->face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
        // The face may have opened and only the size have failed; it is closed so that a null face
        // is the one sign of failure. The library is left for the destructor.
        if (m_font->face)
            FT_Done_Face(m_font->face);
        m_font->face = nullptr;
    }
}

CLabelFontMeasure::~CLabelFontMeasure()
{
    // The face goes first, because closing the library also frees the faces opened from it.
    if (m_font->face)
        FT_Done_Face(m_font->face);
    if (m_font->library)
        FT_Done_FreeType(m_font->library);
}

void CLabelFontMeasure::Measure(const std::string& utf8, std::int32_t& width, std::int32_t& height)
{
    const std::vector<std::uint32_t> codes = CodePoints(utf8);
    if (!m_font->face) {
        // Without a font, a character counts as 0.6 of the pixel height and a line as 1.2: five
        // characters at height 10 measure 30 by 12.
        width = static_cast<std::int32_t>(std::lround(0.6 * m_pixelHeight * codes.size()));
        height = static_cast<std::int32_t>(std::lround(1.2 * m_pixelHeight));
        return;
    }
    FT_Face face = m_font->face;
    long advance = 0;
    for (const std::uint32_t code : codes) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // A glyph that fails to load adds no width, and Paint skips it in the same way.
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0)
            advance += face->glyph->advance.x;
    }
    // FreeType counts in 64ths of a pixel, and adding 63 rounds up: an advance of 130 gives 3
    // pixels.
    width = static_cast<std::int32_t>((advance + 63) / 64);
    height = static_cast<std::int32_t>((face->size->metrics.height + 63) / 64);
}

void CLabelFontMeasure::Paint(CMemoryBitmap& bitmap, const std::string& utf8, std::int32_t left,
                              std::int32_t top, std::uint32_t colour)
{
    FT_Face face = m_font->face;
    if (!face || !bitmap.HasBits())
        return;
    const std::int32_t width = bitmap.BitmapWidth(), height = bitmap.BitmapHeight();
    const std::int32_t ascender = static_cast<std::int32_t>(face->size->metrics.ascender / 64);
    // The lowest byte is red, so 0x0000FF paints red.
    const double ink[3] = {static_cast<double>(colour & 0xFF),
                           static_cast<double>((colour >> 8) & 0xFF),
                           static_cast<double>((colour >> 16) & 0xFF)};
    long pen = 0;
    for (const std::uint32_t code : CodePoints(utf8)) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& g = glyph->bitmap;
        // The pen is kept in 64ths and reduced to pixels for each glyph, so fractions of an
        // advance are not lost along the text. The baseline lies one ascender below the top.
        const std::int32_t x0 = left + static_cast<std::int32_t>(pen / 64) + glyph->bitmap_left;
        const std::int32_t y0 = top + ascender - glyph->bitmap_top;
        for (std::uint32_t row = 0; row < g.rows; ++row)
            for (std::uint32_t column = 0; column < g.width; ++column) {
                const std::int32_t x = x0 + static_cast<std::int32_t>(column);
                const std::int32_t y = y0 + static_cast<std::int32_t>(row);
                // Clipping is done per pixel, so a label that hangs over the picture's edge is cut
                // rather than dropped.
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                // The glyph's grey value is its coverage and blends ink with background: black ink
                // at 51 of 255 over 225 gives 225 * 0.8 = 180. The fourth byte of the pixel is
                // left alone.
                const double a = g.buffer[row * g.pitch + column] / 255.0;
                // Rows bottom first, as GL numbers them.
                unsigned char* px =
                    bitmap.Bits() + 4 * (static_cast<std::size_t>(height - 1 - y) * width + x);
                for (int k = 0; k < 3; ++k)
                    px[k] = static_cast<unsigned char>(std::lround(px[k] * (1 - a) + ink[k] * a));
            }
        pen += glyph->advance.x;
    }
}

CDesignPictureBase::CDesignPictureBase(const CToolDefinition& tool, bool holderPicture,
                                       bool drawCutter, bool labels)
    : m_holderPicture(holderPicture), m_drawCutter(drawCutter), m_emphasis(holderPicture),
      m_labels(labels), m_tool(tool), m_shape(holderPicture ? 0 : 1)
{
    topRow.row = 0;
    m_relativeHeights = CProgramSettings::Instance().ReadInt(RegistryKeys().toolDatabase,
                                                             "ToolDesignRelativeHeights", 1) != 0;
}

// The order of the tests matters when the control key is down: Delete still dispatches and fits,
// while Tab is consumed and does not set tabbedOut.
CDynamicEditModel::EKeyAction CDynamicEditModel::KeyDown(std::int32_t virtualKey, bool control)
{
    if (virtualKey == kKeyDelete)
        return EKeyAction::DispatchAndFit;
    if (virtualKey == kKeyEnter || virtualKey == kKeyEscape || control)
        return EKeyAction::DispatchConsumed;
    if (virtualKey == kKeyTab) {
        tabbedOut = true;
        return EKeyAction::TabOut;
    }
    return EKeyAction::Ordinary;
}

std::int32_t CDynamicEditModel::FitWidthToText(bool textEmpty, std::int32_t textWidth,
                                               std::int32_t currentWidth) const
{
    constexpr std::int32_t kMargin = 16;
    // With a minimum of 50, a text 30 wide needs 46 and keeps the current width, while one 40 wide
    // gives 56. An empty text keeps the current width too.
    if (textEmpty || textWidth + kMargin < minimumWidth)
        return currentWidth;
    return textWidth + kMargin;
}

CDesignPictureBase::~CDesignPictureBase() = default;

void CDesignPictureBase::SetPictureSize(std::int32_t width, std::int32_t height, float pixelsPerMmX,
                                        float pixelsPerMmY)
{
    // At least one pixel each way, so that the bitmap and the projection have a size to work with.
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    m_pixelsPerMmX = pixelsPerMmX;
    m_pixelsPerMmY = pixelsPerMmY;
}

void CDesignPictureBase::SetTextMeasure(std::shared_ptr<IPictureTextMeasure> measure)
{
    // A null measure is allowed: LayoutLabels then makes the default one before the first label is
    // measured.
    m_measure = std::move(measure);
}

// The fit needs the shape that loading fills, and the sink needs the list that WriteProfile
// produces, so the order is fixed. A load that answers false is tried again on the next call.
void CDesignPictureBase::Setup()
{
    if (!m_loaded)
        m_loaded = LoadDefinition(m_tool);
    FitView();
    WriteProfile();
    ApplyProfile();
}

double CDesignPictureBase::PictureWidth() const
{
    const std::vector<double>& body = m_tool.Cutter.ToolBodyDefinition.Elements();
    double width = m_tool.Cutter.GetTopDiameter();
    // The body holds pairs of diameter and height, so the last but one element is the top pair's
    // diameter: 12 in {10, 0, 12, 40}.
    if (body.size() >= 2)
        width = std::max(width, body[body.size() - 2]);
    for (const SProfilePoint& p : m_shape.Points())
        width = std::max(width, p.diameter);
    return width;
}

double CDesignPictureBase::PictureHeight() const
{
    // Relies on the points running upwards, so that the last one is the highest.
    const double top = m_shape.Points().empty() ? 0 : m_shape.Points().back().height;
    return top + ProfileBase();
}

// Sets scale, centre, tool position and label column from the tool's size, and returns the label
// column. It also resets the pan, so Refresh loses it while Draw alone keeps it.
double CDesignPictureBase::FitView()
{
    const double width = PictureWidth();
    const double height = PictureHeight();
    m_extents[0] = 0;
    m_extents[1] = width;
    m_extents[2] = 0;
    // A picture without height borrows the width, so the vertical extent does not fall to zero
    // while there is a width.
    m_extents[3] = height == 0 ? width : height;
    const double xExtent = ExtentX(), yExtent = ExtentY();
    // Model Y to screen right, model Z up, model X towards the viewer.
    m_rotation = {-0.5, -0.5, -0.5, 0.5};
    m_centre = {0, 0, static_cast<float>(kBaseMargin * yExtent)};
    m_panX = m_panY = 0;
    const double f = !m_labels         ? kUnlabelledFactor
                     : m_holderPicture ? kLabelledHolderFactor
                                       : kLabelledCutterFactor;
    // Millimetres of window per millimetre of model: 400 pixels at 4 per mm are 100 mm, and a tool
    // 50 wide with factor 1.5 needs 75, giving 1.33. A zero extent or density gives 1 instead of a
    // division by zero.
    const double sx =
        xExtent == 0 || m_pixelsPerMmX == 0 ? 1 : (m_width / m_pixelsPerMmX) / (xExtent * f);
    const double sy = yExtent == 0 || m_pixelsPerMmY == 0
                          ? 1
                          : (m_height / m_pixelsPerMmY) / (yExtent * kHeightFactor);
    // The smaller scale is taken so that the tool fits in both directions.
    m_scale = m_scaleCopy = static_cast<float>(std::min(sx, sy));
    // The tool moves left by half the extra width to make room for the labels. With an extent of
    // 40 and factor 1.5 the axis goes to -10, and the label column, 24 from the axis, lands at 14.
    m_toolPosition = m_labels ? Cxyz<double>{0, -(f - 1) * 0.5 * xExtent, 0} : Cxyz<double>{};
    m_labelColumn = xExtent * 0.5 * kLabelColumnFactor;
    return m_labelColumn;
}

bool CDesignPictureBase::Refresh(std::string& error)
{
    Setup();
    return Draw(error);
}

// The pan moves the drawing, not the viewer, by a tenth of the tool's extent, so the step on
// screen follows the scale.
void CDesignPictureBase::PanLeft()
{
    m_panX -= static_cast<float>(kPanStep * ExtentX());
}

void CDesignPictureBase::PanRight()
{
    m_panX += static_cast<float>(kPanStep * ExtentX());
}

void CDesignPictureBase::PanUp()
{
    m_panY += static_cast<float>(kPanStep * ExtentY());
}

void CDesignPictureBase::PanDown()
{
    m_panY -= static_cast<float>(kPanStep * ExtentY());
}

// Drawing appends to these lists, so without this the boxes of earlier draws would still answer
// clicks. It leaves topRow alone.
void CDesignPictureBase::ClearHits()
{
    heightLabelHits.clear();
    diameterLabelHits.clear();
    rowButtonHits.clear();
    deleteButtonHits.clear();
}

// Half the window's width in model units: 400 pixels at 4 per mm and scale 2 give 25.
double CDesignPictureBase::HalfWidth() const
{
    return m_width / m_pixelsPerMmX / m_scale / 2;
}

double CDesignPictureBase::HalfHeight() const
{
    return m_height / m_pixelsPerMmY / m_scale / 2;
}

// Repeats on the CPU the mapping that Render gives to OpenGL, so a change to one must be made in
// both. Subtracting the half height puts height 0 at the lower edge before centre and pan are
// added, and the last line turns the axis over because window rows count downwards.
void CDesignPictureBase::ProjectToWindow(double y, double z, double& x, double& windowY) const
{
    const double w = HalfWidth(), h = HalfHeight();
    const double sx = (y + m_centre.y + m_panX) / w;
    const double sy = (z + m_centre.z + m_panY - h) / h;
    x = (sx + 1) / 2 * m_width;
    windowY = m_height - (sy + 1) / 2 * m_height;
}

// Builds one row of boxes per profile point, in point order, for PaintLabels to draw. With collect
// set, the same boxes are also recorded as click targets under the point's index.
void CDesignPictureBase::LayoutLabels(bool collect)
{
    if (!m_measure)
        m_measure = std::make_shared<CLabelFontMeasure>();
    m_rows.clear();
    const auto& points = m_shape.Points();
    const std::size_t n = points.size();
    const double b = ProfileBase(), c = m_labelColumn, o = m_toolPosition.y;
    const auto heightText = [&](double z, bool shown) {
        return "z: " + LengthText(shown ? z : z + b);
    };
    std::int32_t heightColumn = 0, diameterColumn = 0;
    // A first pass finds the widest text of each column, so that all boxes of a column can share
    // one width.
    for (const SProfilePoint& p : points) {
        std::int32_t w = 0, h = 0;
        m_measure->Measure(heightText(p.height, false), w, h);
        heightColumn = std::max(heightColumn, w);
        m_measure->Measure(kDiameterPrefix + LengthText(p.diameter), w, h);
        diameterColumn = std::max(diameterColumn, w);
    }
    // The point given is the box's vertical middle. It is the text's left edge for heights and its
    // centre for diameters; the padding is added afterwards.
    const auto box = [&](const std::string& text, std::int32_t column, double ax, double ay,
                         bool centred) {
        std::int32_t w = 0, h = 0;
        m_measure->Measure(text, w, h);
        if (column > w)
            w = column;
        const std::int32_t left =
            static_cast<std::int32_t>(std::lround(centred ? ax - w / 2.0 : ax));
        const std::int32_t top = static_cast<std::int32_t>(std::lround(ay - h / 2.0));
        return Inflated({left, top, left + w, top + h}, 4, 2);
    };
    for (std::size_t i = 0; i < n; ++i) {
        SPictureLabelRow row;
        const double z = points[i].height;
        // Two neighbouring points at one height form a shoulder: the first gets kind 1, the second
        // kind 2, and a point alone 0. Heights 0, 10, 10, 20 give 0, 1, 2, 0.
        if (i == 0)
            row.kind = n >= 2 && points[1].height == z ? 1 : 0;
        else if (i + 1 < n && points[i + 1].height == z)
            row.kind = 1;
        else
            row.kind = points[i - 1].height == z ? 2 : 0;
        double hx, hy, dx, dy;
        ProjectToWindow(o + c, z + b, hx, hy);
        ProjectToWindow(o, z + b, dx, dy);
        // A shoulder's two labels share one leader line, drawn with the second point.
        row.leaderLine = row.kind != 1;
        row.heightText = "z: " + LengthText(m_emphasis ? z : z + b);
        row.diameterText = kDiameterPrefix + LengthText(points[i].diameter);
        row.heightBox = box(row.heightText, heightColumn, hx, hy, false);
        row.diameterBox = box(row.diameterText, diameterColumn, dx, dy, true);
        // The labels of a shoulder would cover each other, so the first moves down by half a box
        // and the second up by half.
        const std::int32_t shift = row.kind == 1   ? row.heightBox.Height() / 2
                                   : row.kind == 2 ? -row.heightBox.Height() / 2
                                                   : 0;
        row.heightBox = Moved(row.heightBox, shift);
        row.diameterBox = Moved(row.diameterBox, row.kind == 0   ? 0
                                                 : row.kind == 1 ? row.diameterBox.Height() / 2
                                                                 : -row.diameterBox.Height() / 2);
        if (collect) {
            // The first point's height label is drawn but takes no clicks.
            if (i > 0)
                heightLabelHits.push_back({static_cast<std::int64_t>(i), row.heightBox});
            diameterLabelHits.push_back({static_cast<std::int64_t>(i), row.diameterBox});
        }
        // The first point has no delete button. In mode 1 the others get one from three points on,
        // so a deletion leaves at least two.
        if (i > 0 && (m_shape.Mode() == 0 || (m_shape.Mode() == 1 && n >= 3))) {
            const SPictureRect& hb = row.heightBox;
            row.hasDelete = true;
            row.deleteBox = {hb.right + 2, hb.top, hb.right + 2 + hb.Height(), hb.bottom};
            if (collect)
                deleteButtonHits.push_back({static_cast<std::int64_t>(i), row.deleteBox});
        }
        const SPictureRect& db = row.diameterBox;
        SPictureRect square{db.left - 4 - db.Height(), db.top, db.left - 4, db.bottom};
        if (i + 1 < n) {
            double nx, ny;
            ProjectToWindow(o, points[i + 1].height + b, nx, ny);
            // The "+" button sits halfway to the next point. That point is higher and so has the
            // smaller window row: a difference of -40 moves the button up by 20. Points that fall
            // together on screen get no button.
            const std::int32_t half =
                static_cast<std::int32_t>((std::lround(ny) - std::lround(dy)) / 2);
            if (half != 0) {
                row.rowButtonText = "+";
                row.rowButton = Moved(square, half);
            }
        } else {
            // The last point has no next one, so its button stands level with the label, and a
            // second button goes one square further left.
            row.rowButtonText = "^";
            row.rowButton = square;
            row.hasTopButton = true;
            row.topButton = {square.left - 4 - square.right + square.left, square.top,
                             square.left - 4, square.bottom};
            if (collect)
                topRow = {static_cast<std::int64_t>(i), row.topButton};
        }
        if (collect && !row.rowButtonText.empty())
            rowButtonHits.push_back({static_cast<std::int64_t>(i), row.rowButton});
        m_rows.push_back(row);
    }
    double x0, y0, x100, y100;
    ProjectToWindow(0, 0, x0, y0);
    // Projecting heights 0 and 100 measures the scale on screen: rows 300 and 100 give 2 pixels
    // per unit. A result of 0 is replaced by 1.
    ProjectToWindow(0, 100, x100, y100);
    m_baseLine = y0;
    const double perUnit = (y0 - y100) * 0.01;
    m_pixelsPerUnitHeight = perUnit == 0 ? 1 : perUnit;
}

namespace {

void FillRect(CMemoryBitmap& bitmap, const SPictureRect& r, SPaint fill, SPaint pen)
{
    unsigned char* bits = bitmap.Bits();
    const std::int32_t w = bitmap.BitmapWidth(), h = bitmap.BitmapHeight();
    for (std::int32_t y = std::max(r.top, 0); y < std::min(r.bottom, h); ++y)
        for (std::int32_t x = std::max(r.left, 0); x < std::min(r.right, w); ++x) {
            // Edges are tested against the unclipped rectangle, so a box cut off by the picture
            // shows no border along the cut. Right and bottom are exclusive.
            const bool edge = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
            const SPaint p = edge ? pen : fill;
            // Rows bottom first, as GL numbers them.
            unsigned char* px = bits + 4 * (static_cast<std::size_t>(h - 1 - y) * w + x);
            px[0] = p.r;
            px[1] = p.g;
            px[2] = p.b;
            px[3] = 255;
        }
}

void DrawLineOnBitmap(CMemoryBitmap& bitmap, double x0, double y0, double x1, double y1, SPaint pen)
{
    // One step more than the longer side in pixels, so the dots leave no gap and a line of no
    // length does not divide by zero. Each dot is clipped by FillRect.
    const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
    for (int s = 0; s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        const std::int32_t x = static_cast<std::int32_t>(std::lround(x0 + (x1 - x0) * t));
        const std::int32_t y = static_cast<std::int32_t>(std::lround(y0 + (y1 - y0) * t));
        FillRect(bitmap, {x, y, x + 1, y + 1}, pen, pen);
    }
}

}  // namespace

void CDesignPictureBase::PaintCentred(const std::string& text, const SPictureRect& box,
                                      std::uint32_t colour)
{
    std::int32_t w = 0, h = 0;
    m_measure->Measure(text, w, h);
    // A text wider than its box sticks out equally on both sides.
    m_measure->Paint(*m_state, text, (box.left + box.right - w) / 2, (box.top + box.bottom - h) / 2,
                     colour);
}

// Needs the rows LayoutLabels has just built from the same points. The leader is painted before
// its row's boxes, so the height box covers the line's end.
void CDesignPictureBase::PaintLabels()
{
    const auto& points = m_shape.Points();
    const double b = ProfileBase(), c = m_labelColumn, o = m_toolPosition.y;
    for (std::size_t i = 0; i < m_rows.size() && i < points.size(); ++i) {
        const SPictureLabelRow& row = m_rows[i];
        if (row.leaderLine) {
            double x0, y0, x1, y1;
            // Starts at the tool's right edge, half a diameter from the shifted axis, and runs to
            // the label column.
            ProjectToWindow(o + points[i].diameter / 2, points[i].height + b, x0, y0);
            ProjectToWindow(o + c, points[i].height + b, x1, y1);
            DrawLineOnBitmap(*m_state, x0, y0, x1, y1, kLeader);
        }
        FillRect(*m_state, row.heightBox, kTooltipBackground, kTooltipText);
        PaintCentred(row.heightText, row.heightBox, 0x000000);
        FillRect(*m_state, row.diameterBox, kTooltipBackground, kTooltipText);
        PaintCentred(row.diameterText, row.diameterBox, 0x000000);
        if (row.hasDelete) {
            FillRect(*m_state, row.deleteBox, kButtonFace, kButtonShadow);
            PaintCentred("X", row.deleteBox, 0x0000FF);
        }
        if (!row.rowButtonText.empty()) {
            FillRect(*m_state, row.rowButton, kButtonFace, kButtonShadow);
            PaintCentred(row.rowButtonText, row.rowButton, 0x000000);
        }
        if (row.hasTopButton) {
            FillRect(*m_state, row.topButton, kButtonFace, kButtonShadow);
            PaintCentred("*", row.topButton, 0x000000);
        }
    }
}

// Creates the rendering state and sets view, light and culling for one tool. After a false answer
// nothing is ready to draw on; after true the caller draws and then calls EndToolPicture with the
// culled value from here.
bool BeginToolPicture(CRenderingState& state, const SToolPictureView& view, bool& culled)
{
    state.m_size = {view.width, view.height};
    state.m_viewRect = {0, 0, view.width, view.height};
    state.m_origin = {0, view.height};
    SRenderingRequest request;
    if (!state.Create(request, false, 32) || !state.MakeCurrent() ||
        !state.SetDefaultState(kWhite) || !state.SetViewport())
        return false;
    // The picture's own density, which the fit used.
    state.m_pixelsPerMm = {view.pixelsPerMmX, view.pixelsPerMmY, 0};
    state.SetOrthoProjection(view.scale, -5000, 5000);
    state.SetModelView(view.rotation, view.offset);

    const GLfloat ambient[] = {0, 0, 0, 1}, diffuse[] = {0.5f, 0.5f, 0.5f, 1},
                  position[] = {0.1f, 0.1f, 1, 0}, global[] = {0.3f, 0.3f, 0.3f, 1};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // OpenGL transforms a light's position by the current model-view matrix. With the identity
    // loaded the light stays fixed to the viewer and does not turn with the tool.
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 30);
    glPopMatrix();
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
    // Lets the current colour set the material, so that the display colours show under lighting.
    glEnable(GL_COLOR_MATERIAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Every fragment passes, so what is drawn later covers what came before, and culling has to
    // keep the far side of the tool out.
    glDepthFunc(GL_ALWAYS);
    culled = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    return true;
}

void EndToolPicture(bool culled)
{
    if (!culled)
        glDisable(GL_CULL_FACE);
    // The labels are written straight into the bitmap's memory, so the OpenGL drawing must be
    // finished first.
    glFinish();
}

bool CDesignPictureBase::Render(bool collect, std::string& error)
{
    m_state = std::make_unique<CRenderingState>(m_source);
    const double h = HalfHeight();
    // Model Y runs to the right of the screen and Z upwards, so the horizontal pan goes into Y and
    // the vertical pan into Z.
    const Cxyz<float> offset{m_centre.x, m_centre.y + m_panX,
                             static_cast<float>(m_centre.z + m_panY - h)};
    bool culled = false;
    if (!BeginToolPicture(
            *m_state,
            {m_width, m_height, m_pixelsPerMmX, m_pixelsPerMmY, m_scale, m_rotation, offset},
            culled)) {
        // The half-made state is dropped, so that no later step takes it for a finished picture.
        m_state.reset();
        error = kNoToolPictureContext;
        return false;
    }
    CRenderingState& state = *m_state;

    bool labelled = false;
    // A tool without extent, or without a cutter type where the cutter is to be drawn, gives a
    // plain background and no labels. That still counts as success.
    if (ExtentX() > 0 && ExtentY() > 0 &&
        (m_tool.Cutter.ToolToolType != kToolTypeNone || !m_drawCutter)) {
        CTessDisplayRGB display(m_rotation, offset, m_scale, &state);
        display.LoadDefaultColors();
        if (m_drawCutter)
            DrawToolOutline(display, {m_holderPicture ? 2 : 3, false}, {0, false},
                            m_tool.Cutter.ToolCornerRadius, m_tool.Cutter.GetFlatRadius(),
                            m_outlineSplit, m_segments, m_toolPosition, {0, 0, 1}, false, 50, 1);
        if (m_holderPicture && !m_profileOutput.Elements().empty())
            DrawHolderProfile(display, m_emphasis ? 3 : 2, m_profileOutput,
                              m_toolPosition + Cxyz<double>{0, 0, ProfileBase()});
        display.EndPrimitive();
        labelled = m_labels;
    }
    EndToolPicture(culled);
    if (labelled) {
        LayoutLabels(collect);
        PaintLabels();
    }
    return true;
}

CCutterDesignPicture::CCutterDesignPicture(const CToolDefinition& tool, bool labels,
                                           ProfileSink sink)
    : CDesignPictureBase(tool, false, true, labels), m_sink(std::move(sink))
{
}

bool CCutterDesignPicture::Draw(std::string& error)
{
    ClearHits();
    return Render(true, error);
}

void CCutterDesignPicture::ApplyProfile()
{
    const std::size_t count = m_profileOutput.Elements().size();
    // The sink gets whole pairs of diameter and height; an empty list, an odd count or a missing
    // sink passes nothing on.
    if (count != 0 && count % 2 == 0 && m_sink)
        m_sink(m_profileOutput);
}

bool CCutterDesignPicture::LoadDefinition(const CToolDefinition& tool)
{
    m_tool = tool;
    m_profileInput = tool.Cutter.ToolBodyDefinition;
    LoadProfile(false);
    WriteProfile();
    return true;
}

void CCutterDesignPicture::WriteProfile()
{
    // The outline below is built from this list, so it must be written first. The old segments are
    // cleared because the outline is made anew on each call.
    m_shape.WriteToRealList(m_profileOutput, false);
    m_segments.clear();
    const CCutterDefinition& c = m_tool.Cutter;
    BuildCutterOutline(m_segments, m_outlineSplit, c.GetEffectiveRadius(), c.ToolCornerRadius,
                       DegreesToRadians(c.ToolTaperAngle), c.ToolFluteLength, m_profileOutput,
                       RealList());
}

bool CCutterDesignPicture::LoadProfile(bool reset)
{
    // Without a body definition, or on a reset, the shape starts as one point with the cutter's
    // top diameter.
    if (reset || m_profileInput.Elements().empty())
        return m_shape.SetSinglePoint(m_tool.Cutter.GetTopDiameter());
    return m_shape.SetFromRealList(m_profileInput, false);
}

// The height at which the body profile starts above the tool's tip. For the drill category it is
// the length of the pointed end, radius over tangent: diameter 10 at 45 degrees gives 5. An angle
// near zero counts as no point, which avoids dividing by almost nothing. Other cutters use the
// flute length.
double CCutterDesignPicture::ProfileBase() const
{
    const CCutterDefinition& c = m_tool.Cutter;
    if (GetCutterCategory(c.ToolToolType) == kCutterCategoryDrill)
        return c.ToolTaperAngle < 0.001
                   ? 0
                   : c.GetTopDiameter() / 2 / std::tan(DegreesToRadians(c.ToolTaperAngle));
    return c.ToolFluteLength;
}

CHolderDesignPicture::CHolderDesignPicture(const CToolDefinition& tool, ProfileSink sink)
    : CDesignPictureBase(tool, true, true, true), m_sink(std::move(sink))
{
}

bool CHolderDesignPicture::Draw(std::string& error)
{
    ClearHits();
    // ClearHits leaves topRow as it was, so it is reset here; -1 stands for no row.
    topRow = {-1, {}};
    return Render(true, error);
}

void CHolderDesignPicture::ApplyProfile()
{
    const std::size_t count = m_profileOutput.Elements().size();
    // The second argument is true when the profile adds no height above its base, as with a single
    // point at height 0.
    if (count != 0 && count % 2 == 0 && m_sink)
        m_sink(m_profileOutput, PictureHeight() == ProfileBase());
}

bool CHolderDesignPicture::LoadDefinition(const CToolDefinition& tool)
{
    m_tool = tool;
    m_profileInput = tool.Holder.ToolHolderDefinition;
    LoadProfile(false);
    m_segments.clear();
    // Built once on loading from the whole tool. Edits of the holder do not change the cutter's
    // outline, so WriteProfile leaves the segments alone.
    BuildCutterOutline(m_segments, m_outlineSplit, m_tool);
    return true;
}

void CHolderDesignPicture::WriteProfile()
{
    // The flag from the last load goes back to the writer, so reading and writing treat the list's
    // start alike.
    m_shape.WriteToRealList(m_profileOutput, m_hadOrigin);
}

bool CHolderDesignPicture::LoadProfile(bool reset)
{
    if (reset || m_profileInput.Elements().empty()) {
        const std::vector<double>& body = m_tool.Cutter.ToolBodyDefinition.Elements();
        // A new holder starts with the diameter at the top of the cutter's body, or 0 when there
        // is no body.
        m_hadOrigin = m_shape.SetSinglePoint(body.size() >= 2 ? body[body.size() - 2] : 0);
    } else {
        // The second argument is true during the first load, because Setup sets m_loaded after
        // LoadDefinition has returned.
        m_hadOrigin = m_shape.SetFromRealList(m_profileInput, !m_loaded);
    }
    return m_hadOrigin;
}

double CHolderDesignPicture::ProfileBase() const
{
    return m_tool.Cutter.GetBodyLength();
}
