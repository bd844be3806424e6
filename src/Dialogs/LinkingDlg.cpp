/*
 * Draws a small schematic of a linking plan's directions and puts together the parameter pages of
 * each linking dialog. Draw picks a preview by plan kind; the preview reads its parameters through
 * the dialog's evaluator, and the raster and spiral ones also open the passes plan that the
 * linking plan names. The values are read before drawing starts, so a failed read leaves the
 * picture empty instead of half drawn. Each concrete dialog owns its pages in a CLinkingPages
 * member, built on the evaluator of the finished base part, and then registers pointers to them in
 * template order, which decides the pages that count as main ones.
 */
#include "Dialogs/LinkingDlg.h"

#include <GL/gl.h>

#include <cmath>
#include <optional>

#include "Core/EntityTypeNumbers.h"
#include "Core/MathConstants.h"
#include "Core/PolynomialSolvers.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/LinkingPageTemplates.h"
#include "Display/TessDisplayDrawBase.h"
#include "Platform/Exception.h"
#include "plans/Framework/EvaPlan.h"

CGeneralLinkerDlg::CGeneralLinkerDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey)
{
}

void CGeneralLinkerDlg::RefreshActivePage()
{
    CPlanBaseDlg::RefreshActivePage();
}

namespace {
// The raster angle and the spiral's clockwise flag are read from the passes plan; the other
// parameters here are read from the linking plan itself.
constexpr std::int32_t kParamMachiningPasses = 6832;
constexpr std::int32_t kParamLinkDirectionStyle = 6768;
constexpr std::int32_t kParamLinkReverseDirection = 6763;
constexpr std::int32_t kParamLinkHeadNorthwards = 6805;
constexpr std::int32_t kParamLinkDMMaintainDirection = 6917;
constexpr std::int32_t kParamLinkReverseOrder = 6766;
constexpr std::int32_t kParamRasterAngle = 6872;
constexpr std::int32_t kParamSpiralClockwise = 6738;

// The values every routine reads before it draws.
struct SDirection
{
    int style = 0;
    bool reverse = false;
    bool north = false;
    bool maintain = false;

    // Styles 2 and 3 share one picture, split into two halves or two opposed circles; style 1 runs
    // both ways, and other values are drawn as one way.
    bool Milling() const { return style == 2 || style == 3; }
};

// Gives nothing as soon as one read fails, so a caller never sees a partly filled direction. With
// readNorth false, north stays false and has not been read; the raster preview asks for this
// because it finds north in a way that depends on the plan kind.
std::optional<SDirection> ReadDirection(EvaPlan& evaluator, bool readNorth)
{
    SDirection d;
    if (!evaluator.TryGetIntParameter(kParamLinkDirectionStyle, d.style) ||
        !evaluator.TryGetBoolParameter(kParamLinkReverseDirection, d.reverse))
        return std::nullopt;
    if (readNorth && !evaluator.TryGetBoolParameter(kParamLinkHeadNorthwards, d.north))
        return std::nullopt;
    if (!evaluator.TryGetBoolParameter(kParamLinkDMMaintainDirection, d.maintain))
        return std::nullopt;
    return d;
}

// The measures of the schematic in a square of edge length size.
struct SMeasures
{
    // A size of 160 gives outer 80, inner 20, margin (80 - 20) * 0.05 = 3 and middle 50. Members
    // are initialised in the order of their declaration, so outer and inner must stay declared
    // ahead of margin and middle, which are computed from them.
    explicit SMeasures(float size)
        : head(size * 0.06666667f), outer(size * 0.5f), inner(size * 0.125f),
          margin((outer - inner) * 0.05f), middle((outer + inner) * 0.5f), tip(size * 0.0001f)
    {
    }

