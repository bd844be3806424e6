/*
 * Compiles one GL display list per character from the outlines of a font file and records each
 * character's metrics. FreeType reports a glyph's outline to four walk callbacks, which flatten it
 * into contours measured in ems; FillContours hands these to the GLU tessellator, whose own
 * callbacks emit filled triangles into the list being compiled. Each list ends with a move by the
 * character's advance, so lists called in turn set a line of text. A GL context must be current
 * while the lists are built.
 */
#include "Display/GlyphOutlines.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <deque>
#include <vector>

#include "Core/LogFile.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Display/GLLibrary.h"

namespace {
constexpr const char* kDefaultLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLabelFontFile = "LabelFontFile";
// Straight pieces of each quadratic or cubic outline segment: at the label
// sizes drawn (a few millimetres) finer steps are below a pixel.
constexpr int kCurveSteps = 8;

using SPoint = std::array<double, 3>;
using SContour = std::vector<SPoint>;

// Collects one glyph's contours. Each point is divided by em, so em must be set before the walk:
// with 2048 units per em, 1024 becomes 0.5.
struct SOutlineWalk
{
    std::vector<SContour> contours;
    double em = 1;
    SPoint pen{0, 0, 0};

    SPoint At(const FT_Vector* v) const
    {
        return {static_cast<double>(v->x) / em, static_cast<double>(v->y) / em, 0};
    }
    void Add(const SPoint& p)
    {
        if (contours.empty())
            contours.emplace_back();
        contours.back().push_back(p);
        pen = p;
    }
};

int MoveTo(const FT_Vector* to, void* user)
{
    auto& walk = *static_cast<SOutlineWalk*>(user);
    walk.contours.emplace_back();
    walk.Add(walk.At(to));
    // Zero tells FreeType to go on; another value would end the walk.
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    auto& walk = *static_cast<SOutlineWalk*>(user);
    walk.Add(walk.At(to));
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto& walk = *static_cast<SOutlineWalk*>(user);
    // The start is copied first, because Add moves the pen with every point.
    const SPoint p0 = walk.pen, p1 = walk.At(control), p2 = walk.At(to);
    // Step 0 is left out, as the pen's point is already in the contour. At step 8 t is exactly 1
    // and yields the end point itself, so the closing test in FillContours can compare for
    // equality. From (0, 0) by control (0.5, 1) to (1, 0), step 4 gives (0.5, 0.5).
    for (int i = 1; i <= kCurveSteps; ++i) {
        const double t = static_cast<double>(i) / kCurveSteps, s = 1 - t;
        walk.Add({s * s * p0[0] + 2 * s * t * p1[0] + t * t * p2[0],
                  s * s * p0[1] + 2 * s * t * p1[1] + t * t * p2[1], 0});
    }
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto& walk = *static_cast<SOutlineWalk*>(user);
    const SPoint p0 = walk.pen, p1 = walk.At(c1), p2 = walk.At(c2), p3 = walk.At(to);
    for (int i = 1; i <= kCurveSteps; ++i) {
        const double t = static_cast<double>(i) / kCurveSteps, s = 1 - t;
        // The cubic Bernstein weights, which add up to 1: at t = 0.5 they are 0.125, 0.375, 0.375
        // and 0.125.
        const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        walk.Add({a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0],
                  a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1], 0});
    }
    return 0;
}

// What the tessellator's callbacks share: the points it combined, which
// must live until the polygon ends, and whether it failed.
struct STessRun
{
    // A deque, because the tessellator keeps pointers to these points: push_back leaves them
    // valid, where a growing vector would move them.
    std::deque<SPoint> combined;
    // True between the begin and end callbacks.
    bool open = false;
};

void TessBegin(GLenum type, void* user)
{
    static_cast<STessRun*>(user)->open = true;
    glBegin(type);
}

// The data is the pointer passed in with the vertex or the one TessCombine returned; both lead to
// three doubles.
void TessVertex(void* data, void*)
{
    const auto* p = static_cast<const double*>(data);
    glVertex3d(p[0], p[1], p[2]);
}

void TessEnd(void* user)
{
    static_cast<STessRun*>(user)->open = false;
    glEnd();
}

// A refused polygon keeps the triangles made before the refusal.
void TessError(GLenum, void*) {}

// Called where edges cross or points merge. Only the position is drawn, so the source vertices and
// their weights go unused.
void TessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user)
{
    auto& run = *static_cast<STessRun*>(user);
    run.combined.push_back({coords[0], coords[1], coords[2]});
    *out = run.combined.back().data();
}

