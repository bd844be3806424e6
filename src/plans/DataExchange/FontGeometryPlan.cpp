/*
 * Turns text into IGES curves by following the glyph outlines of a font file. The evaluator reads
 * the plan's parameters into a font description, picks a font file by it, and loads each character
 * through FreeType in unscaled font units. BuildNativeOutline packs a glyph into a byte buffer of
 * contours and records; ConvertOutline walks that buffer, makes an entity for each piece and joins
 * the pieces into one composite curve a contour. The two share the buffer layout, so record sizes,
 * field order and the implied closing line must change on both sides together. Points and pen stay
 * in font units, and the scale to millimetres is applied only as an entity is filled.
 */
#include "plans/DataExchange/FontGeometryPlan.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "IGES/IGESCompositeCurve.h"
#include "IGES/IGESCopiousData.h"
#include "IGES/IGESRationalBSplineCurve.h"
#include "IGES/IGESSimpleCurves.h"
#include "Macro/BuiltinFailure.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/DataExchange/DataExchangeMessages.h"
#include "plans/Framework/PlanWords.h"

namespace {
using namespace FontGeometryParam;
namespace fs = std::filesystem;

const CMacroType kInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
constexpr std::uint32_t kFontPlanVersion = 1;
constexpr const char* kFontHelp = "To generate font geometry - see MSDN Help for LOGFONT.";
// The stock GUI font of the platform this stands in for: 8 points at 96 dpi.
constexpr std::int32_t kDefaultGuiFontHeight = -11;
constexpr std::int32_t kWindowTextColour = 0;  // black
constexpr const char* kDefaultFaceName = "Tahoma";
constexpr const char* kFontFolderSetting = "FontFolder";
constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype";
constexpr const char* kFallbackFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kPixelsPerMillimetre = "PixelsPerMillimetre";
// About 3.78 pixels a millimetre. Evaluate multiplies by 25.4 and rounds, which gives 96 dpi
// again.
constexpr float kDefaultPixelsPerMm = 96.0f / 25.4f;
constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;
// Font folders are walked at most this far: a folder of links or mounts
// must not stall a plan.
constexpr std::size_t kMostFontFiles = 20000;

// Byte count (4), contour type (4) and start point (8). The count covers the header itself.
constexpr std::size_t kContourHeaderBytes = 16;
// Record kind (2) and number of points (2); the points follow directly.
constexpr std::size_t kRecordHeaderBytes = 4;
// Two 16.16 coordinates of 4 bytes each, x before y.
constexpr std::size_t kPointBytes = 8;

// Keeps the low eight bits, as the byte fields of the font description hold them: 256 becomes 0
// and -1 becomes 255.
std::uint8_t LowByte(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

// A 16.16 fixed coordinate rounded to a whole number: the integer part,
// plus one from half a unit up.
double RoundedFixed(const std::uint8_t* at)
{
    std::uint16_t fraction = 0;
    std::int16_t whole = 0;
    // The fraction is stored before the whole part, the order AppendPoint writes. Copying bytes
    // avoids any demand on alignment. A whole part of -3 with fraction 0x8000 stands for -2.5 and
    // gives -2.
    std::memcpy(&fraction, at, 2);
    std::memcpy(&whole, at + 2, 2);
    return whole + (fraction >= 0x8000 ? 1 : 0);
}

// Needs eight readable bytes from at on; the callers compare record and contour sizes with the
// buffer before they ask for a point.
Cxyz<double> PointAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return {RoundedFixed(bytes.data() + at), RoundedFixed(bytes.data() + at + 4), 0};
}

// The pen is added before scaling, so it must be in font units like the point. With x 500, pen
// 1000 and scale 0.01 the result is 15.
Cxy<double> Mapped(const Cxyz<double>& p, const Cxyz<double>& pen, double scale)
{
    return {(p.x + pen.x) * scale, (p.y + pen.y) * scale};
}

// Writes the value in the machine's own byte order, which the memcpy reads of ConvertOutline rely
// on. Callers name T outright, because its size fixes the layout.
template <class T> void Append(std::vector<std::uint8_t>& buffer, T value)
{
    const auto at = buffer.size();
    buffer.resize(at + sizeof value);
    std::memcpy(buffer.data() + at, &value, sizeof value);
}

// Stores whole numbers as 16.16 with a zero fraction. The narrowing to 16 bits loses nothing as
// long as BuildNativeOutline has checked the range first.
void AppendPoint(std::vector<std::uint8_t>& buffer, std::int64_t x, std::int64_t y)
{
    for (const std::int64_t v : {x, y}) {
        Append<std::uint16_t>(buffer, 0);
        Append<std::int16_t>(buffer, static_cast<std::int16_t>(v));
    }
}

struct SOutlinePoint
{
    std::int64_t x, y;
    std::uint8_t tag;  // FT_CURVE_TAG_ON, _CONIC or _CUBIC
};

// A record leaves out the point it begins at: that is the last point of the record before it, or
// the start point of the contour for the first one.
struct SRecord
{
    std::uint16_t kind;
    std::vector<SOutlinePoint> points;
};

// The records of one contour from its start point round to it again, as
// the platform's outline gives them: runs of on-curve points as lines, a
// conic run up to its on-curve end as one quadratic record, each cubic
// segment as a cubic record. The closing line back to the start is left to
// the reader.
bool ContourRecords(const std::vector<SOutlinePoint>& contour, SOutlinePoint& start,
                    std::vector<SRecord>& records)
{
    // The contour must not be empty, since front and back are read below; BuildNativeOutline
    // passes on two points or more.
    const std::size_t n = contour.size();
    std::size_t first = n;
    for (std::size_t i = 0; i < n && first == n; ++i)
        if (contour[i].tag == FT_CURVE_TAG_ON)
            first = i;
    std::vector<SOutlinePoint> walk;
    if (first == n) {
        // Conic points only: the start is implied between the last and the first.
        if (contour.front().tag != FT_CURVE_TAG_CONIC || contour.back().tag != FT_CURVE_TAG_CONIC)
            return false;
        // Whole-number halving drops the odd half unit: x values 3 and 0 give 1. The middle of two
        // values in the 16-bit range stays in that range, so it needs no check of its own.
        start = {(contour.front().x + contour.back().x) / 2,
                 (contour.front().y + contour.back().y) / 2, FT_CURVE_TAG_ON};
        // The implied start is not one of the points, so every point of the contour is still to be
        // walked.
        walk = contour;
    } else {
        start = contour[first];
        // Goes round the contour from the point after the start. With n = 4 and first = 2 the walk
        // is 3, 0, 1, and the start point 2 is added below.
        for (std::size_t i = 1; i < n; ++i)
            walk.push_back(contour[(first + i) % n]);
    }
    // Ending on the start gives a curve that closes the contour its end point. It also means the
    // last point walked is on the curve, so a run of control points stops there at the latest.
    walk.push_back(start);
    std::size_t i = 0;
    while (i < walk.size()) {
        if (walk[i].tag == FT_CURVE_TAG_ON) {
            // Neighbouring on-curve points share one line record; a curve record in between makes
            // the next on-curve point open a new one.
            if (records.empty() || records.back().kind != EvaFontGeometryPlan::kLineRecord)
                records.push_back({EvaFontGeometryPlan::kLineRecord, {}});
            records.back().points.push_back(walk[i++]);
            continue;
        }
        const std::uint8_t tag = walk[i].tag;
        SRecord curve{tag == FT_CURVE_TAG_CONIC ? EvaFontGeometryPlan::kQuadraticRecord
                                                : EvaFontGeometryPlan::kCubicRecord,
                      {}};
        while (i < walk.size() && walk[i].tag == tag)
            curve.points.push_back(walk[i++]);
        if (i == walk.size())
            return false;
        // The point that ends the run belongs to this record, and the next record begins from it
        // without repeating it.
        curve.points.push_back(walk[i++]);
        // Two control points a cubic segment.
        if (tag == FT_CURVE_TAG_CUBIC && curve.points.size() != 3)
            return false;
        records.push_back(std::move(curve));
    }
    SRecord& last = records.back();
    // A line run at the end finishes on the start point, which the reader adds by itself. A
    // triangle A, B, C is walked as B, C, A and stored as B, C. If the start was the run's only
    // point, the whole record goes and the curve before it becomes the last.
    if (last.kind == EvaFontGeometryPlan::kLineRecord) {
        last.points.pop_back();
        if (last.points.empty())
            records.pop_back();
    }
    return true;
}

std::string FreeTypeErrorText(FT_Error error)
{
    // FT_Error_String gives null when the library is built without its error texts; the number is
    // shown then.
    const char* text = FT_Error_String(error);
    return text ? text : "FreeType error " + std::to_string(error);
}

// The FreeType library and face of one run.
class CFontFace
{
public:
    // Does not throw: a failure is kept as text, so FindFontFile can pass over a file that is no
    // font while Evaluate reports the same failure to the user.
    CFontFace(const std::string& file, std::int32_t faceIndex = 0)
    {
        FT_Error error = FT_Init_FreeType(&m_library);
        if (error == 0)
            error = FT_New_Face(m_library, file.c_str(), faceIndex, &m_face);
        if (error != 0)
            m_error = FreeTypeErrorText(error);
    }
    ~CFontFace()
    {
        // The face goes before the library, because closing the library also frees the faces
        // opened from it and the handle would then be stale.
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    // A copy would release the same two handles a second time.
    CFontFace(const CFontFace&) = delete;
    CFontFace& operator=(const CFontFace&) = delete;

    // Null after any failure. The handle belongs to this object and must not be used after it is
    // gone.
    FT_Face Face() const { return m_error.empty() ? m_face : nullptr; }
    const std::string& Error() const { return m_error; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    std::string m_error;
};

bool SameText(const std::string& a, const std::string& b)
{
    // The lengths are compared first because std::equal reads as many characters of b as a has.
    // The casts are needed since tolower is undefined for negative char values, which the bytes of
    // UTF-8 names can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The code points of UTF-8 text; a byte that starts no sequence stands for
// itself.
std::vector<std::uint32_t> CodePoints(const CString& text)
{
    std::vector<std::uint32_t> codes;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The leading bits of the first byte give the length of the sequence; 0 marks a
        // continuation byte or a value from 0xF8 up, neither of which can start one.
        std::size_t length = c < 0x80         ? 1
                             : (c >> 5) == 6  ? 2
                             : (c >> 4) == 14 ? 3
                             : (c >> 3) == 30 ? 4
                                              : 0;
        // Keeps the payload bits of the first byte; each further byte adds six. The bytes C3 A9
        // give 3, then 3 * 64 + 41 = 233, the code point of é.
        std::uint32_t code = length == 1   ? c
                             : length == 2 ? c & 0x1F
                             : length == 3 ? c & 0x0F
                                           : c & 0x07;
        // A sequence cut off by the end of the text is treated as broken, so the loop does not
        // read past it.
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next >> 6) == 2;
            code = (code << 6) | (next & 0x3F);
        }
        if (!whole) {
            codes.push_back(c);
            // Only the first byte of a broken sequence is used up; the bytes after it are looked
            // at afresh and may start valid sequences.
            ++i;
        } else {
            codes.push_back(code);
            i += length;
        }
    }
    return codes;
}
}  // namespace