    float head;
    float outer;
    float inner;
    float margin;
    float middle;
    float tip;  // the length of an arrow drawn for its head alone
    // An angle in radians, 11.25 degrees, left open in a circle to make room for its arrow head.
    double gap = Pi / 16;
};

Cxyz<float> At(float x, float y)
{
    return {x, y, 0};
}

Cxyz<float> Polar(float radius, double angle)
{
    return {static_cast<float>(radius * std::cos(angle)),
            static_cast<float>(radius * std::sin(angle)), 0};
}

// Gives the vector the length scale while keeping its direction: (3, 4) with scale 10 becomes (6,
// 8).
Cxyz<float> ScaledUnit(float x, float y, float scale)
{
    float length = std::sqrt(x * x + y * y);
    // A zero vector is divided by 1 and stays zero, where dividing by its length would give NaN.
    if (length == 0)
        length = 1;
    return {x / length * scale, y / length * scale, 0};
}

// A passes plan's value, through an evaluator of its own that ends with the
// read; nothing when the key names no plan or the value cannot be had.
template <class TRead> bool ReadFromPasses(CEntityDatabase& database, CEntityKey passes, TRead read)
{
    try {
        EvaPlan evaluator(database, passes, EvaPlan::SInteractive{});
        // The evaluator is gone once this returns, so read must copy what it needs into the
        // caller's variables. Only CException is turned into false; any other exception passes
        // through.
        return read(evaluator);
    } catch (const CException&) {
        return false;
    }
}
}  // namespace

void CGeneralLinkerDlg::Draw(CTessDisplayDrawBase& context, float size)
{
    // A plan kind not listed here draws nothing.
    switch (GetPlanKind()) {
    case kTypeRasterLinkingPlan:
    case kTypeMorphedLinkingPlan:
    case kTypeZigZagRoughingLinkingPlan:
        DrawRasterPreview(context, size);
        break;
    case kTypeRadialLinkingPlan:
        DrawRadialPreview(context, size);
        break;
    case kTypeSpiralLinkingPlan:
        DrawSpiralPreview(context, size);
        break;
    case kTypeConstantStepoverLinkingPlan:
        DrawConstantStepoverPreview(context, size);
        break;
    default:
        break;
    }
}

// Draws the raster as long arrows along the passes and shorter marks across them, turned to the
// angle of the passes plan. A named passes plan is required for the morphed kind too, although
// nothing is read from it there.
void CGeneralLinkerDlg::DrawRasterPreview(CTessDisplayDrawBase& context, float size)
{
    EvaPlan& evaluator = GetEvaluator();
    const std::optional<SDirection> d = ReadDirection(evaluator, false);
    CEntityKey passes = kNoEntity;
    if (!d || !evaluator.TryGetEntityKeyParameter(kParamMachiningPasses, passes) ||
        passes == kNoEntity)
        return;
    bool north = false;
    double angle = 0;
    const std::int32_t kind = GetPlanKind();
    // A morphed plan skips this block and keeps north false and angle 0, so its picture is not
    // turned.
    if (kind != kTypeMorphedLinkingPlan) {
        if (kind == kTypeZigZagRoughingLinkingPlan) {
            bool reverseOrder = false;
            if (!evaluator.TryGetBoolParameter(kParamLinkReverseOrder, reverseOrder))
                return;
            // Zigzag roughing has no northwards flag read here; its order flag is used instead,
            // with the sense inverted.
            north = !reverseOrder;
        } else if (!evaluator.TryGetBoolParameter(kParamLinkHeadNorthwards, north)) {
            return;
        }
        const bool read = ReadFromPasses(GetDatabase(), passes, [&](EvaPlan& plan) {
            RealList angles;
            if (!plan.GetRealListParameter(kParamRasterAngle, angles) || angles.IsEmpty())
                return false;
            // The angle is stored in degrees, and only the first entry of the list counts. An
            // empty list was refused above, so front() has an element to return.
            angle = DegreesToRadians(angles.Elements().front());
            return true;
        });
        if (!read)
            return;
    }
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    const float half = size * 0.5f;
    // a lies along the passes and b across them, each half the size long. At angle 0 and size 100,
    // without reverse and with north, a is (-50, 0) and b is (0, 50), so the one-way arrow from -a
    // - b to a - b runs from (50, -50) to (-50, -50). Reverse flips a and with it the arrow.
    const Cxyz<float> a = d->reverse ? ScaledUnit(c, s, half) : ScaledUnit(-c, -s, half);
    const Cxyz<float> b = north ? ScaledUnit(-s, c, half) : ScaledUnit(s, -c, half);
    const float head = SMeasures(size).head;
    if (d->Milling()) {
        // Each half has its own pass arrow, which starts at the outer edge and stops at 0.05 of a,
        // short of the centre line, so that the two heads do not meet. The arrows across sit in
        // the middle of each half.
        context.DrawArrow(-a - b, -0.05f * a - b, head);
        context.DrawArrow(-0.5f * a - 0.9f * b, -0.5f * a + b, head);
        // Keeping the milling direction mirrors the second half across the
        // centre line.
        const Cxyz<float> b2 = d->maintain ? -b : b;
        context.DrawArrow(a - b2, 0.05f * a - b2, head);
        context.DrawArrow(0.5f * a - 0.9f * b2, 0.5f * a + b2, head);
    } else if (d->style == 1) {
        // The return pass lies at 0.85 of b instead of on top of the first one, and the arrow
        // across starts at 0.75 of b, clear of both.
        context.DrawArrow(-a - b, a - b, head);
        context.DrawArrow(a - 0.85f * b, -a - 0.85f * b, head);
        context.DrawArrow(-0.75f * b, b, head);
    } else {
        context.DrawArrow(-a - b, a - b, head);
        context.DrawArrow(-0.9f * b, b, head);
    }
}