// The tessellator holds pointers into the contours until endPolygon, so they must not be resized
// once their points are passed in.
void FillContours(const SGLUTessEntries& glu, GLUtesselator* tess, std::vector<SContour>& contours)
{
    STessRun run;
    glu.beginPolygon(tess, &run);
    for (SContour& contour : contours) {
        // Each closed contour repeats its first point, which the
        // tessellator would take as a second vertex at the same place.
        if (contour.size() > 1 && contour.front() == contour.back())
            contour.pop_back();
        if (contour.empty())
            continue;
        glu.beginContour(tess);
        for (SPoint& p : contour)
            glu.vertex(tess, p.data(), p.data());
        glu.endContour(tess);
    }
    glu.endPolygon(tess);
    // A polygon abandoned midway gets no end callback; without this glEnd the following GL calls
    // would fall inside its primitive.
    if (run.open)
        glEnd();
}

void LogUnreadableFont(const ILogContext* log, const std::string& file)
{
    CLogFilePtr line(kLogWarning, log);
    line.AppendText("label font file cannot be read, labels are drawn without text: ")
        .AppendText(file.c_str());
}
}  // namespace

std::string LabelFontFile()
{
    return CRegistrySettings::Instance().ReadString(RegistryKeys().graphicsOptions, kLabelFontFile,
                                                    kDefaultLabelFont);
}

// Maps each code to list listBase + code: with a base of 1000, code 10 gets list 1010. The caller
// needs kGlyphCount consecutive list ids.
void BuildGlyphLists(const std::string& fontFile, std::uint32_t listBase,
                     std::array<SGlyphMetrics, kGlyphCount>& metrics, const ILogContext* log)
{
    std::array<std::uint32_t, kGlyphCount> codes{};
    std::array<std::uint32_t, kGlyphCount> lists{};
    for (std::uint32_t code = 0; code < kGlyphCount; ++code) {
        codes[code] = code;
        lists[code] = listBase + code;
    }
    BuildCharacterLists(fontFile, codes, lists, metrics, log);
}

void BuildCharacterLists(const std::string& fontFile, std::span<const std::uint32_t> codes,
                         std::span<const std::uint32_t> listIds, std::span<SGlyphMetrics> metrics,
                         const ILogContext* log)
{
    // Resets the whole span, including entries past the count built below.
    std::fill(metrics.begin(), metrics.end(), SGlyphMetrics{});
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const SGLUTessEntries* glu = GLUTessEntries();
    GLUtesselator* tess = glu ? glu->newTess() : nullptr;
    // The order matters: the face needs the library, and units_per_EM needs the face. A font that
    // is not scalable can have 0 units per em, which could not serve as divisor.
    const bool readable = FT_Init_FreeType(&library) == 0 &&
                          FT_New_Face(library, fontFile.c_str(), 0, &face) == 0 &&
                          face->units_per_EM > 0 && tess;
    if (!readable)
        LogUnreadableFont(log, fontFile);
    if (tess) {
        using Callback = SGLUTessEntries::Callback;
        // The _DATA callbacks receive the pointer given to beginPolygon, which is how they reach
        // their STessRun.
        glu->tessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&TessBegin));
        glu->tessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&TessVertex));
        glu->tessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&TessEnd));
        glu->tessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&TessError));
        glu->tessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&TessCombine));
        // Nonzero winding merges overlapping contours of one direction and keeps counters, which
        // run the other way, open.
        glu->tessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        glu->tessNormal(tess, 0, 0, 1);
    }
    const FT_Outline_Funcs walker{&MoveTo, &LineTo, &ConicTo, &CubicTo, 0, 0};
    const std::size_t count = std::min({codes.size(), listIds.size(), metrics.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t code = codes[i];
        // Every id gets a list, even with an unreadable font or a missing character, and it
        // replaces an earlier list of that id.
        glNewList(listIds[i], GL_COMPILE);
        SGlyphMetrics& m = metrics[i];
        if (readable) {
            // Index 0 means the font lacks the character; skipping it avoids drawing the font's
            // placeholder glyph.
            const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
            const bool loaded =
                index != 0 &&
                FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
                face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
            if (loaded) {
                // The glyph was loaded unscaled, so its metrics and outline are in font units and
                // need this division.
                const double em = face->units_per_EM;
                const FT_Glyph_Metrics& g = face->glyph->metrics;
                m.blackBoxX = static_cast<float>(g.width / em);
                m.blackBoxY = static_cast<float>(g.height / em);
                m.originX = static_cast<float>(g.horiBearingX / em);
                m.originY = static_cast<float>(g.horiBearingY / em);
                m.cellIncX = static_cast<float>(g.horiAdvance / em);
                SOutlineWalk walk;
                walk.em = em;
                if (FT_Outline_Decompose(&face->glyph->outline, &walker, &walk) == 0)
                    FillContours(*glu, tess, walk.contours);
            }
        }
        // Recorded after the triangles, and also for a character without any, whose metrics may
        // still hold the defaults.
        glTranslated(m.cellIncX, m.cellIncY, 0);
        glEndList();
    }
    if (tess)
        glu->deleteTess(tess);
    // The face goes first, since closing the library would destroy it as well.
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
}