void SFontDescription::SetFaceName(const CString& name)
{
    // Clearing first removes the tail of a longer earlier name. At most kFaceNameSize - 1 bytes
    // are copied, so a zero always ends the name; the cut counts bytes, not characters.
    faceName.fill(0);
    std::memcpy(faceName.data(), name.data(), std::min(name.size(), kFaceNameSize - 1));
}

// Returns a path in every case, without checking that the fallback file exists; Evaluate finds
// that out when it opens the face.
std::string FindFontFile(const SFontDescription& font, const ILogContext* log)
{
    const CString wanted = font.FaceName();
    // The default face name and an empty one go straight to the fallback file, with its log line,
    // and the folder is not walked.
    if (!SameText(wanted, kDefaultFaceName) && !wanted.empty()) {
        const CString folder = CRegistrySettings::Instance().ReadString(
            RegistryKeys().graphicsOptions, kFontFolderSetting, kSystemFontFolder);
        std::vector<fs::path> files;
        // With an error code the walk ends quietly at a missing or unreadable folder, keeping the
        // files found so far, where the other overloads would throw.
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder.c_str(), error), end;
             !error && it != end && files.size() < kMostFontFiles; it.increment(error))
            if (it->is_regular_file(error))
                files.push_back(it->path());
        // The order of a directory walk is unspecified. Sorting by path makes the choice between
        // equally good files the same on each run, as the first of them wins below.
        std::sort(files.begin(), files.end());
        // The weight nearest the asked one (0 is the normal 400), upright
        // or slanted as asked.
        const int weight = font.weight > 0 ? font.weight : kNormalWeight;
        const bool italic = font.italic != 0;
        std::string best;
        long bestScore = std::numeric_limits<long>::min();
        for (const fs::path& file : files) {
            const CFontFace face(file.string());
            if (!face.Face() || !face.Face()->family_name ||
                !SameText(face.Face()->family_name, wanted))
                continue;
            const FT_Long style = face.Face()->style_flags;
            // The weight class of the OS/2 table is finer than the bold flag; fonts without that
            // table give null and fall back on the flag.
            const auto* os2 =
                static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.Face(), FT_SFNT_OS2));
            const int faceWeight =
                os2 ? os2->usWeightClass
                    : ((style & FT_STYLE_FLAG_BOLD) != 0 ? kBoldWeight : kNormalWeight);
            // Zero is a perfect match. For an upright 400, a bold 700 scores -3000 and a slanted
            // 400 scores -100000, so the right slant at a poor weight beats the right weight at
            // the wrong slant.
            const long score = -10L * std::abs(faceWeight - weight) -
                               (((style & FT_STYLE_FLAG_ITALIC) != 0) == italic ? 0 : 100000L);
            if (score > bestScore) {
                bestScore = score;
                best = file.string();
            }
        }
        if (!best.empty())
            return best;
    }
    CLogFilePtr(kLogWarning, log)
        .AppendText("font face not found, DejaVu Sans used instead: ")
        .AppendText(wanted.c_str());
    return kFallbackFontFile;
}