// Draws a ring with radial arrows at 90 and 60 degrees. North sets the turning sense of the
// circles here, and reverse the sense of the radial arrows in the one-way picture; in the spiral
// and constant stepover previews the roles are the other way round.
void CGeneralLinkerDlg::DrawRadialPreview(CTessDisplayDrawBase& context, float size)
{
    const std::optional<SDirection> d = ReadDirection(GetEvaluator(), true);
    if (!d)
        return;
    const SMeasures m(size);
    const Cxyz<float> centre = At(0, 0);
    // The head always points into the gap.
    if (d->north) {
        // The arc starts after the gap, and the tiny arrow at angle 0 points up into it, which
        // reads as counter-clockwise. The other branch leaves the gap at the end of the arc and
        // points down, for clockwise.
        context.DrawCircleArc(centre, m.outer, m.gap, TwoPi);
        context.DrawArrow(At(m.outer, 0), At(m.outer, m.tip), m.head);
    } else {
        context.DrawCircleArc(centre, m.outer, 0, TwoPi - m.gap);
        context.DrawArrow(At(m.outer, 0), At(m.outer, -m.tip), m.head);
    }
    const double up = Pi / 2;
    const double slant = Pi / 3;
    if (d->Milling()) {
        // The inner circle turns against the outer one, so the two branches are those of the outer
        // circle exchanged.
        if (d->north) {
            context.DrawCircleArc(centre, m.inner, 0, TwoPi - m.gap);
            context.DrawArrow(At(m.inner, 0), At(m.inner, -m.tip), m.head);
        } else {
            context.DrawCircleArc(centre, m.inner, m.gap, TwoPi);
            context.DrawArrow(At(m.inner, 0), At(m.inner, m.tip), m.head);
        }
        // The radial arrows part at the middle radius: this loop draws the outward ones and the
        // next the inward ones. At size 160 they run from 53 to 77 and from 47 to 23.
        for (const double angle : {up, slant})
            context.DrawArrow(Polar(m.middle + m.margin, angle), Polar(m.outer - m.margin, angle),
                              m.head);
        for (const double angle : {up, slant})
            context.DrawArrow(Polar(m.middle - m.margin, angle), Polar(m.inner + m.margin, angle),
                              m.head);
    } else if (d->style == 1) {
        // The two ways are told apart by angle: outward at 90 degrees, inward at 60.
        context.DrawArrow(Polar(m.inner + m.margin, up), Polar(m.outer - m.margin, up), m.head);
        context.DrawArrow(Polar(m.outer - m.margin, slant), Polar(m.inner + m.margin, slant),
                          m.head);
    } else {
        for (const double angle : {up, slant}) {
            const Cxyz<float> in = Polar(m.inner + m.margin, angle);
            const Cxyz<float> out = Polar(m.outer - m.margin, angle);
            if (d->reverse)
                context.DrawArrow(out, in, m.head);
            else
                context.DrawArrow(in, out, m.head);
        }
    }
}

