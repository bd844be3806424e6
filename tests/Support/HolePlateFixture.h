#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Cxyz.h"
#include "Support/IGESNumber.h"
#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Utility/DetectTopPlans.h"
#include "plans/Utility/TopEntityFixture.h"

// A 50 x 50 x 20 plate, top face at z = 20, with three holes drilled from the
// top (all along Z):
// - a through hole of diameter 6;
// - a blind hole of diameter 8 and depth 10 ending in a drill point (a cone
//   of 118 degrees, cut off at diameter kHolePlatePointTip so that its trim
//   does not collapse at the apex);
// - a counterbore of diameter 12 and depth 1 over a through hole of
//   diameter 6.
// Walls are analytic cylinders and cones trimmed by their end circles (their
// tessellations reach a little beyond the ends, as the surfaces size
// themselves with a margin), faces trimmed bilinear planes; every trim is a
// model-space polyline.
namespace HolePlate {
inline constexpr double kSize = 50;
inline constexpr double kThickness = 20;
inline const Cxyz<double> kThroughCentre{12.5, 12.5, 0};
inline const Cxyz<double> kBlindCentre{37.5, 12.5, 0};
inline const Cxyz<double> kCounterboreCentre{25, 37.5, 0};
inline constexpr double kThroughDiameter = 6;
inline constexpr double kBlindDiameter = 8;
inline constexpr double kBlindDepth = 10;
inline constexpr double kPointSemiAngle = 59;  // degrees
inline constexpr double kPointTip = 0.4;       // diameter where the cone is cut off
inline constexpr double kCounterboreDiameter = 12;
inline constexpr double kCounterboreDepth = 1;
inline constexpr int kCircleSteps = 72;

// The length of the blind hole's cone along its axis.
inline double PointLength()
{
    return (kBlindDiameter - kPointTip) / 2 /
           std::tan(kPointSemiAngle * 3.14159265358979323846 / 180);
}

// Builds the records; each Add answers the directory number of its record.
class CRecords
{
public:
    int Add(std::int32_t type, const char* status, std::int32_t form, std::string parameters)
    {
        records.push_back({type, status, 1, form, std::move(parameters)});
        return static_cast<int>(2 * records.size() - 1);
    }
    static std::string Number(double value) { return IGESReal(value, 9); }
    // A dependent polyline through the points, closed when they are.
    int Polyline(const std::vector<Cxyz<double>>& points)
    {
        std::string p = "2," + std::to_string(points.size());
        for (const Cxyz<double>& q : points)
            p += "," + Number(q.x) + "," + Number(q.y) + "," + Number(q.z);
        return Add(106, "00010000", 12, p);
    }
    // A model-space trim of the surface.
    int Boundary(int surface, const std::vector<Cxyz<double>>& points)
    {
        const int curve = Polyline(points);
        return Add(142, "00010500", 0,
                   "0," + std::to_string(surface) + ",0," + std::to_string(curve) + ",2");
    }
    // A dependent bilinear patch spanning the rectangle from corner a along
    // the edges ab and ac.
    int Patch(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& c,
              const char* status = "00010000")
    {
        const Cxyz<double> d{b.x + c.x - a.x, b.y + c.y - a.y, b.z + c.z - a.z};
        std::string p = "1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.";
        for (const Cxyz<double>& q : {a, b, c, d})
            p += "," + Number(q.x) + "," + Number(q.y) + "," + Number(q.z);
        return Add(128, status, 0, p + ",0.,1.,0.,1.");
    }
    // The trimmed surface on base with the outer loop (none for 0: the
    // base's own boundary) and inner loops.
    int Trimmed(int base, int outer, const std::vector<int>& inner)
    {
        std::string p = std::to_string(base) + (outer ? ",1," : ",0,") +
                        std::to_string(inner.size()) + "," + std::to_string(outer);
        for (const int i : inner)
            p += "," + std::to_string(i);
        return Add(144, "00000000", 0, p);
    }
    int Point(const Cxyz<double>& p)
    {
        return Add(116, "00010000", 0, Number(p.x) + "," + Number(p.y) + "," + Number(p.z));
    }
    int Direction(const Cxyz<double>& d)
    {
        return Add(123, "00010000", 0, Number(d.x) + "," + Number(d.y) + "," + Number(d.z));
    }