// Declares the parameters that ReadFontDescription reads back by the same ids; a parameter added
// here has to be read there to take effect.
CFontGeometryPlan::CFontGeometryPlan() : CMachiningBasePlan(kTypeFontGeometryPlan)
{
    const CString& yes = PlanWords().alwaysTrue;
    DeclareStringParameter(Text, "VLD", "The text to use for the plan.");
    const auto integer = [&](std::int32_t id, std::int32_t value) {
        DeclareParameter(id, kInt, 0, FormatInt(value), yes, yes, kFontHelp, 0);
    };
    integer(FontHeight, kDefaultGuiFontHeight);
    integer(FontWidth, 0);
    integer(FontEscapement, 0);
    integer(FontOrientation, 0);
    integer(FontWeight, 0);
    integer(FontItalic, 0);
    integer(FontUnderline, 0);
    integer(FontStrikeout, 0);
    integer(FontCharSet, 1);
    integer(FontOutPrecision, 0);
    integer(FontClipPrecision, 0);
    integer(FontQuality, 0);
    integer(FontPitchAndFamily, 0);
    DeclareParameter(FontFaceName, kString, 0, "\"" + CString(kDefaultFaceName) + "\"", yes, yes,
                     kFontHelp, 0);
    integer(FontColor, kWindowTextColour);
}

