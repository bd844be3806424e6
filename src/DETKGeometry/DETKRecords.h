#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Cxyz.h"

// The records the CATIA library hands out, as this program sees them. This is
// the one place that says which fields of each record kind the reader uses.
// Pointers designate records the library owns; any of them may be null, and
// every count travels with the list it counts so the two can be checked.

namespace detk {
inline constexpr std::int32_t kAxisPlacement2D = 12;
inline constexpr std::int32_t kAxisPlacement3D = 13;
inline constexpr std::int32_t kTransformationOperator3D = 22;
inline constexpr std::int32_t kCartesianPoint = 37;
inline constexpr std::int32_t kLine = 100;
inline constexpr std::int32_t kCurve = 120;
inline constexpr std::int32_t kCircle = 111;
inline constexpr std::int32_t kEllipse = 112;
inline constexpr std::int32_t kHyperbola = 113;
inline constexpr std::int32_t kParabola = 114;
inline constexpr std::int32_t kTrimmedCurve = 130;
inline constexpr std::int32_t kPointTrim = 30;
inline constexpr std::int32_t kParameterTrim = 10000;
inline constexpr std::int32_t kQuasiUniformCurve = 122;
inline constexpr std::int32_t kBSplineCurveWithKnots = 124;
inline constexpr std::int32_t kRationalBSplineCurveWithKnots = 126;
inline constexpr std::int32_t kCompositeCurve = 160;
inline constexpr std::int32_t kCompositeCurveSegment = 170;
inline constexpr std::int32_t kOffsetCurve3D = 181;
inline constexpr std::int32_t kPlane = 201;
inline constexpr std::int32_t kCurveBoundedSurface = 222;
inline constexpr std::int32_t kBSplineSurfaceWithKnots = 231;
inline constexpr std::int32_t kRationalBSplineSurfaceWithKnots = 236;
inline constexpr std::int32_t kSurface = 237;
inline constexpr std::int32_t kDirection = -1;  // reached only through a pointer
inline constexpr std::int32_t kVector = -2;
inline constexpr std::int32_t kSewnGroup = 999;
}  // namespace detk

// The information block at the head of every full record.
struct SDetkInfo
{
    std::int32_t colourId = 0;
    std::int32_t layer = 0;
    std::int32_t blankedStatus = 0;
    std::int32_t subordinateFlag = 0;
    std::string name;  // bounded by the block, never read past its end
    std::int32_t entityNumber = -1;
};

// A point with no information block.
struct SDetkBarePoint
{
    std::int32_t dim = 3;
    Cxyz<double> xyz;
};

struct SDetkRecord
{
    explicit SDetkRecord(std::int32_t recordKind) : kind(recordKind) {}
    virtual ~SDetkRecord() = default;
    std::int32_t kind;
    SDetkInfo info;
};

// A curve select, a placement select or a surface record: the kind of the
// selected record and the record.
struct SDetkSelect
{
    std::int32_t kind = 0;
    const SDetkRecord* record = nullptr;
};

struct SDetkDirection : SDetkRecord
{
    SDetkDirection() : SDetkRecord(detk::kDirection) {}
    Cxyz<double> ratios;
};

struct SDetkVector : SDetkRecord
{
    SDetkVector() : SDetkRecord(detk::kVector) {}
    const SDetkDirection* direction = nullptr;
    double magnitude = 0;
};

struct SDetkCartesianPoint : SDetkRecord
{
    SDetkCartesianPoint() : SDetkRecord(detk::kCartesianPoint) {}
    std::int32_t dim = 3;
    Cxyz<double> coordinates;
};

struct SDetkAxisPlacement2D : SDetkRecord
{
    SDetkAxisPlacement2D() : SDetkRecord(detk::kAxisPlacement2D) {}
    const SDetkBarePoint* location = nullptr;
    const SDetkDirection* refDirection = nullptr;
};

struct SDetkAxisPlacement3D : SDetkRecord
{
    SDetkAxisPlacement3D() : SDetkRecord(detk::kAxisPlacement3D) {}
    const SDetkBarePoint* location = nullptr;
    const SDetkDirection* refDirection = nullptr;
    const SDetkDirection* axis = nullptr;
};

struct SDetkTransformationOperator3D : SDetkRecord
{
    SDetkTransformationOperator3D() : SDetkRecord(detk::kTransformationOperator3D) {}
    const SDetkDirection* axis1 = nullptr;
    const SDetkDirection* axis2 = nullptr;
    const SDetkDirection* axis3 = nullptr;
    const SDetkBarePoint* localOrigin = nullptr;
    double scale = 1;
};

struct SDetkLine : SDetkRecord
{
    SDetkLine() : SDetkRecord(detk::kLine) {}
    const SDetkBarePoint* point = nullptr;
    const SDetkBarePoint* secondPoint = nullptr;
    const SDetkVector* vector = nullptr;
};

struct SDetkCircle : SDetkRecord
{
    SDetkCircle() : SDetkRecord(detk::kCircle) {}
    const SDetkSelect* placement = nullptr;
    double radius = 0;
};

// Kinds 112 (two semi-axes), 113 (semi-axis, imaginary semi-axis) and 114
// (focal distance in first).
struct SDetkConic : SDetkRecord
{
    explicit SDetkConic(std::int32_t recordKind) : SDetkRecord(recordKind) {}
    const SDetkSelect* placement = nullptr;
    double first = 0;
    double second = 0;
};

// The first trimming select of a trim: a point (kinds 30, 37) or a parameter.
struct SDetkTrim
{
    std::int32_t kind = detk::kParameterTrim;
    const SDetkBarePoint* point = nullptr;
    double parameter = 0;
};