    std::vector<SIGESRecord> records;
};

// The circle of the diameter about centre at height z, counter-clockwise
// from +X, closed.
inline std::vector<Cxyz<double>> Circle(const Cxyz<double>& centre, double diameter, double z,
                                        bool clockwise = false)
{
    std::vector<Cxyz<double>> points;
    for (int i = 0; i <= kCircleSteps; ++i) {
        const double a = (clockwise ? -1.0 : 1.0) * 2 * 3.14159265358979323846 *
                         (i % kCircleSteps) / kCircleSteps;
        points.push_back(
            {centre.x + diameter / 2 * std::cos(a), centre.y + diameter / 2 * std::sin(a), z});
    }
    return points;
}

// A trimmed cylinder (cone when d0 != d1) about the vertical axis through
// centre, from z0 to z1.
inline int Wall(CRecords& r, const Cxyz<double>& centre, double z0, double d0, double z1, double d1)
{
    const int location = r.Point({centre.x, centre.y, z0});
    const int axis = r.Direction({0, 0, 1});
    int surface = 0;
    if (d0 == d1) {
        surface = r.Add(192, "00010000", 0,
                        std::to_string(location) + "," + std::to_string(axis) + "," +
                            CRecords::Number(d0 / 2));
    } else {
        const double semiAngle =
            std::atan((d1 - d0) / 2 / (z1 - z0)) * 180 / 3.14159265358979323846;
        surface = r.Add(194, "00010000", 0,
                        std::to_string(location) + "," + std::to_string(axis) + "," +
                            CRecords::Number(d0 / 2) + "," + CRecords::Number(semiAngle));
    }
    // Bounded by its two end circles, each once round: the surface sizes
    // itself from them, and a loop running back round the axis would make
    // the hole query take the wall for a partial one.
    return r.Trimmed(
        surface, 0,
        {r.Boundary(surface, Circle(centre, d0, z0)), r.Boundary(surface, Circle(centre, d1, z1))});
}

// A horizontal face at height z on the square from corner lo to hi, inside
// the outer loop (the square when empty) and outside the circles.
inline int Face(CRecords& r, double z, double lo0, double lo1, double hi0, double hi1,
                const std::vector<std::pair<Cxyz<double>, double>>& holes,
                std::vector<Cxyz<double>> outerLoop = {})
{
    const int base = r.Patch({lo0, lo1, z}, {hi0, lo1, z}, {lo0, hi1, z});
    if (outerLoop.empty())
        outerLoop = {{lo0, lo1, z}, {hi0, lo1, z}, {hi0, hi1, z}, {lo0, hi1, z}, {lo0, lo1, z}};
    const int outer = r.Boundary(base, outerLoop);
    std::vector<int> inner;
    for (const auto& [centre, diameter] : holes)
        inner.push_back(r.Boundary(base, Circle(centre, diameter, z)));
    return r.Trimmed(base, outer, inner);
}

inline std::vector<SIGESRecord> Records()
{
    CRecords r;
    const double s = kSize, h = kThickness;
    // The top face, the bottom face and the sides.
    Face(r, h, 0, 0, s, s,
         {{kThroughCentre, kThroughDiameter},
          {kBlindCentre, kBlindDiameter},
          {kCounterboreCentre, kCounterboreDiameter}});
    Face(r, 0, 0, 0, s, s,
         {{kThroughCentre, kThroughDiameter}, {kCounterboreCentre, kThroughDiameter}});
    r.Patch({0, 0, 0}, {s, 0, 0}, {0, 0, h}, "00000000");
    r.Patch({s, 0, 0}, {s, s, 0}, {s, 0, h}, "00000000");
    r.Patch({s, s, 0}, {0, s, 0}, {s, s, h}, "00000000");
    r.Patch({0, s, 0}, {0, 0, 0}, {0, s, h}, "00000000");
    // The through hole.
    Wall(r, kThroughCentre, 0, kThroughDiameter, h, kThroughDiameter);
    // The blind hole and its drill point.
    const double bottom = h - kBlindDepth;
    Wall(r, kBlindCentre, bottom, kBlindDiameter, h, kBlindDiameter);
    Wall(r, kBlindCentre, bottom - PointLength(), kPointTip, bottom, kBlindDiameter);
    // The counterbore, its floor and the hole below it.
    const double floor = h - kCounterboreDepth;
    Wall(r, kCounterboreCentre, floor, kCounterboreDiameter, h, kCounterboreDiameter);
    const double c = kCounterboreDiameter / 2;
    Face(r, floor, kCounterboreCentre.x - c, kCounterboreCentre.y - c, kCounterboreCentre.x + c,
         kCounterboreCentre.y + c, {{kCounterboreCentre, kThroughDiameter}},
         Circle(kCounterboreCentre, kCounterboreDiameter, floor));
    Wall(r, kCounterboreCentre, 0, kThroughDiameter, floor, kThroughDiameter);
    return r.records;
}

inline void Write(const std::filesystem::path& path)
{
    WriteIGESFile(path, Records());
}
}  // namespace HolePlate

// The keys of the plate's plans once run.
struct SHolePlatePlans
{
    CEntityKey loader = kNoEntity;
    CEntityKey topSurfaces = kNoEntity;   // Detect Top Surfaces over the loader
    CEntityKey tessellation = kNoEntity;  // surface tessellation of the top surfaces
};

// Loads the plate and tessellates its top-level faces, so that the base
// planes of the trimmed faces do not cover the holes.
class CHolePlateFixture : public CTopEntityFixture
{
protected:
    // Runs the loader, the detect top surfaces plan and the tessellation
    // plan; each must complete. workplane, when given, is the macro text of
    // the tessellation plan's "Workplane" steps.
    SHolePlatePlans LoadHolePlate(const std::string& workplane = "")
    {
        SHolePlatePlans plans;
        const std::filesystem::path path = folder / "hole-plate.igs";
        HolePlate::Write(path);
        plans.loader = Loader(path);
        plans.topSurfaces = MakePlan(kTypeDetectTopSurfacesPlan, plans.loader);
        plans.tessellation = MakePlan(kTypeSurfaceTessellationPlan, plans.topSurfaces);
        if (!workplane.empty())
            SetParameter(plans.tessellation, TessellationParam::Workplane, workplane);
        EXPECT_EQ(Run({plans.loader, plans.topSurfaces, plans.tessellation}), kPlanCompleted);
        EXPECT_EQ(StateOf(plans.loader), kPlanCompleted);
        EXPECT_EQ(StateOf(plans.topSurfaces), kPlanCompleted);
        return plans;
    }
};