// The plan's own version goes before the data of the base class, and Load reads in that order.
void CFontGeometryPlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kFontPlanVersion);
    CMachiningBasePlan::Save(archive);
}

void CFontGeometryPlan::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadValue(version);
    // Any version but the current one is refused, before the base class reads anything. Raising
    // the number therefore needs a branch here for archives already saved.
    if (version != kFontPlanVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    CMachiningBasePlan::Load(archive);
}

// Declares the collection that MakeContourCurve adds each finished contour to.
bool CFontGeometryPlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(Geometry, kTypeEntityCollection, false, PlanWords().undocumentedParameter);
}

// Each entry of ends is the index of the last point of a contour, counted over the whole glyph: 3
// and 7 mean points 0 to 3 and 4 to 7. On failure the buffer is left empty, so no half glyph
// reaches ConvertOutline; an empty glyph such as a space succeeds with an empty buffer.
bool BuildNativeOutline(std::span<const std::int64_t> xs, std::span<const std::int64_t> ys,
                        std::span<const std::uint8_t> tags, std::span<const std::int16_t> ends,
                        std::vector<std::uint8_t>& buffer)
{
    buffer.clear();
    // The shortest array sets the count, so arrays of unequal length are not read past their end.
    const std::size_t count = std::min({xs.size(), ys.size(), tags.size()});
    constexpr std::int64_t kLimit = std::numeric_limits<std::int16_t>::max();
    for (std::size_t i = 0; i < count; ++i)
        if (xs[i] < -kLimit || xs[i] > kLimit || ys[i] < -kLimit || ys[i] > kLimit)
            return false;
    std::size_t begin = 0;
    for (const std::int16_t endIndex : ends) {
        // The ends must rise and stay within the points. A repeated index is refused too, because
        // begin already stands one past it.
        if (endIndex < 0 || static_cast<std::size_t>(endIndex) < begin ||
            static_cast<std::size_t>(endIndex) >= count) {
            buffer.clear();
            return false;
        }
        const auto end = static_cast<std::size_t>(endIndex);
        std::vector<SOutlinePoint> contour;
        for (std::size_t i = begin; i <= end; ++i)
            contour.push_back({xs[i], ys[i], static_cast<std::uint8_t>(FT_CURVE_TAG(tags[i]))});
        // Moved on before a lone point is skipped, or the next contour would take that point in.
        begin = end + 1;
        // A lone point closes nothing.
        if (contour.size() < 2)
            continue;
        SOutlinePoint start{};
        std::vector<SRecord> records;
        if (!ContourRecords(contour, start, records)) {
            buffer.clear();
            return false;
        }
        // An offset rather than a pointer, since the buffer may move as it grows.
        const std::size_t header = buffer.size();
        // Holds the place of the byte count, which is known only after the records are written.
        Append<std::uint32_t>(buffer, 0);
        Append<std::uint32_t>(buffer, EvaFontGeometryPlan::kPolygonContour);
        AppendPoint(buffer, start.x, start.y);
        for (const SRecord& record : records) {
            Append<std::uint16_t>(buffer, record.kind);
            Append<std::uint16_t>(buffer, static_cast<std::uint16_t>(record.points.size()));
            for (const SOutlinePoint& p : record.points)
                AppendPoint(buffer, p.x, p.y);
        }
        // For a triangle this is 16 bytes of header, 4 of record header and 2 points of 8 bytes:
        // 36.
        const auto bytes = static_cast<std::uint32_t>(buffer.size() - header);
        std::memcpy(buffer.data() + header, &bytes, sizeof bytes);
    }
    return true;
}

