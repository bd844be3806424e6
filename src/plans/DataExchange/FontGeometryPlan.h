#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Core/ValueList.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

class ILogContext;

namespace FontGeometryParam {
inline constexpr std::int32_t Geometry = 6806;
inline constexpr std::int32_t Text = 6893;
inline constexpr std::int32_t FontHeight = 6894;
inline constexpr std::int32_t FontWidth = 6895;
inline constexpr std::int32_t FontEscapement = 6896;
inline constexpr std::int32_t FontOrientation = 6897;
inline constexpr std::int32_t FontWeight = 6898;
inline constexpr std::int32_t FontItalic = 6899;
inline constexpr std::int32_t FontUnderline = 6900;
inline constexpr std::int32_t FontStrikeout = 6901;
inline constexpr std::int32_t FontCharSet = 6902;
inline constexpr std::int32_t FontOutPrecision = 6903;
inline constexpr std::int32_t FontClipPrecision = 6904;
inline constexpr std::int32_t FontQuality = 6905;
inline constexpr std::int32_t FontPitchAndFamily = 6906;
inline constexpr std::int32_t FontFaceName = 6907;
inline constexpr std::int32_t FontColor = 6908;
}  // namespace FontGeometryParam

// The description of a font as the plan's parameters give it, field for
// field a Windows LOGFONT; the face name always ends in a zero, so at most
// 31 characters of it are kept.
struct SFontDescription
{
    static constexpr std::size_t kFaceNameSize = 32;

    std::int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    std::uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    std::uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::array<char, kFaceNameSize> faceName{};

    void SetFaceName(const CString& name);
    CString FaceName() const { return faceName.data(); }
};

// The description from a plan's parameters through its evaluator (cached
// values first); the byte fields take their parameters' low bytes.
SFontDescription ReadFontDescription(EvaPlan& evaluator);

// The font file of a face: the file under the "FontFolder" setting (the
// system's TrueType folder without one) whose family is the name, ignoring
// case, the bold and italic styles preferred as asked; DejaVu Sans for the
// default face and any name no file has, with one log line.
std::string FindFontFile(const SFontDescription& font, const ILogContext* log);

// Turns a text in a font into IGES curves: one composite curve (102) of
// copious data (106), B-spline (126) and line (110) members per contour, in
// the plane z = 0, in millimetres, the first character's origin at (0, 0).
// Its output is the collection Geometry of the composites. Locked like any
// entity.
class CFontGeometryPlan : public CMachiningBasePlan
{
public:
    CFontGeometryPlan();

    void Save(EntityArchive& archive) override;  // version 1, then the machining base
    void Load(EntityArchive& archive) override;  // raises 5712 for another version
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// The glyph outlines walked as the native outline buffer of the platform:
// contours of a 32-bit byte count, the type 24 and a 16.16 fixed start
// point, then records of a 16-bit kind (1 lines, 2 quadratic, 3 cubic), a
// 16-bit count and that many points. One run, one thread.
class EvaFontGeometryPlan : public EvaPlan
{
public:
    static constexpr std::uint16_t kLineRecord = 1;
    static constexpr std::uint16_t kQuadraticRecord = 2;
    static constexpr std::uint16_t kCubicRecord = 3;
    static constexpr std::uint32_t kPolygonContour = 24;

    EvaFontGeometryPlan(CEntityDatabase& database, CEntityKey planKey);

    // False, with nothing made, for a font without outlines. A font file
    // that cannot be read fails with FreeType's cause; a glyph that cannot
    // be read is left out with a log line naming its character.
    bool Evaluate(LiveWorkUnit* workUnit) override;

    SFontDescription GetLogFont();
    // The millimetres per font unit of a height (negative: pixels at the
    // screen's resolution, turned into points) over an EM.
    static double FontScale(std::int32_t height, std::int32_t em, double pixelsPerInch);

    bool ConvertOutline(std::span<const std::uint8_t> buffer, const Cxyz<double>& pen,
                        double scale);
    bool ConvertLineRecord(EntityList& contour, std::span<const std::uint8_t> record, bool last,
                           const Cxyz<double>& start, const Cxyz<double>& from,
                           const Cxyz<double>& pen, double scale);
    bool ConvertQuadraticRecord(EntityList& contour, std::span<const std::uint8_t> record,
                                bool last, const Cxyz<double>& start, const Cxyz<double>& from,
                                const Cxyz<double>& pen, double scale);
    bool ConvertCubicRecord(EntityList& contour, std::span<const std::uint8_t> record, bool last,
                            const Cxyz<double>& start, const Cxyz<double>& from,
                            const Cxyz<double>& pen, double scale);
    void MakeLine(EntityList& contour, const Cxyz<double>& a, const Cxyz<double>& b,
                  const Cxyz<double>& pen, double scale);
    bool MakeContourCurve(EntityList& contour);
};

// A glyph outline as the native buffer: points and their on-curve, conic or
// cubic tags, contours by their last point's index. An outline whose
// indices or coordinates the buffer cannot hold gives an empty buffer and
// false.
bool BuildNativeOutline(std::span<const std::int64_t> xs, std::span<const std::int64_t> ys,
                        std::span<const std::uint8_t> tags, std::span<const std::int16_t> ends,
                        std::vector<std::uint8_t>& buffer);