// Draws one radial arrow, outwards for north and inwards otherwise, with one circle or two. The
// turning sense depends on the passes plan as well as on the linking plan, so both must be
// readable before anything is drawn.
void CGeneralLinkerDlg::DrawSpiralPreview(CTessDisplayDrawBase& context, float size)
{
    EvaPlan& evaluator = GetEvaluator();
    const std::optional<SDirection> d = ReadDirection(evaluator, true);
    CEntityKey passes = kNoEntity;
    if (!d || !evaluator.TryGetEntityKeyParameter(kParamMachiningPasses, passes) ||
        passes == kNoEntity)
        return;
    bool clockwise = false;
    if (!ReadFromPasses(GetDatabase(), passes, [&](EvaPlan& plan) {
            return plan.TryGetBoolParameter(kParamSpiralClockwise, clockwise);
        }))
        return;
    const SMeasures m(size);
    const Cxyz<float> centre = At(0, 0);
    const Cxyz<float> in = At(0, m.inner + m.margin);
    const Cxyz<float> out = At(0, m.outer - m.margin);
    if (d->north)
        context.DrawArrow(in, out, m.head);
    else
        context.DrawArrow(out, in, m.head);
    // The arrow is only m.tip long, so what shows is its head, placed where the arc begins and
    // pointing into the gap. The radius is a parameter because the outer and inner circles share
    // these two helpers.
    const auto clockwiseCircle = [&](float radius) {
        context.DrawCircleArc(centre, radius, 0, TwoPi - m.gap);
        context.DrawArrow(At(radius, 0), At(radius, -m.tip), m.head);
    };
    const auto counterClockwiseCircle = [&](float radius) {
        context.DrawCircleArc(centre, radius, m.gap, TwoPi);
        context.DrawArrow(At(radius, 0), At(radius, m.tip), m.head);
    };
    // These styles show both senses at once, so neither reverse nor the spiral's own sense changes
    // the circles.
    if (d->style >= 1 && d->style <= 3) {
        clockwiseCircle(m.outer);
        counterClockwiseCircle(m.inner);
    } else if (d->reverse != clockwise) {
        clockwiseCircle(m.outer);
    } else {
        counterClockwiseCircle(m.outer);
    }
}