EvaFontGeometryPlan::EvaFontGeometryPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

// FindFontFile takes the face name, weight and slant from the result, and Evaluate the height.
SFontDescription ReadFontDescription(EvaPlan& evaluator)
{
    SFontDescription font;
    font.height = evaluator.GetIntParameter(FontHeight);
    font.width = evaluator.GetIntParameter(FontWidth);
    font.escapement = evaluator.GetIntParameter(FontEscapement);
    font.orientation = evaluator.GetIntParameter(FontOrientation);
    font.weight = evaluator.GetIntParameter(FontWeight);
    font.italic = LowByte(evaluator.GetIntParameter(FontItalic));
    font.underline = LowByte(evaluator.GetIntParameter(FontUnderline));
    font.strikeOut = LowByte(evaluator.GetIntParameter(FontStrikeout));
    font.charSet = LowByte(evaluator.GetIntParameter(FontCharSet));
    font.outPrecision = LowByte(evaluator.GetIntParameter(FontOutPrecision));
    font.clipPrecision = LowByte(evaluator.GetIntParameter(FontClipPrecision));
    font.quality = LowByte(evaluator.GetIntParameter(FontQuality));
    font.pitchAndFamily = LowByte(evaluator.GetIntParameter(FontPitchAndFamily));
    font.SetFaceName(evaluator.GetStringParameter(FontFaceName));
    return font;
}

SFontDescription EvaFontGeometryPlan::GetLogFont()
{
    return ReadFontDescription(*this);
}

