#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "IGES/IGESCompositeCurve.h"
#include "IGES/IGESCopiousData.h"
#include "IGES/IGESParametricSplineCurve.h"
#include "IGES/IGESParametricSplineSurface.h"
#include "IGES/IGESRationalBSplineCurve.h"
#include "IGES/IGESSimpleCurves.h"
#include "IGES/IGESSphere.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESSweptSurfaces.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"
#include "IGESArchiveTestSupport.h"

namespace {

std::vector<SClass> Classes()
{
    return {
        Filled<IGESPoint>("point",
                          [](IGESPoint& p) {
                              p.X = 1, p.Y = 2, p.Z = 3;
                              p.displaySymbolKey = 9;
                          }),
        Filled<IGESDirection>("direction", [](IGESDirection& d) { d.X = 1, d.Y = 2, d.Z = 3; }),
        Filled<IGESLine>("line", [](IGESLine& l) { l.X1 = 1, l.Y1 = 2, l.Z1 = 3, l.Z2 = 6; }),
        Filled<IGESCircularArc>("circular arc",
                                [](IGESCircularArc& a) { a.ZT = 1, a.X1 = 2, a.Y2 = 3, a.X3 = 4; }),
        Filled<IGESConicArc>("conic arc", [](IGESConicArc& c) { c.A = 1, c.F = -2, c.Y2 = 3; }),
        Filled<IGESCopiousData>("copious data",
                                [](IGESCopiousData& c) {
                                    c.IP = 3, c.N = 1, c.ZT = 2;
                                    c.X = {1}, c.Y = {2}, c.Z = {3}, c.I = {4}, c.J = {5};
                                    c.K = {6};
                                }),
        Filled<IGESCompositeCurve>("composite curve",
                                   [](IGESCompositeCurve& c) {
                                       const std::vector<std::int32_t> senses{1, 2};
                                       c.SetCurves({4, 5}, &senses);
                                   }),
        Filled<IGESOffsetCurve>("offset curve",
                                [](IGESOffsetCurve& o) {
                                    o.baseCurveKey = 3, o.distanceKind = 2, o.functionCurveKey = 4;
                                    o.functionCoordinate = 1, o.taperKind = 2, o.D1 = 1, o.TD2 = 2;
                                    o.VZ = 1, o.TT2 = 5;
                                }),
        Filled<IGESParametricSplineCurve>("parametric spline curve",
                                          [](IGESParametricSplineCurve& s) {
                                              s.CTYPE = 3, s.H = 1, s.NDIM = 3, s.N = 1;
                                              s.breakpoints = {0, 2};
                                              for (std::size_t i = 0; i < 12; ++i)
                                                  s.coefficients[i] = {double(i)};
                                              s.terminal[11] = 7;
                                          }),
        Filled<IGESRationalBSplineCurve>("rational B-spline curve",
                                         [](IGESRationalBSplineCurve& c) {
                                             c.SetQuadraticBezier({0, 0}, {1, 1}, {2, 0});
                                             c.PROP4 = 1, c.V1 = 0.5;
                                         }),
        Filled<IGESCurveonaParametricSurface>("curve on a parametric surface",
                                              [](IGESCurveonaParametricSurface& c) {
                                                  c.creation = 2, c.surfaceKey = 3;
                                                  c.parameterCurveKey = 4, c.modelCurveKey = 5;
                                                  c.preference = 1;
                                              }),
        Filled<IGESTrimmedParametricSurface>("trimmed parametric surface",
                                             [](IGESTrimmedParametricSurface& t) {
                                                 t.SurfaceKey = 3, t.OuterBoundaryFlag = 1;
                                                 t.InnerBoundaryCount = 2, t.OuterBoundaryKey = 4;
                                                 t.InnerBoundaryKeys = {5, 6};
                                             }),
        Filled<IGESSphere>(
            "sphere",
            [](IGESSphere& s) { s.SphereRadius = 4, s.CentreX = 1, s.CentreY = 2, s.CentreZ = 3; }),
        Filled<IGESOffsetSurface>("offset surface",
                                  [](IGESOffsetSurface& o) {
                                      o.OffsetIndicatorX = 1, o.OffsetIndicatorZ = -1;
                                      o.OffsetDistance = 2.5, o.BaseSurfaceKey = 8;
                                  }),
        Filled<IGESTabulatedCylinder>("tabulated cylinder",
                                      [](IGESTabulatedCylinder& t) {
                                          t.DirectrixKey = 5, t.TerminateX = 1, t.TerminateZ = 2;
                                      }),
        Filled<IGESRuledSurface>("ruled surface",
                                 [](IGESRuledSurface& r) {
                                     r.FirstCurveKey = 5, r.SecondCurveKey = 6;
                                     r.DirectionFlag = 1, r.DevelopableFlag = 1;
                                 }),
        Filled<IGESSurfaceofRevolution>("surface of revolution",
                                        [](IGESSurfaceofRevolution& s) {
                                            s.axisLineKey = 5, s.generatrixKey = 6;
                                            s.startAngle = 0.5, s.terminateAngle = 2;
                                        }),
        Filled<IGESPlaneSurface>("plane surface",
                                 [](IGESPlaneSurface& p) {
                                     p.LocationKey = 5, p.NormalKey = 6,
                                     p.ReferenceDirectionKey = 7;
                                 }),
        Filled<IGESParametricSplineSurface>("parametric spline surface",
                                            [](IGESParametricSplineSurface& s) {
                                                s.SplineType = 3, s.PatchType = 1;
                                                s.USegmentCount = s.VSegmentCount = 1;
                                                s.UBreakpoints = {0, 1}, s.VBreakpoints = {0, 2};
                                                for (std::size_t k = 0; k < 48; ++k)
                                                    s.PatchCoefficients[k] = {double(k)};
                                            }),
    };
}

TEST(IGESCurveArchive, EveryClassLoadsWhatItSaved)
{
    ExpectEveryClassLoadsWhatItSaved(Classes());
}

TEST(IGESCurveArchive, UnknownVersionsAreRefused)
{
    ExpectUnknownVersionsRefused(Classes());
}

TEST(IGESCurveArchive, OlderVersionsSkipWhatTheyCached)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<IGESBase>()> make;
        std::int32_t version;
        std::size_t extra;  // bytes after the fields, read and dropped
    };
    const std::vector<SClass> classes = Classes();
    const auto of = [&](const char* name) {
        for (const SClass& c : classes)
            if (std::string(c.name) == name)
                return c.make;
        return std::function<std::unique_ptr<IGESBase>()>();
    };
    const Case cases[] = {
        {"circular arc", of("circular arc"), 1, 48},
        {"conic arc", of("conic arc"), 1, 72},
        {"conic arc", of("conic arc"), 2, 76},
        {"composite curve", of("composite curve"), 1, 0},
        {"composite curve", of("composite curve"), 2, 4},
        {"ruled surface", of("ruled surface"), 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " version " + std::to_string(c.version));
        std::unique_ptr<IGESBase> saved = c.make();
        std::vector<std::uint8_t> bytes = Saved(*saved);
        std::memcpy(bytes.data(), &c.version, sizeof c.version);
        bytes.insert(bytes.end(), c.extra, 0xEE);
        CMemoryArchive archive;
        archive.Write(bytes.data(), bytes.size());
        std::unique_ptr<IGESBase> loaded = c.make();
        loaded->Load(archive);
        EXPECT_EQ(archive.BytesLeft(), 0u);
        EXPECT_EQ(Saved(*loaded), Saved(*saved));
    }
}

}  // namespace
