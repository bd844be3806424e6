#include <gtest/gtest.h>

#include <cmath>

#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "IGES/EvaIGESPlane.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"
#include "IGESEntityTestSupport.h"
#include "IGESTestFiles.h"

namespace {

const std::string kNoTrims = "No trimming curves found.  Using arbitrary parameterisation for "
                             "surface.";

std::unique_ptr<EvaBase> Evaluate(SIGESLoadFixture& load, CEntityKey key)
{
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    return CreateGeometryEvaluator(load.log.database, key, noWorkPlane, 0, false, noSurface, 0,
                                   noPlacement);
}

TEST(IGESPlane, StoresItsFrameAndEvaluatesInItsOwn)
{
    SIGESEntityFixture f;
    const auto read = f.Read<IGESPlane>(kTypeIGESPlane, "0.,0.,1.,5.,0,0.,0.,0.,0.;");
    ASSERT_TRUE(read.answer) << read.failure;
    const IGESPlane& plane = f.Entity<IGESPlane>(read.key);
    EXPECT_EQ(plane.normal, (Cxyz<double>{0, 0, 1}));
    EXPECT_EQ(plane.planePoint, (Cxyz<double>{0, 0, 5}));
    EXPECT_EQ(plane.frameU, (Cxyz<double>{0, -1, 0}));
    EXPECT_EQ(plane.frameV, (Cxyz<double>{-1, 0, 0}));
    auto evaluator = f.Evaluator<EvaIGESPlane>(read.key);
    ExpectNearPoint(evaluator->Position(2, 3), {2, 3, 5});
    EXPECT_EQ(evaluator->GetUStart(), -252.5);
    EXPECT_EQ(evaluator->GetVEnd(), 252.5);
    EXPECT_EQ(f.LinesWith(kNoTrims).size(), 1u);

    const auto doubled = f.Read<IGESPlane>(kTypeIGESPlane, "0.,0.,2.,10.,0,0.,0.,0.,0.;");
    EXPECT_EQ(f.Entity<IGESPlane>(doubled.key).planePoint, (Cxyz<double>{0, 0, 5}));
}

TEST(IGESPlane, FormsAndTheirBoundaries)
{
    struct Case
    {
        const char* name;
        std::int32_t form;
        const char* pointer;
        std::int32_t outer;  // N1 of the 144 made, -1 when none is made
        std::int32_t finalForm;
        const char* line;
    };
    const Case cases[] = {
        {"bounded", 1, "1", 1, 1, nullptr},
        {"holed", -1, "1", 0, -1, nullptr},
        {"bounded without boundary", 1, "0", -1, 0,
         "Parameter record 3: bounded plane has no boundary pointer. Treating as unbounded "
         "plane."},
        {"unbounded with boundary", 0, "1", -1, 0,
         "Parameter record 3: unbounded plane has a pointer to a boundary. Ignoring boundary."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(BuildIGES(
                      {{100, "100,0.,0.,0.,5.,0.,5.,0.;"},
                       {108, std::string("108,0.,0.,1.,0.,") + c.pointer + ",0.,0.,0.,0.;",
                        "00000000", 0, 0, c.form}})),
                  kIGESLoaded);
        const std::vector<CEntityKey> planes = LoadedKeysOfType(load, kTypeIGESPlane);
        ASSERT_EQ(planes.size(), 1u);
        {
            CEntityHolderR<IGESPlane> plane(&load.log.database, planes[0]);
            EXPECT_EQ(plane->formNumber, c.finalForm);
        }
        if (c.line) {
            EXPECT_EQ(load.LinesWith(c.line).size(), 1u);
        }
        const std::vector<CEntityKey> curves =
            LoadedKeysOfType(load, kTypeIGESCurveonaParametricSurface);
        const std::vector<CEntityKey> trims =
            LoadedKeysOfType(load, kTypeIGESTrimmedParametricSurface);
        if (c.outer < 0) {
            EXPECT_TRUE(curves.empty());
            EXPECT_TRUE(trims.empty());
            continue;
        }
        ASSERT_EQ(curves.size(), 1u);
        ASSERT_EQ(trims.size(), 1u);
        EXPECT_LT(curves[0], trims[0]) << "the 142 is made first";
        {
            CEntityHolderR<IGESCurveonaParametricSurface> curve(&load.log.database, curves[0]);
            EXPECT_EQ(curve->surfaceKey, planes[0]);
            EXPECT_EQ(curve->parameterCurveKey, kNoEntity);
            EXPECT_EQ(curve->modelCurveKey, LoadedKeysOfType(load, 100)[0]);
            EXPECT_EQ(curve->preference, 2);
            EXPECT_EQ(curve->entityUseFlag, 5);
            EXPECT_EQ(curve->subordinateSwitch, 1);
            CEntityHolderR<IGESTrimmedParametricSurface> trimmed(&load.log.database, trims[0]);
            EXPECT_EQ(trimmed->SurfaceKey, planes[0]);
            EXPECT_EQ(trimmed->OuterBoundaryFlag, c.outer);
            EXPECT_EQ(trimmed->OuterBoundaryKey, c.outer == 1 ? curves[0] : kNoEntity);
            EXPECT_EQ(trimmed->InnerBoundaryKeys, c.outer == 1
                                                      ? std::vector<CEntityKey>{}
                                                      : std::vector<CEntityKey>{curves[0]});
        }
        // The plane sizes itself from the circle on it: radius 5 and a margin of 2.5.
        auto evaluator = Evaluate(load, trims[0]);
        auto* trimmed = dynamic_cast<EvaTrimmedSurface*>(evaluator.get());
        ASSERT_NE(trimmed, nullptr);
        EXPECT_NEAR(trimmed->surface->GetUStart(), -7.5, 1e-9);
        EXPECT_NEAR(trimmed->surface->GetVEnd(), 7.5, 1e-9);
        EXPECT_TRUE(load.LinesWith(kNoTrims).empty());
        EvaPCurve& boundary = c.outer == 1 ? *trimmed->outer.Get() : *trimmed->boundaries[0].Get();
        EXPECT_EQ(boundary.GetRepresentation(), EvaPCurve::kModelSpace);
    }
}

TEST(IGESPlane, BadFormsAndNormalsFailBeforeAnythingIsMade)
{
    struct Case
    {
        const char* coefficients;
        std::int32_t form;
        const char* line;
    };
    const Case cases[] = {
        {"0.,0.,1.,0.", 2, "Directory record 3: invalid form number (2)."},
        {"0.,0.,0.,0.", 1, "Parameter record 3: all coefficients of plane are zero."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SIGESLoadFixture load;
        ASSERT_EQ(
            load.Load(BuildIGES({{100, "100,0.,0.,0.,5.,0.,5.,0.;"},
                                 {108, std::string("108,") + c.coefficients + ",1,0.,0.,0.,0.;",
                                  "00000000", 0, 0, c.form}})),
            kIGESLoaded);
        EXPECT_EQ(load.LinesWith(c.line).size(), 1u);
        EXPECT_EQ(load.LinesWith("Failed to input parameter record 3.").size(), 1u);
        CEntityStore& store = load.log.database.GetEntityStore();
        EXPECT_TRUE(store.GetKeysOfType(kTypeIGESCurveonaParametricSurface).IsEmpty());
        EXPECT_TRUE(store.GetKeysOfType(kTypeIGESTrimmedParametricSurface).IsEmpty());
        EXPECT_EQ(load.loaded.Size(), 1u);
    }
}

TEST(IGESPlaneSurface, FrameFromItsPointNormalAndReference)
{
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES({{116, "116,1.,2.,3.,0;"},
                                   {123, "123,0.,0.,1.;", "00010200"},
                                   {123, "123,1.,1.,0.;", "00010200"},
                                   {190, "190,1,3,5;", "00000000", 0, 0, 1}})),
              kIGESLoaded);
    const std::vector<CEntityKey> planes = LoadedKeysOfType(load, kTypeIGESPlaneSurface);
    ASSERT_EQ(planes.size(), 1u);
    auto evaluator = Evaluate(load, planes[0]);
    auto* plane = dynamic_cast<EvaIGESPlaneSurface*>(evaluator.get());
    ASSERT_NE(plane, nullptr);
    const double h = std::sqrt(0.5);
    ExpectNearPoint(plane->uDirection, {h, h, 0});
    ExpectNearPoint(plane->vDirection, {-h, h, 0});
    ExpectNearPoint(plane->Position(0, 0), {1, 2, 3});
}

}  // namespace