// Gives millimetres per font unit; em must not be zero. A negative height is in pixels and becomes
// whole points, a positive one is taken as points already. Height -11 at 96 dpi is 8.25, rounded
// to 8 points or about 2.822 mm, which at 2048 units an em is about 0.00138.
double EvaFontGeometryPlan::FontScale(std::int32_t height, std::int32_t em, double pixelsPerInch)
{
    std::int64_t h = height;
    // The platform's multiply-divide rounds halves away from zero.
    if (h < 0)
        h = -static_cast<std::int64_t>(std::llround(static_cast<double>(h) * 72.0 / pixelsPerInch));
    // The factor 0.013888889 is 1/72, the inches in a point. Passing through float limits the
    // result to about seven digits, so doing it in double would shift the coordinates slightly.
    const auto millimetres = static_cast<float>(static_cast<double>(h) * 25.4 * 0.013888889);
    return static_cast<double>(millimetres) / em;
}

bool EvaFontGeometryPlan::Evaluate(LiveWorkUnit* workUnit)
{
    const SFontDescription font = GetLogFont();
    const CString text = GetStringParameter(Text);
    const std::string file = FindFontFile(font, &Database());
    const CFontFace face(file);
    if (!face.Face())
        ThrowBuiltinFailure(kMsgFontFileFailed, file.c_str(), face.Error().c_str());
    // Borrowed from face, which has to stay in scope for the whole loop.
    FT_Face ft = face.Face();
    // A face of bitmaps only has no outlines to follow.
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0)
        return false;
    const std::int32_t em = ft->units_per_EM;
    const float perMm = CRegistrySettings::Instance().ReadFloat(
        RegistryKeys().graphicsOptions, kPixelsPerMillimetre, kDefaultPixelsPerMm);
    // Zero, negative, huge and not-a-number settings all fail the test and give 96 dpi, which
    // keeps the division in FontScale sound.
    const double dpi = perMm > 0 && perMm < 1e6f ? std::lround(perMm * 25.4) : 96.0;
    const double scale = FontScale(font.height, em, dpi);
    const std::vector<std::uint32_t> codes = CodePoints(text);
    Cxyz<double> pen{0, 0, 0};
    std::vector<std::uint8_t> buffer;
    for (std::size_t index = 0; index < codes.size(); ++index) {
        const std::uint32_t c = codes[index];
        // A carriage return only goes back to the left edge and a line feed only goes down one em.
        // The pair starts a new line, while a line feed alone carries on below at the same x.
        if (c == 13) {
            pen.x = 0;
        } else if (c == 10) {
            pen.y -= em;
        } else {
            // Without scaling, FreeType gives outline and advance in font units, so no character
            // size has to be set. A character the font lacks is no error: it loads the font's
            // missing-glyph shape.
            const FT_Error error = FT_Load_Char(ft, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP);
            if (error != 0 || ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
                CLogFilePtr(kLogWarning, &Database())
                    .AppendText("The outline of character ")
                    .AppendText(std::to_string(c).c_str())
                    .AppendText(" cannot be read and is left out: ")
                    .AppendText(error != 0 ? FreeTypeErrorText(error).c_str() : "no outline");
            } else {
                // The outline lies in the face's single glyph slot and is overwritten by the next
                // load, so it is converted within this pass.
                const FT_Outline& outline = ft->glyph->outline;
                // A negative count would turn into a huge size in the conversion, so it is raised
                // to zero first.
                const auto points = static_cast<std::size_t>(std::max<short>(outline.n_points, 0));
                const auto contours =
                    static_cast<std::size_t>(std::max<short>(outline.n_contours, 0));
                std::vector<std::int64_t> xs(points), ys(points);
                for (std::size_t i = 0; i < points; ++i) {
                    xs[i] = outline.points[i].x;
                    ys[i] = outline.points[i].y;
                }
                const std::span<const std::uint8_t> tags(
                    reinterpret_cast<const std::uint8_t*>(outline.tags), points);
                const std::span<const std::int16_t> ends(outline.contours, contours);
                if (BuildNativeOutline(xs, ys, tags, ends, buffer))
                    ConvertOutline(buffer, pen, scale);
                else
                    CLogFilePtr(kLogWarning, &Database())
                        .AppendText("The outline of character ")
                        .AppendText(std::to_string(c).c_str())
                        .AppendText(" is damaged and is left out.");
                // Moves on after a damaged outline as well, which keeps the following characters
                // in place; a character that did not load leaves the pen where it was. Only the
                // advance counts, no kerning is applied.
                pen.x += static_cast<double>(ft->glyph->advance.x);
            }
        }
        if (workUnit)
            workUnit->SetProgress(index + 1, codes.size());
    }
    return true;
}