void CGeneralLinkerDlg::DrawConstantStepoverPreview(CTessDisplayDrawBase& context, float size)
{
    const std::optional<SDirection> d = ReadDirection(GetEvaluator(), true);
    if (!d)
        return;
    const SMeasures m(size);
    const Cxyz<float> centre = At(0, 0);
    // Radial arrows along +Y (side 1) or -Y (side -1), towards the middle
    // circle or away from it.
    const auto radials = [&](float side, bool converging) {
        const Cxyz<float> inner = At(0, side * (m.inner + m.margin));
        const Cxyz<float> innerMiddle = At(0, side * (m.middle - m.margin));
        const Cxyz<float> outer = At(0, side * (m.outer - m.margin));
        const Cxyz<float> outerMiddle = At(0, side * (m.middle + m.margin));
        if (converging) {
            context.DrawArrow(inner, innerMiddle, m.head);
            context.DrawArrow(outer, outerMiddle, m.head);
        } else {
            context.DrawArrow(innerMiddle, inner, m.head);
            context.DrawArrow(outerMiddle, outer, m.head);
        }
    };
    if (d->Milling()) {
        // t picks the end of the half circles that carries the outer head: the right end with
        // reverse, the left without. The inner head uses -t, so the inner circle turns against the
        // outer one.
        const float t = d->reverse ? 1.0f : -1.0f;
        // The halves move apart by a sixteenth of the size each, leaving an eighth between them
        // for the heads that point into the opening.
        const float shift = size * 0.0625f;
        glMatrixMode(GL_MODELVIEW);
        // The shift must affect this half only. Each push needs its pop before the next half
        // starts, otherwise the shifts would add up and carry over into later drawing.
        glPushMatrix();
        glTranslatef(0, shift, 0);
        context.DrawCircleArc(centre, m.outer, 0, Pi);
        context.EndPrimitive();
        context.DrawArrow(At(t * m.outer, 0), At(t * m.outer, -m.tip), m.head);
        context.DrawCircleArc(centre, m.inner, 0, Pi);
        context.DrawArrow(At(-t * m.inner, 0), At(-t * m.inner, -m.tip), m.head);
        radials(1, d->north);
        glPopMatrix();

        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslatef(0, -shift, 0);
        context.DrawCircleArc(centre, m.outer, Pi, TwoPi);
        // The head sits at the same end as in the upper half but points up instead of down, so the
        // lower half turns the other way: with reverse, the upper outer arc reads clockwise and
        // the lower one counter-clockwise.
        context.DrawArrow(At(t * m.outer, 0), At(t * m.outer, m.tip), m.head);
        context.DrawCircleArc(centre, m.inner, Pi, TwoPi);
        context.DrawArrow(At(-t * m.inner, 0), At(-t * m.inner, m.tip), m.head);
        // Without maintain, the lower arrows converge or part just as the upper ones do; maintain
        // gives them the opposite sense.
        radials(-1, d->north != d->maintain);
        glPopMatrix();
        return;
    }
    // Bi-directional linking closes the circles and heads them both ways.
    const double gap = d->style == 1 ? 0 : m.gap;
    // The sign of tip has to agree with the end of the arc that is left open. With reverse the
    // outer gap comes last and the head points down; the inner circle below uses -tip and the
    // opposite end.
    const float tip = d->reverse ? -m.tip : m.tip;
    if (d->reverse)
        context.DrawCircleArc(centre, m.outer, 0, TwoPi - gap);
    else
        context.DrawCircleArc(centre, m.outer, gap, TwoPi);
    context.DrawArrow(At(m.outer, 0), At(m.outer, tip), m.head);
    // The same short arrow drawn backwards adds a second head, facing the other way.
    if (d->style == 1)
        context.DrawArrow(At(m.outer, tip), At(m.outer, 0), m.head);
    if (d->reverse)
        context.DrawCircleArc(centre, m.inner, gap, TwoPi);
    else
        context.DrawCircleArc(centre, m.inner, 0, TwoPi - gap);
    context.DrawArrow(At(m.inner, 0), At(m.inner, -tip), m.head);
    if (d->style == 1)
        context.DrawArrow(At(m.inner, -tip), At(m.inner, 0), m.head);
    // The circles are whole here, so one set of radial arrows, on the upper side, is enough.
    radials(1, d->north);
}

// Beyond what the base does, a plan created while auto-save is on also becomes the saved default
// for the common linking parameters. The base reports through key, so the test must follow its
// call; a key still at kNoEntity is never saved as a default. mayBecomeDefault is only handed on
// and does not affect this extra step.
CEntityKey CGeneralLinkerDlg::CreatePlanEntity(CEntityKey& key, CEntityDatabase& database,
                                               bool createOutputs, bool mayBecomeDefault)
{
    CPlanBaseDlg::CreatePlanEntity(key, database, createOutputs, mayBecomeDefault);
    if (key != kNoEntity && IsAutoSaveAsDefaults())
        database.SetSavedDefaultPlan(kTypeCommonParametersLinkingPlan, key);
    return key;
}

// Saves the common linking default whenever a plan was made, without asking IsAutoSaveAsDefaults()
// as CreatePlanEntity does.
CEntityKey CGeneralLinkerDlg::CreateDefaultPlan(CEntityKey& key)
{
    CPlanBaseDlg::CreateDefaultPlan(key);
    if (key != kNoEntity)
        GetDatabase().SetSavedDefaultPlan(kTypeCommonParametersLinkingPlan, key);
    return key;
}

// The first mainCount pages go to the shown set and the others to the second one, so moving a
// template in a dialog's list can move its page between the two. A mainCount above the number of
// pages puts them all in the shown set. The pages are handed on by reference and stay owned by the
// caller.
void CGeneralLinkerDlg::RegisterPages(std::span<CPlanBasePage* const> pages, std::size_t mainCount)
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i < mainCount)
            AddShownPage(*pages[i]);
        else
            AddSecondPage(*pages[i]);
    }
}

void CGeneralLinkerDlg::RegisterLinkingPages(std::span<CPlanBasePage* const> pages)
{
    RegisterPages(pages, kMainPageCount);
}

void CGeneralLinkerDlg::RegisterAreaClearancePages(std::span<CPlanBasePage* const> pages)
{
    RegisterPages(pages, kAreaClearanceMainPageCount);
}

