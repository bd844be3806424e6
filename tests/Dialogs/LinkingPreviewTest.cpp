/*
 * Checks the schematic preview that linking dialogs draw, by comparing recorded geometry with
 * numbers. Preview builds a dialog on a kind's default plan, hands it a passes entity from
 * MakePasses, types parameter values and draws into CRecordingDraw, which keeps arcs and arrows
 * instead of rendering them. The tests then compare ends, radii and angles, all given as fractions
 * of kSize. The last test draws through CTessDisplay in an off-screen OpenGL context instead,
 * because there the matrix state matters and not the shapes.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "Core/MathConstants.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/LinkingDlg.h"
#include "Display/TessDisplay.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"
#include "plans/Framework/PlanBase.h"

namespace {
constexpr std::int32_t kTypePreviewPasses = 9966;
constexpr std::int32_t kMachiningPasses = 6832;
constexpr std::int32_t kLinkDirectionStyle = 6768;
constexpr std::int32_t kLinkReverseDirection = 6763;
constexpr std::int32_t kLinkHeadNorthwards = 6805;
constexpr float kSize = 100;
// Expected extent in y of the tiny arrows that carry only a head: 100 * 0.0001 = 0.01.
constexpr float kTip = kSize * 0.0001f;

// A passes plan that answers the raster angle and the sense of a spiral.
class CPreviewPasses : public CPlanBase
{
public:
    // Both parameters get fixed defaults, so the angle and the sense are the same in each test
    // that uses these passes.
    CPreviewPasses() : CPlanBase(kTypePreviewPasses)
    {
        DeclareAngleParameter(6872, 0, "true", "true", "Raster angle.");
        DeclareParameter(6738, {MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL}, 0, "true", "true", "true",
                         "Clockwise.", 0);
    }
};

CEntityKey MakePasses(CEntityDatabase& database)
{
    // The initialiser of a local static runs once per process, so the type is registered on the
    // first call and later calls, even within one test, skip it.
    static const bool registered = [] {
        return CDatabaseFactory::Instance().Register(
            kTypePreviewPasses,
            {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CPreviewPasses>(); }, 0,
             0, 9});
    }();
    (void)registered;
    CEntityKey key = kNoEntity;
    database.CreateEntity(static_cast<std::uint32_t>(kTypePreviewPasses), key);
    database.GetEntityStore().CommitEntity(key);
    return key;
}

struct SArc
{
    float radius;
    double start;
    double end;
};

struct SArrow
{
    Cxyz<float> from;
    Cxyz<float> to;
};

// Keeps the arcs and arrows drawn, without drawing them.
class CRecordingDraw : public CRecordingDrawTarget
{
public:
    // The centre is checked here because SArc does not keep it: an arc off the origin fails at
    // once, whichever test draws it.
    void DrawCircleArc(const Cxyz<float>& centre, float radius, double start, double end) override
    {
        EXPECT_EQ(centre, (Cxyz<float>{0, 0, 0}));
        arcs.push_back({radius, start, end});
    }
    void DrawArrow(const Cxyz<float>& from, const Cxyz<float>& to, float head) override
    {
        // The head size follows the drawing size, about 6.67 for kSize 100. SArrow does not store
        // it, so this is the only place it is compared.
        EXPECT_FLOAT_EQ(head, kSize * 0.06666667f);
        arrows.push_back({from, to});
    }

    std::vector<SArc> arcs;
    std::vector<SArrow> arrows;
};

void ExpectNear(const Cxyz<float>& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
    // x and y allow for rounding in products such as 0.45f * kSize, while z must be exactly 0,
    // which keeps the schematic in its plane.
    EXPECT_EQ(actual.z, 0.0f);
}

// Carries the recorded shapes out of Preview, whose dialog and draw target end with the call.
struct SDrawn
{
    std::vector<SArc> arcs;
    std::vector<SArrow> arrows;
};

template <class TDialog>
SDrawn Preview(CEntityDatabase& database, std::int32_t kind, CEntityKey passes,
               std::initializer_list<std::pair<std::int32_t, const char*>> values)
{
    TDialog dialog(database, database.GetDefaultPlan(kind));
    // With kNoEntity the input is left unset, which is how a test asks for a dialog without
    // passes.
    if (passes != kNoEntity)
        dialog.SetInputEntity(kMachiningPasses, passes);
    // The values go in before Draw, since the drawing is made once from the state the dialog has
    // then. A refused value is reported with its id, but the drawing still goes on.
    for (const auto& [id, text] : values)
        EXPECT_TRUE(dialog.SetParameterValue(id, text)) << id;
    CRecordingDraw draw;
    dialog.Draw(draw, kSize);
    // The two overrides add nothing to calls, so an entry here would mean the preview drew
    // something other than arcs and arrows.
    EXPECT_TRUE(draw.calls.empty());
    return {draw.arcs, draw.arrows};
}
}  // namespace

TEST(CGeneralLinkerDlgPreview, RasterOneWayRunsAlongTheSouthEdgeAndStepsNorth)
{
    CEntityDatabase database;
    const SDrawn draw = Preview<CRasterLinkingDlg>(database, 5163, MakePasses(database),
                                                   {{kLinkDirectionStyle, "0"},
                                                    {kLinkReverseDirection, "false"},
                                                    {kLinkHeadNorthwards, "true"}});
    ASSERT_EQ(draw.arrows.size(), 2u);
    EXPECT_TRUE(draw.arcs.empty());
    // The cut runs from (50, -50) to (-50, -50), right to left along the lower edge.
    ExpectNear(draw.arrows[0].from, kSize / 2, -kSize / 2);
    ExpectNear(draw.arrows[0].to, -kSize / 2, -kSize / 2);
    // The step arrow starts at y = -45, which is 5 above the cut, and ends on the upper edge at y
    // = 50.
    ExpectNear(draw.arrows[1].from, 0, -0.45f * kSize);
    ExpectNear(draw.arrows[1].to, 0, kSize / 2);
}

TEST(CGeneralLinkerDlgPreview, KindsWithoutASchematicOrWithoutPassesDrawNothing)
{
    CEntityDatabase database;
    EXPECT_TRUE(
        Preview<CBoundaryLinkingDlg>(database, 5166, MakePasses(database), {}).arrows.empty());
    EXPECT_TRUE(
        Preview<CAreaClearanceLinkingDlg>(database, 5149, MakePasses(database), {}).arrows.empty());
    EXPECT_TRUE(Preview<CMachineAlongCurveLinkingDlg>(database, 5232, MakePasses(database), {})
                    .arrows.empty());
    EXPECT_TRUE(Preview<CImportedPassesLinkingDlg>(database, 5237, MakePasses(database), {})
                    .arrows.empty());
    const SDrawn rest =
        Preview<CRestFinishingPassesLinkingDlg>(database, 5252, MakePasses(database), {});
    EXPECT_TRUE(rest.arrows.empty() && rest.arcs.empty());
    // These kinds share one dialog class here, so just the plan kind differs between the rounds.
    // The missing passes alone must keep each drawing empty.
    for (const std::int32_t kind : {5163, 5167, 5164}) {
        const SDrawn draw = Preview<CGridLinkingDlg>(database, kind, kNoEntity, {});
        EXPECT_TRUE(draw.arrows.empty() && draw.arcs.empty()) << kind;
    }
    // With passes, the morphed kind draws the raster schematic at angle 0,
    // stepping south.
    const SDrawn morphed = Preview<CMorphedLinkingDlg>(database, 5167, MakePasses(database), {});
    ASSERT_EQ(morphed.arrows.size(), 2u);
    // Mirror image of the northward step: from y = 45 down to y = -50, with no parameter typed.
    ExpectNear(morphed.arrows[1].from, 0, 0.45f * kSize);
    ExpectNear(morphed.arrows[1].to, 0, -kSize / 2);
}

TEST(CGeneralLinkerDlgPreview, ConstantStepoverBothWaysClosesBothCirclesWithTwoHeads)
{
    CEntityDatabase database;
    const SDrawn draw = Preview<CConstantStepoverLinkingDlg>(database, 5152, MakePasses(database),
                                                             {{kLinkDirectionStyle, "1"}});
    ASSERT_EQ(draw.arcs.size(), 2u);
    for (const SArc& arc : draw.arcs) {
        EXPECT_DOUBLE_EQ(arc.start, 0);
        EXPECT_DOUBLE_EQ(arc.end, TwoPi);
    }
    // The outer circle has radius 50 and the inner one 12.5, recorded in that order.
    EXPECT_FLOAT_EQ(draw.arcs[0].radius, kSize / 2);
    EXPECT_FLOAT_EQ(draw.arcs[1].radius, kSize / 8);
    // The first four arrows are the heads, two for each circle, and the loop below checks them.
    // The other two are only counted.
    ASSERT_EQ(draw.arrows.size(), 6u);
    // Each circle: a head one way, then the opposite head.
    for (const std::size_t first : {0u, 2u}) {
        const SArrow& a = draw.arrows[first];
        const SArrow& b = draw.arrows[first + 1];
        // Swapped ends make the second head point exactly against the first, so the circle reads
        // as cut both ways.
        EXPECT_EQ(a.from, b.to);
        EXPECT_EQ(a.to, b.from);
        EXPECT_NEAR(std::abs(a.to.y - a.from.y), kTip, 1e-6f);
    }
}

TEST(CGeneralLinkerDlgPreview, SpiralOneWaySenseFollowsReverseAndClockwise)
{
    struct Case
    {
        const char* reverse;
        bool clockwise;
    };
    // Clockwise passes cut reversed run counter-clockwise.
    for (const Case c : {Case{"true", false}, Case{"false", true}}) {
        SCOPED_TRACE(c.reverse);
        CEntityDatabase database;
        const SDrawn draw = Preview<CSpiralLinkingDlg>(
            database, 5164, MakePasses(database),
            {{kLinkDirectionStyle, "0"}, {kLinkReverseDirection, c.reverse}});
        ASSERT_EQ(draw.arcs.size(), 1u);
        ASSERT_EQ(draw.arrows.size(), 2u);
        const SArrow& head = draw.arrows[1];
        // The head points up for a counter-clockwise run and down for a clockwise one, so the sign
        // of y is enough to tell the sense.
        EXPECT_EQ(head.to.y > 0, !c.clockwise);
        // A clockwise arc starts at 0, a counter-clockwise one at Pi / 16, which is 11.25 degrees.
        EXPECT_DOUBLE_EQ(draw.arcs[0].start, c.clockwise ? 0 : Pi / 16);
    }
}

TEST(CGeneralLinkerDlgPreview, ConstantStepoverMillingLeavesTheMatrixStackAsItWas)
{
    // The context has to come first: the OpenGL calls below need a current one.
    COffscreenContext context;
    CEntityDatabase database;
    CConstantStepoverLinkingDlg dialog(database, database.GetDefaultPlan(5152));
    ASSERT_TRUE(dialog.SetParameterValue(kLinkDirectionStyle, "2"));
    std::array<float, 16> before{};
    std::array<float, 16> after{};
    GLint depthBefore = 0;
    GLint depthAfter = 0;
    // Makes the matrix differ from the identity. Otherwise a drawing that ended with
    // glLoadIdentity instead of restoring the matrix would go unnoticed.
    glTranslatef(1, 2, 3);
    glGetFloatv(GL_MODELVIEW_MATRIX, before.data());
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    CTessDisplay display(&database);
    dialog.Draw(display, kSize);
    glFinish();
    glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Depth and matrix are compared separately: a push without its pop can leave the matrix equal,
    // and a change without a push leaves the depth equal.
    EXPECT_EQ(depthAfter, depthBefore);
    EXPECT_EQ(after, before);
}

// Mesa keeps allocations of its off-screen contexts past their destruction;
// they are the library's, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this hook up by its plain C name, hence the extern "C". The pattern is
    // matched against the modules, functions and source files in a leak's stack.
    return "leak:libOSMesa.so\n";
}