// Expects the layout written by BuildNativeOutline but checks each size against what is left
// before reading. Contours converted before a bad one stay in the output.
bool EvaFontGeometryPlan::ConvertOutline(std::span<const std::uint8_t> buffer,
                                         const Cxyz<double>& pen, double scale)
{
    std::size_t at = 0;
    bool result = true;
    while (result && at + kContourHeaderBytes <= buffer.size()) {
        std::uint32_t bytes = 0, type = 0;
        std::memcpy(&bytes, buffer.data() + at, 4);
        std::memcpy(&type, buffer.data() + at + 4, 4);
        // A count that leaves the buffer or does not move on ends the walk.
        if (bytes < kContourHeaderBytes || bytes > buffer.size() - at)
            return false;
        const std::span<const std::uint8_t> contour = buffer.subspan(at, bytes);
        const Cxyz<double> start = PointAt(contour, 8);
        EntityList list(false);
        if (type == kPolygonContour) {
            std::size_t r = kContourHeaderBytes;
            // Where the next record begins, in font units, as the records do not store that point
            // themselves.
            Cxyz<double> from = start;
            while (result && r + kRecordHeaderBytes <= contour.size()) {
                std::uint16_t kind = 0, count = 0;
                std::memcpy(&kind, contour.data() + r, 2);
                std::memcpy(&count, contour.data() + r + 2, 2);
                const std::size_t size = kRecordHeaderBytes + count * kPointBytes;
                // A count of zero is refused because the index of the last point, count - 1, is
                // used below.
                if (count == 0 || r + size > contour.size())
                    return false;
                const std::span<const std::uint8_t> record = contour.subspan(r, size);
                // The record that reaches the end of the contour has to bring the closing line
                // back to the start.
                const bool last = r + size >= contour.size();
                switch (kind) {
                case kLineRecord:
                    result = ConvertLineRecord(list, record, last, start, from, pen, scale);
                    break;
                case kQuadraticRecord:
                    result = ConvertQuadraticRecord(list, record, last, start, from, pen, scale);
                    break;
                case kCubicRecord:
                    result = ConvertCubicRecord(list, record, last, start, from, pen, scale);
                    break;
                default:
                    break;
                }
                // Also done for a record of unknown kind, so the next one begins where that one
                // ended.
                from = PointAt(record, kRecordHeaderBytes + (count - 1) * kPointBytes);
                r += size;
            }
            if (result && !list.IsEmpty())
                result = MakeContourCurve(list);
        } else {
            result = MakeContourCurve(list);
        }
        at += bytes;
    }
    return result;
}

// The whole run becomes one copious data entity. Points, pen and scale are handed over unmapped,
// so nothing may be scaled beforehand.
bool EvaFontGeometryPlan::ConvertLineRecord(EntityList& contour,
                                            std::span<const std::uint8_t> record, bool last,
                                            const Cxyz<double>& start, const Cxyz<double>& from,
                                            const Cxyz<double>& pen, double scale)
{
    CEntityKey key = kNoEntity;
    {
        // The holder fills in key, and the block lets go of the entity before it is committed
        // under that key.
        CEntityHolderW<IGESCopiousData> data(&Database(), kTypeIGESCopiousData, key);
        data->SetFromPolyCurve({from.x, from.y}, record, last, {start.x, start.y}, {pen.x, pen.y},
                               scale);
    }
    Database().GetEntityStore().CommitEntity(key);
    contour.Add(key);
    return true;
}