CLinkingPages::CLinkingPages(EvaPlan& evaluator, std::initializer_list<std::uint32_t> templates)
{
    // One page is made for each id, in list order. They are held by pointer, so a page keeps its
    // address while the vector grows.
    for (const std::uint32_t id : templates)
        m_pages.push_back(std::make_unique<CPlanBasePage>(evaluator, id, 0));
}

// The common set of eleven pages, in which only the general and strategy pages differ between
// dialogs. Its order must fit the split made by RegisterLinkingPages.
CLinkingPages::CLinkingPages(EvaPlan& evaluator, std::uint32_t generalTemplate,
                             std::uint32_t strategyTemplate)
    : CLinkingPages(evaluator, {generalTemplate, strategyTemplate, kTemplateLinkingRetracts,
                                kTemplateLinkingLeads, kTemplateLinkingDownUpMill,
                                kTemplateLinkingCleanup, kTemplateLinkingShaftProfile,
                                kTemplateLinkingAdvanced1, kTemplateLinkingAdvanced2,
                                kTemplateLinkingAdvanced3, kTemplateLinkingAdvanced4})
{
}

CLinkingPages CLinkingPages::AreaClearance(EvaPlan& evaluator, std::uint32_t generalTemplate,
                                           std::uint32_t leadsTemplate)
{
    // The returned object is built directly in the caller's member, so no pages are copied or
    // moved. This order goes with RegisterAreaClearancePages.
    return CLinkingPages(evaluator,
                         {generalTemplate, kTemplateAreaClearanceRamping,
                          kTemplateAreaClearanceStrategy, kTemplateLinkingRetracts, leadsTemplate,
                          kTemplateLinkingShaftProfile, kTemplateLinkingAdvanced1,
                          kTemplateLinkingAdvanced2, kTemplateAreaClearanceAdvanced3});
}

CLinkingPages::~CLinkingPages()
{
    // Destroys the pages last to first, the reverse of their creation; the vector's own destructor
    // promises no such order.
    while (!m_pages.empty())
        m_pages.pop_back();
}

// The pointers do not own the pages and are valid only while this object lives. The vector itself
// may be a temporary, as it is in the dialog constructors, since registration finishes within the
// same expression.
std::vector<CPlanBasePage*> CLinkingPages::Pages() const
{
    std::vector<CPlanBasePage*> pages;
    for (const auto& page : m_pages)
        pages.push_back(page.get());
    return pages;
}

// The base is constructed before m_pages, which is why GetEvaluator() can be called in the
// initialiser. Registration waits for the body, when the pages exist. The other dialogs follow the
// same order.
CGridLinkingDlg::CGridLinkingDlg(CEntityDatabase& database, CEntityKey planKey)
    : CGeneralLinkerDlg(database, planKey),
      m_pages(GetEvaluator(), kTemplateLinkingGeneral, kTemplateLinkingStrategy)
{
    RegisterLinkingPages(m_pages.Pages());
}

CBoundaryLinkingDlg::CBoundaryLinkingDlg(CEntityDatabase& database, CEntityKey planKey)
    : CGeneralLinkerDlg(database, planKey),
      m_pages(GetEvaluator(), kTemplateBoundaryLinkingGeneral, kTemplateLinkingStrategy)
{
    RegisterLinkingPages(m_pages.Pages());
}

CConstantStepoverLinkingDlg::CConstantStepoverLinkingDlg(CEntityDatabase& database,
                                                         CEntityKey planKey)
    : CGeneralLinkerDlg(database, planKey),
      m_pages(GetEvaluator(), kTemplateConstantStepoverGeneral, kTemplateConstantStepoverStrategy)
{
    RegisterLinkingPages(m_pages.Pages());
}

CAreaClearanceLinkingDlg::CAreaClearanceLinkingDlg(CEntityDatabase& database, CEntityKey planKey)
    : CAreaClearanceLinkingDlg(database, planKey, kTemplateAreaClearanceGeneral,
                               kTemplateAreaClearanceLeads)
{
}