struct SDetkTrimmedCurve : SDetkRecord
{
    SDetkTrimmedCurve() : SDetkRecord(detk::kTrimmedCurve) {}
    const SDetkSelect* basisCurve = nullptr;
    SDetkTrim trim1, trim2;
    std::int8_t senseAgreement = 1;
    std::int32_t masterRepresentation = 0;
};

struct SDetkPlane : SDetkRecord
{
    SDetkPlane() : SDetkRecord(detk::kPlane) {}
    const SDetkAxisPlacement3D* position = nullptr;
};

// Kinds 122 (quasi-uniform: no knots), 124 (with knots) and 126 (rational,
// with knots and one weight per control point).
struct SDetkBSplineCurve : SDetkRecord
{
    explicit SDetkBSplineCurve(std::int32_t recordKind = detk::kBSplineCurveWithKnots)
        : SDetkRecord(recordKind)
    {
    }
    std::int32_t degree = 0;
    std::int32_t controlPointCount = 0;
    std::vector<const SDetkBarePoint*> controlPoints;
    std::int32_t curveForm = 5;
    std::int32_t closedCurve = 0;
    std::int32_t selfIntersect = 0;
    std::int32_t knotCount = 0;
    std::vector<std::int32_t> multiplicities;
    std::vector<double> knots;
    std::int32_t knotSpec = 1;
    std::vector<double> weights;
};

struct SDetkCompositeCurveSegment : SDetkRecord
{
    SDetkCompositeCurveSegment() : SDetkRecord(detk::kCompositeCurveSegment) {}
    std::int32_t transition = 0;
    std::int8_t sameSense = 1;
    const SDetkSelect* parentCurve = nullptr;
};

struct SDetkCompositeCurve : SDetkRecord
{
    SDetkCompositeCurve() : SDetkRecord(detk::kCompositeCurve) {}
    std::int32_t segmentCount = 0;
    std::vector<const SDetkCompositeCurveSegment*> segments;
    std::int32_t selfIntersect = 0;
};

// Kinds 231 and 236 (rational: one weight per control point).
struct SDetkBSplineSurface : SDetkRecord
{
    explicit SDetkBSplineSurface(std::int32_t recordKind = detk::kBSplineSurfaceWithKnots)
        : SDetkRecord(recordKind)
    {
    }
    std::int32_t uDegree = 0, vDegree = 0;
    std::int32_t uCount = 0, vCount = 0;
    std::vector<std::vector<const SDetkBarePoint*>> controlPoints;  // [u][v]
    std::int32_t surfaceForm = 12;
    std::int32_t uClosed = 0, vClosed = 0, selfIntersect = 0;
    std::int32_t uKnotCount = 0, vKnotCount = 0;
    std::vector<std::int32_t> uMultiplicities, vMultiplicities;
    std::vector<double> uKnots, vKnots;
    std::int32_t knotSpec = 1;
    std::vector<std::vector<double>> weights;  // [u][v]
};

struct SDetkCurveBoundedSurface : SDetkRecord
{
    SDetkCurveBoundedSurface() : SDetkRecord(detk::kCurveBoundedSurface) {}
    const SDetkSelect* basisSurface = nullptr;
    std::int32_t boundaryCount = 0;
    std::int8_t implicitOuter = 0;
};

// A unit record of a header: its kind and the code of its name.
struct SDetkUnit
{
    std::int32_t kind = 0;
    std::int32_t nameCode = 0;
};

// The part of a file header the reader keeps.
struct SDetkHeader
{
    const SDetkUnit* lengthUnit = nullptr;  // null: unitName says it
    const SDetkUnit* angleUnit = nullptr;
    std::vector<std::string> descriptions, authors, organisations, schemaIdentifiers;
    std::string implementationLevel, name, timeStamp, preprocessorVersion, originatingSystem,
        authorization, unitName, fileVersion;
    double lengthConversion = 0, angleConversion = 0;
};

// ---- CATIA V5 -------------------------------------------------------------

// A placement: rows of a 3 by 4 matrix, rotation then translation.
struct SDetkTransform
{
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    // this applied after other: the parent's placement on the left.
    SDetkTransform operator*(const SDetkTransform& other) const
    {
        SDetkTransform r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) {
                double v = j == 3 ? m[i][3] : 0;
                for (int k = 0; k < 3; ++k)
                    v += m[i][k] * other.m[k][j];
                r.m[i][j] = v;
            }
        return r;
    }
};

// A child of a product.
struct SDetkChild
{
    std::int32_t id = 0;
    std::string path;
    std::int32_t flag1 = 0, flag2 = 1;  // 0 and 1: to be read
    SDetkTransform matrix;
};

struct SDetkFace;

// Topology the shell reader hands out; it owns them. A null info means the
// library has no information for the item.
struct SDetkCoedge
{
    const SDetkInfo* info = nullptr;
    const SDetkFace* face = nullptr;
    const SDetkCoedge* adjacent = nullptr;
    SDetkSelect curve;  // in the face surface's parameter space
    std::int32_t sense = 1;
};

struct SDetkLoop
{
    const SDetkInfo* info = nullptr;
    const SDetkFace* face = nullptr;
    bool isOuter = false;
    std::vector<const SDetkCoedge*> coedges;
};

struct SDetkFace
{
    const SDetkInfo* info = nullptr;
    SDetkSelect surface;  // the record's own information block names the face
    bool initFails = false;
    std::int32_t sense = 1;
    std::vector<const SDetkLoop*> loops;
};

struct SDetkShell
{
    std::int32_t blankedStatus = 0;
    std::vector<const SDetkFace*> faces;
};