// The points are control points followed by one end point. Between two neighbouring control points
// the curve passes through their middle, so n points give n - 1 Bezier curves when n is at least
// 2.
bool EvaFontGeometryPlan::ConvertQuadraticRecord(EntityList& contour,
                                                 std::span<const std::uint8_t> record, bool last,
                                                 const Cxyz<double>& start,
                                                 const Cxyz<double>& from, const Cxyz<double>& pen,
                                                 double scale)
{
    const std::size_t n = (record.size() - kRecordHeaderBytes) / kPointBytes;
    const auto point = [&](std::size_t i) {
        return PointAt(record, kRecordHeaderBytes + i * kPointBytes);
    };
    Cxyz<double> p = from;
    for (std::size_t i = 0; i < n;) {
        const Cxyz<double> b = point(i);
        Cxyz<double> e;
        // True at the last control point, whose curve ends on the stored end point. With n = 3, i
        // = 0 ends at the middle of points 0 and 1, and i = 1 ends at point 2 and sets i to 3,
        // which stops the loop.
        if (i + 1 >= n - 1) {
            e = point(n - 1);
            i += 2;
        } else {
            const Cxyz<double> next = point(i + 1);
            e = b == next ? b : Cxyz<double>{(b.x + next.x) / 2, (b.y + next.y) / 2, 0};
            i += 1;
        }
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<IGESRationalBSplineCurve> curve(&Database(),
                                                           kTypeIGESRationalBSplineCurve, key);
            curve->SetQuadraticBezier(Mapped(p, pen, scale), Mapped(b, pen, scale),
                                      Mapped(e, pen, scale));
        }
        Database().GetEntityStore().CommitEntity(key);
        contour.Add(key);
        // Each curve begins exactly where the one before ended, which keeps the composite curve
        // joined.
        p = e;
    }
    // ContourRecords drops the line back to the start, so a curve record that comes last draws it
    // here.
    if (last)
        MakeLine(contour, point(n - 1), start, pen, scale);
    return true;
}

bool EvaFontGeometryPlan::ConvertCubicRecord(EntityList& contour,
                                             std::span<const std::uint8_t> record, bool last,
                                             const Cxyz<double>& start, const Cxyz<double>& from,
                                             const Cxyz<double>& pen, double scale)
{
    const std::size_t n = (record.size() - kRecordHeaderBytes) / kPointBytes;
    const auto point = [&](std::size_t i) {
        return PointAt(record, kRecordHeaderBytes + i * kPointBytes);
    };
    Cxyz<double> p = from;
    // Each group of three is two control points and an end. BuildNativeOutline writes one group a
    // record, but longer records are read as well.
    for (std::size_t i = 0; i + 3 <= n; i += 3) {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<IGESRationalBSplineCurve> curve(&Database(),
                                                           kTypeIGESRationalBSplineCurve, key);
            curve->SetCubicBezier(Mapped(p, pen, scale), Mapped(point(i), pen, scale),
                                  Mapped(point(i + 1), pen, scale),
                                  Mapped(point(i + 2), pen, scale));
        }
        Database().GetEntityStore().CommitEntity(key);
        contour.Add(key);
        p = point(i + 2);
    }
    if (last)
        MakeLine(contour, point(n - 1), start, pen, scale);
    return true;
}

// Takes both ends in font units and maps them itself; a point already mapped would be scaled
// twice.
void EvaFontGeometryPlan::MakeLine(EntityList& contour, const Cxyz<double>& a,
                                   const Cxyz<double>& b, const Cxyz<double>& pen, double scale)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<IGESLine> line(&Database(), kTypeIGESLine, key);
        const Cxy<double> start = Mapped(a, pen, scale), end = Mapped(b, pen, scale);
        line->X1 = start.x;
        line->Y1 = start.y;
        line->X2 = end.x;
        line->Y2 = end.y;
        line->formNumber = 0;
    }
    Database().GetEntityStore().CommitEntity(key);
    contour.Add(key);
}

// Joins the pieces in the order they were added, which is the order round the contour. A letter
// with a hole, such as O, gives two separate composite curves in the output collection.
bool EvaFontGeometryPlan::MakeContourCurve(EntityList& contour)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<IGESCompositeCurve> composite(&Database(), kTypeIGESCompositeCurve, key);
        composite->SetCurvesFromList(contour);
    }
    Database().GetEntityStore().CommitEntity(key);
    GetPlan().AddToOutputCollection(Geometry, key);
    return true;
}