// The variants with other general or leads pages delegate to this constructor, so pages are built
// and registered once, here.
CAreaClearanceLinkingDlg::CAreaClearanceLinkingDlg(CEntityDatabase& database, CEntityKey planKey,
                                                   std::uint32_t generalTemplate,
                                                   std::uint32_t leadsTemplate)
    : CGeneralLinkerDlg(database, planKey),
      m_pages(CLinkingPages::AreaClearance(GetEvaluator(), generalTemplate, leadsTemplate))
{
    RegisterAreaClearancePages(m_pages.Pages());
}

CHorizontalAreaLinkingDlg::CHorizontalAreaLinkingDlg(CEntityDatabase& database, CEntityKey planKey)
    : CAreaClearanceLinkingDlg(database, planKey, kTemplateAreaClearanceGeneral,
                               kTemplateHorizontalAreaLeads)
{
}

CZigZagRoughingLinkingDlg::CZigZagRoughingLinkingDlg(CEntityDatabase& database, CEntityKey planKey)
    : CAreaClearanceLinkingDlg(database, planKey, kTemplateZigZagRoughingGeneral,
                               kTemplateAreaClearanceLeads)
{
}

namespace {
// Takes in the general, strategy, retracts, leads and shaft profile pages; the four advanced ones
// after them go to the second set. Change it together with the list below.
constexpr std::size_t kWaterlineMainPageCount = 5;
}  // namespace

CWaterlineLinkingDlg::CWaterlineLinkingDlg(CEntityDatabase& database, CEntityKey planKey)
    : CGeneralLinkerDlg(database, planKey),
      m_pages(GetEvaluator(),
              {kTemplateWaterlineGeneral, kTemplateConstantStepoverStrategy,
               kTemplateLinkingRetracts, kTemplateWaterlineLeads, kTemplateLinkingShaftProfile,
               kTemplateLinkingAdvanced1, kTemplateLinkingAdvanced2, kTemplateWaterlineAdvanced3,
               kTemplateWaterlineAdvanced4})
{
    RegisterPages(m_pages.Pages(), kWaterlineMainPageCount);
}

CPencilLinkingDlg::CPencilLinkingDlg(CEntityDatabase& database, CEntityKey planKey)
    : CGeneralLinkerDlg(database, planKey),
      m_pages(GetEvaluator(), kTemplatePencilGeneral, kTemplateLinkingStrategy)
{
    RegisterLinkingPages(m_pages.Pages());
}

CDrillingCycleLinkingDlg::CDrillingCycleLinkingDlg(CEntityDatabase& database, CEntityKey planKey)
    : CGeneralLinkerDlg(database, planKey), m_pages(GetEvaluator(), {kTemplateDrillingCycleGeneral})
{
    // The count equals the length of the list, so there is no second set.
    RegisterPages(m_pages.Pages(), 1);
}

namespace {
// Six of the seven imported pages are main ones, leaving only the advanced page for the second
// set.
constexpr std::size_t kImportedMainPageCount = 6;
}  // namespace

CMachineAlongCurveLinkingDlg::CMachineAlongCurveLinkingDlg(CEntityDatabase& database,
                                                           CEntityKey planKey)
    : CGeneralLinkerDlg(database, planKey),
      m_pages(GetEvaluator(), {kTemplateAlongCurveLinkingGeneral, kTemplateAlongCurveLinkingLeads})
{
    RegisterPages(m_pages.Pages(), 2);
}

CImportedPassesLinkingDlg::CImportedPassesLinkingDlg(CEntityDatabase& database, CEntityKey planKey)
    : CGeneralLinkerDlg(database, planKey),
      m_pages(GetEvaluator(), {kTemplateImportedLinkingGeneral, kTemplateImportedLinkingRamping,
                               kTemplateImportedLinkingStrategy, kTemplateLinkingRetracts,
                               kTemplateImportedLinkingLeads, kTemplateLinkingDownUpMill,
                               kTemplateLinkingAdvanced1})
{
    RegisterPages(m_pages.Pages(), kImportedMainPageCount);
}

CRestFinishingPassesLinkingDlg::CRestFinishingPassesLinkingDlg(CEntityDatabase& database,
                                                               CEntityKey planKey)
    : CGeneralLinkerDlg(database, planKey),
      m_pages(GetEvaluator(), kTemplateRestFinishingLinkingGeneral, kTemplateLinkingStrategy)
{
    RegisterLinkingPages(m_pages.Pages());
}
