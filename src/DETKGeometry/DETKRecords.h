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

struct SDetkBoundaryCurve;

struct SDetkCurveBoundedSurface : SDetkRecord
{
    SDetkCurveBoundedSurface() : SDetkRecord(detk::kCurveBoundedSurface) {}
    const SDetkSelect* basisSurface = nullptr;
    std::int32_t boundaryCount = 0;
    // Read by the V5 form only; the V4 form asks the library for boundaries.
    std::vector<const SDetkBoundaryCurve*> boundaries;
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

// ---- Further point, placement and analytic curve records ------------------

namespace detk {
inline constexpr std::int32_t kTransformationOperator = 20;
inline constexpr std::int32_t kTransformationOperator2D = 21;
inline constexpr std::int32_t kConic = 110;
}  // namespace detk

// A conic of kind 110 is an SDetkConic that holds only its placement select.
// The library keeps that record's information block 8 bytes further in than
// other records'; info holds the block found there.

// A trimming select on its own has the shape of a trim's first select, so it
// is an SDetkTrim: kind 37 a point, 10000 a parameter, any other neither.

struct SDetkTransformationOperator2D : SDetkRecord
{
    SDetkTransformationOperator2D() : SDetkRecord(detk::kTransformationOperator2D) {}
    const SDetkDirection* axis1 = nullptr;
    const SDetkDirection* axis2 = nullptr;
    const SDetkBarePoint* localOrigin = nullptr;
    double scale = 1;
};

// What replicas refer to: subKind 20 holds a plain operator in this record's
// own fields; 21 and 22 designate an operator 2D or 3D record in selected.
struct SDetkTransformation : SDetkRecord
{
    SDetkTransformation() : SDetkRecord(detk::kTransformationOperator) {}
    std::int32_t subKind = detk::kTransformationOperator;
    const SDetkRecord* selected = nullptr;
    const SDetkDirection* axis1 = nullptr;
    const SDetkDirection* axis2 = nullptr;
    const SDetkBarePoint* localOrigin = nullptr;
    double scale = 1;
};

// ---- Polylines, B-spline curves without knots, curves on surfaces, pcurves
// and geometric sets ----------------------------------------------------------

namespace detk {
inline constexpr std::int32_t kPolyline = 101;
inline constexpr std::int32_t kBSplineCurve = 127;
inline constexpr std::int32_t kPCurve = 140;
inline constexpr std::int32_t kCompositeCurveOnSurface = 161;
inline constexpr std::int32_t kBoundaryCurve = 162;
inline constexpr std::int32_t kOuterBoundaryCurve = 163;
inline constexpr std::int32_t kSurfaceCurve = 190;
inline constexpr std::int32_t kIntersectionCurve = 191;
inline constexpr std::int32_t kSeamCurve = 192;
inline constexpr std::int32_t kGeometricCurveSet = 260;
inline constexpr std::int32_t kGeometricSetReplica = 261;
inline constexpr std::int32_t kGeometricSet = 262;
inline constexpr std::int32_t kPipe = 395;  // turned into a set by the library
// Reached only through a pointer of the record that uses them.
inline constexpr std::int32_t kDefinitionalRepresentation = -3;
inline constexpr std::int32_t kParametricRepresentationContext = -4;
}  // namespace detk

// A curve select (kind 120) or surface select (kind 237) standing as a record
// of its own, where a select of selects designates it.
struct SDetkCurveReference : SDetkRecord
{
    SDetkCurveReference() : SDetkRecord(detk::kCurve) {}
    SDetkSelect select;
};

struct SDetkSurfaceReference : SDetkRecord
{
    SDetkSurfaceReference() : SDetkRecord(detk::kSurface) {}
    SDetkSelect select;
};

struct SDetkPolyline : SDetkRecord
{
    SDetkPolyline() : SDetkRecord(detk::kPolyline) {}
    std::int32_t pointCount = 0;
    std::vector<const SDetkBarePoint*> points;
};

struct SDetkCompositeCurveOnSurface : SDetkCompositeCurve
{
    SDetkCompositeCurveOnSurface() { kind = detk::kCompositeCurveOnSurface; }
};

// Kinds 162 and 163. A boundary of sub-kind 163 hands over to the outer
// boundary record it designates.
struct SDetkBoundaryCurve : SDetkCompositeCurve
{
    explicit SDetkBoundaryCurve(std::int32_t recordKind = detk::kBoundaryCurve)
    {
        kind = recordKind;
    }
    std::int32_t subKind = -1;
    const SDetkBoundaryCurve* outer = nullptr;
};

// Kinds 190 (whose sub-kinds 191 and 192 hand over to the record in sub), 191
// and 192. The associated geometry are pcurve-or-surface selects: kind 140
// with an SDetkPCurve, kind 237 with an SDetkSurfaceReference.
struct SDetkSurfaceCurve : SDetkRecord
{
    explicit SDetkSurfaceCurve(std::int32_t recordKind = detk::kSurfaceCurve)
        : SDetkRecord(recordKind)
    {
    }
    std::int32_t subKind = 0;
    const SDetkSurfaceCurve* sub = nullptr;
    const SDetkSelect* curve3d = nullptr;
    std::int32_t associatedCount = 0;
    std::vector<const SDetkSelect*> associated;
    std::int32_t masterRepresentation = 0;
};

// Items are representation-item selects.
struct SDetkDefinitionalRepresentation : SDetkRecord
{
    SDetkDefinitionalRepresentation() : SDetkRecord(detk::kDefinitionalRepresentation) {}
    std::int32_t itemCount = 0;
    std::vector<const SDetkSelect*> items;
};

struct SDetkPCurve : SDetkRecord
{
    SDetkPCurve() : SDetkRecord(detk::kPCurve) {}
    const SDetkSelect* basisSurface = nullptr;
    const SDetkDefinitionalRepresentation* reference = nullptr;
};

struct SDetkParametricRepresentationContext : SDetkRecord
{
    SDetkParametricRepresentationContext() : SDetkRecord(detk::kParametricRepresentationContext) {}
    std::string identifier, type;  // narrow texts
    std::int32_t dimension = 0;
};

// Kind 262: of sub-kind 260 or 261 it hands over to the curve set or replica
// record in sub; else its elements are set-element selects.
struct SDetkGeometricSet : SDetkRecord
{
    SDetkGeometricSet() : SDetkRecord(detk::kGeometricSet) {}
    std::int32_t subKind = 0;
    const SDetkRecord* sub = nullptr;
    std::int32_t elementCount = 0;
    std::vector<const SDetkSelect*> elements;
};

struct SDetkGeometricCurveSet : SDetkRecord
{
    SDetkGeometricCurveSet() : SDetkRecord(detk::kGeometricCurveSet) {}
    std::int32_t elementCount = 0;
    std::vector<const SDetkSelect*> elements;
};

struct SDetkGeometricSetReplica : SDetkRecord
{
    SDetkGeometricSetReplica() : SDetkRecord(detk::kGeometricSetReplica) {}
    const SDetkGeometricSet* parentSet = nullptr;
    const SDetkRecord* transformation = nullptr;  // an SDetkTransformation
};

// ---- Shells, faces, loops and edges -----------------------------------------

namespace detk {
inline constexpr std::int32_t kEdgeCurve = 310;
inline constexpr std::int32_t kOrientedEdge = 311;
inline constexpr std::int32_t kEdgeLoop = 321;
inline constexpr std::int32_t kFaceOuterBound = 331;  // every other bound kind: an ordinary bound
inline constexpr std::int32_t kOrientedFace = 333;
inline constexpr std::int32_t kAdvancedFace = 334;
inline constexpr std::int32_t kOpenShell = 342;
inline constexpr std::int32_t kClosedShell = 344;
}  // namespace detk

// Shell, loop, edge and point references are selects: the kind of the
// referred record and the record.

// A face reference; a curve-bounded surface, when there is one, stands for
// the face whatever its kind.
struct SDetkFaceReference
{
    std::int32_t kind = 0;
    const SDetkRecord* record = nullptr;
    const SDetkRecord* curveBoundedSurface = nullptr;
};

// Kinds 342 (open shell) and 344 (closed shell).
struct SDetkConnectedFaceSet : SDetkRecord
{
    explicit SDetkConnectedFaceSet(std::int32_t recordKind = detk::kClosedShell)
        : SDetkRecord(recordKind)
    {
    }
    std::int32_t faceCount = 0;
    std::vector<const SDetkFaceReference*> faces;
};

// The bound kind is the record kind: 331 an outer bound, any other an
// ordinary one.
struct SDetkFaceBound : SDetkRecord
{
    explicit SDetkFaceBound(std::int32_t boundKind = detk::kFaceOuterBound) : SDetkRecord(boundKind)
    {
    }
    const SDetkSelect* loop = nullptr;
    std::uint8_t orientation = 1;
};

struct SDetkBoundedFace : SDetkRecord
{
    explicit SDetkBoundedFace(std::int32_t recordKind) : SDetkRecord(recordKind) {}
    std::int32_t boundCount = 0;
    std::vector<const SDetkFaceBound*> bounds;
};

struct SDetkOrientedFace : SDetkBoundedFace
{
    SDetkOrientedFace() : SDetkBoundedFace(detk::kOrientedFace) {}
    const SDetkFaceReference* faceElement = nullptr;
    std::uint8_t orientation = 1;
};

struct SDetkAdvancedFace : SDetkBoundedFace
{
    SDetkAdvancedFace() : SDetkBoundedFace(detk::kAdvancedFace) {}
    const SDetkSelect* faceGeometry = nullptr;  // a surface record
    std::uint8_t sameSense = 1;
};

// A vertex is its point.
struct SDetkVertex
{
    const SDetkBarePoint* point = nullptr;
};

struct SDetkEdge : SDetkRecord
{
    explicit SDetkEdge(std::int32_t recordKind) : SDetkRecord(recordKind) {}
    const SDetkVertex* start = nullptr;
    const SDetkVertex* end = nullptr;
};

struct SDetkOrientedEdge : SDetkEdge
{
    SDetkOrientedEdge() : SDetkEdge(detk::kOrientedEdge) {}
    const SDetkSelect* edgeElement = nullptr;  // an edge reference
    std::uint8_t orientation = 1;
};

struct SDetkEdgeCurve : SDetkEdge
{
    SDetkEdgeCurve() : SDetkEdge(detk::kEdgeCurve) {}
    const SDetkSelect* edgeGeometry = nullptr;  // a curve select
    std::uint8_t sameSense = 1;
};

struct SDetkEdgeLoop : SDetkRecord
{
    SDetkEdgeLoop() : SDetkRecord(detk::kEdgeLoop) {}
    std::int32_t edgeCount = 0;
    std::vector<const SDetkOrientedEdge*> edges;
};

// ---- V4 top-level walk: sewn groups -------------------------------------------

// A sewn group (type codes 13 and 7): the indices of its member entities,
// with the count the record gives.
struct SDetkSewnGroup : SDetkRecord
{
    SDetkSewnGroup() : SDetkRecord(detk::kSewnGroup) {}
    std::int32_t count = 0;
    std::vector<std::int32_t> indices;
};

// ---- surfaces, and the curves converted beside them ------------------------
// Kinds 121, 123 and 125 are SDetkBSplineCurve records, kinds 230 and 232 to
// 235 SDetkBSplineSurface records.

namespace detk {
inline constexpr std::int32_t kNestedCurve = 119;
inline constexpr std::int32_t kUniformCurve = 121;
inline constexpr std::int32_t kBezierCurve = 123;
inline constexpr std::int32_t kRationalBSplineCurve = 125;
inline constexpr std::int32_t kCurveReplica = 150;
inline constexpr std::int32_t kOffsetCurve2D = 180;
inline constexpr std::int32_t kCylindricalSurface = 202;
inline constexpr std::int32_t kConicalSurface = 203;
inline constexpr std::int32_t kSphericalSurface = 204;
inline constexpr std::int32_t kToroidalSurface = 205;
inline constexpr std::int32_t kSweptSurface = 210;
inline constexpr std::int32_t kSurfaceOfLinearExtrusion = 211;
inline constexpr std::int32_t kSurfaceOfRevolution = 212;
inline constexpr std::int32_t kRuledSurface = 213;
inline constexpr std::int32_t kRectangularCompositeSurface = 220;
inline constexpr std::int32_t kRectangularTrimmedSurface = 221;
inline constexpr std::int32_t kSurfacePatch = 223;
inline constexpr std::int32_t kBSplineSurface = 230;
inline constexpr std::int32_t kUniformSurface = 232;
inline constexpr std::int32_t kQuasiUniformSurface = 233;
inline constexpr std::int32_t kBezierSurface = 234;
inline constexpr std::int32_t kRationalBSplineSurface = 235;
inline constexpr std::int32_t kOffsetSurface = 240;
inline constexpr std::int32_t kParametricSurface = 245;
inline constexpr std::int32_t kSurfaceReplica = 250;
inline constexpr std::int32_t kNestedSurface = 251;
inline constexpr std::int32_t kAxis1Placement = -11;  // reached only through a pointer
inline constexpr std::int32_t kParametricPatch = -12;
}  // namespace detk

// Kinds 119 (a curve select) and 251 (a surface select) wrapping another.
struct SDetkNested : SDetkRecord
{
    explicit SDetkNested(std::int32_t recordKind) : SDetkRecord(recordKind) {}
    const SDetkSelect* reference = nullptr;
};

struct SDetkCurveReplica : SDetkRecord
{
    SDetkCurveReplica() : SDetkRecord(detk::kCurveReplica) {}
    const SDetkSelect* parentCurve = nullptr;
    const SDetkTransformation* transformation = nullptr;
};

struct SDetkOffsetCurve2D : SDetkRecord
{
    SDetkOffsetCurve2D() : SDetkRecord(detk::kOffsetCurve2D) {}
    const SDetkSelect* basisCurve = nullptr;
    double distance = 0;
    std::int32_t selfIntersect = 0;
};

// Kinds 202 (radius), 203 (radius, semi-angle), 204 (radius) and 205 (major
// radius, minor radius).
struct SDetkElementarySurface : SDetkRecord
{
    explicit SDetkElementarySurface(std::int32_t recordKind) : SDetkRecord(recordKind) {}
    const SDetkAxisPlacement3D* position = nullptr;
    double first = 0;
    double second = 0;
};

struct SDetkAxis1Placement : SDetkRecord
{
    SDetkAxis1Placement() : SDetkRecord(detk::kAxis1Placement) {}
    const SDetkBarePoint* location = nullptr;
    const SDetkDirection* axis = nullptr;
};

// Kind 210: subKind 210 or -1 is a swept surface of its own; 211 and 212
// name the record in `swept` as an extrusion or a revolution.
struct SDetkSweptSurface : SDetkRecord
{
    SDetkSweptSurface() : SDetkRecord(detk::kSweptSurface) {}
    std::int32_t subKind = detk::kSweptSurface;
    const SDetkRecord* swept = nullptr;
    const SDetkSelect* sweptCurve = nullptr;
};

struct SDetkSurfaceOfLinearExtrusion : SDetkRecord
{
    SDetkSurfaceOfLinearExtrusion() : SDetkRecord(detk::kSurfaceOfLinearExtrusion) {}
    const SDetkSelect* sweptCurve = nullptr;
    const SDetkVector* extrusionAxis = nullptr;
};

struct SDetkSurfaceOfRevolution : SDetkRecord
{
    SDetkSurfaceOfRevolution() : SDetkRecord(detk::kSurfaceOfRevolution) {}
    const SDetkSelect* sweptCurve = nullptr;
    const SDetkAxis1Placement* axisPosition = nullptr;
};

struct SDetkRuledSurface : SDetkRecord
{
    SDetkRuledSurface() : SDetkRecord(detk::kRuledSurface) {}
    const SDetkSelect* curve1 = nullptr;
    const SDetkSelect* curve2 = nullptr;
    std::int8_t sense = 0;  // 0: the two curves run the same way
    double ranges[6] = {};
};

struct SDetkOffsetSurface : SDetkRecord
{
    SDetkOffsetSurface() : SDetkRecord(detk::kOffsetSurface) {}
    const SDetkSelect* basisSurface = nullptr;
    double distance = 0;
    const SDetkDirection* offsetDirection = nullptr;
    std::int32_t selfIntersect = 0;
};

struct SDetkSurfaceReplica : SDetkRecord
{
    SDetkSurfaceReplica() : SDetkRecord(detk::kSurfaceReplica) {}
    const SDetkSelect* parentSurface = nullptr;
    const SDetkTransformationOperator3D* transformation = nullptr;
};

struct SDetkRectangularTrimmedSurface : SDetkRecord
{
    SDetkRectangularTrimmedSurface() : SDetkRecord(detk::kRectangularTrimmedSurface) {}
    const SDetkSelect* basisSurface = nullptr;
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    std::int8_t usense = 1, vsense = 1;
};

// Its parent is a bounded-surface select.
struct SDetkSurfacePatch : SDetkRecord
{
    SDetkSurfacePatch() : SDetkRecord(detk::kSurfacePatch) {}
    const SDetkSelect* parentSurface = nullptr;
    std::int32_t uTransition = 0, vTransition = 0;
    std::int8_t uSense = 1, vSense = 1;
};

struct SDetkRectangularCompositeSurface : SDetkRecord
{
    SDetkRectangularCompositeSurface() : SDetkRecord(detk::kRectangularCompositeSurface) {}
    std::int32_t nU = 0, nV = 0;
    std::vector<std::vector<const SDetkSurfacePatch*>> patches;  // [u][v]
};

// Coefficient grids [u][v] of a polynomial patch.
struct SDetkParametricPatch : SDetkRecord
{
    SDetkParametricPatch() : SDetkRecord(detk::kParametricPatch) {}
    std::int32_t uCount = 0, vCount = 0;
    std::vector<std::vector<double>> x, y, z;
    std::int32_t sourceValue1 = 0, sourceValue2 = 0;
    double sourceReals[4] = {};
};

struct SDetkParametricSurface : SDetkRecord
{
    SDetkParametricSurface() : SDetkRecord(detk::kParametricSurface) {}
    std::int8_t sourceFlag = 0;
    std::int32_t sourceValue1 = 0, sourceValue2 = 0;
    std::int32_t rowCount = 0, columnCount = 0;
    std::vector<std::vector<const SDetkParametricPatch*>> patches;  // [row][column]
    double uStart = 0, uEnd = 0, vStart = 0, vEnd = 0;
};
