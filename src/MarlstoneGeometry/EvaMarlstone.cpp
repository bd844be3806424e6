/*
 * Turns stored Marlstone entities into evaluators that answer for points, derivatives, ranges,
 * breakpoints and arcs. The constructors do the reading: each checks the type of its entity, then
 * copies the numbers or builds evaluators for the entities named in it, so the methods here work
 * from what was set up at construction. A face builds its surface first and hands it to its loops,
 * while a loop or composite curve joins its members into one chain and takes its range from that
 * chain. The B-splines load their data into a generic base class, and the analytic surfaces share
 * a copied frame. Points and vectors computed here pass through the evaluator's transform on their
 * way out.
 */
#include "MarlstoneGeometry/EvaMarlstone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorMessages.h"
#include "Evaluator/SubEvaluators.h"
#include "MarlstoneGeometry/MarlstoneEntities.h"
#include "MarlstoneGeometry/MarlstoneMessages.h"
#include "Templates/EntityHolder.h"

namespace {
// These names, with the line numbers given at each call, are the location an exception reports.
// They are plain constants, so moving code in this file does not change what is reported.
constexpr const char* kBoundarySource = "MarlstoneGeometry\\EvaMarlstoneBoundary";
constexpr const char* kCompositeSource = "MarlstoneGeometry\\EvaMarlstoneCompositeCurve";
constexpr const char* kCurveSource = "MarlstoneGeometry\\EvaMarlstoneBSplineCurve";
constexpr const char* kSurfaceSource = "MarlstoneGeometry\\EvaMarlstoneBSplineSurface";
constexpr const char* kPlaneSource = "MarlstoneGeometry\\EvaMarlstonePlane";
constexpr const char* kCylinderSource = "MarlstoneGeometry\\EvaMarlstoneCylinder";
constexpr const char* kConeSource = "MarlstoneGeometry\\EvaMarlstoneCone";
constexpr const char* kFaceSource = "MarlstoneGeometry\\EvaMarlstoneFace";
// The generic B-spline's own place for a knot sequence that falls.
constexpr const char* kGenericCurveSource = "evaluator\\EvaRationalBSplineCurve";
constexpr int kGenericKnotsLine = 208;
constexpr int kEmptyChainLine = 42;

// Gives the evaluator's entity as a T, by reference and without a copy. A null entity and one of
// another type both make the dynamic_cast yield null, so both end in the same exception.
template <class T> const T& EntityAs(const EvaBase& evaluator, const char* source, int line)
{
    const auto* entity = dynamic_cast<const T*>(evaluator.GetEntity());
    if (!entity)
        ThrowSourceLocationException(source, line, kMsgEntityWrongTypeInEvaluator);
    return *entity;
}

// Builds one curve evaluator per key, in the order of the keys, which is the order the chain joins
// them in. An empty list is refused here, so a chain is not built from nothing.
TArray<EvaluatorHolder<EvaCurve>> MemberEvaluators(CEntityDatabase& database,
                                                   const std::vector<CEntityKey>& keys,
                                                   std::int32_t depth, const char* source)
{
    if (keys.empty())
        ThrowSourceLocationException(source, kEmptyChainLine, kMsgBadInputData);
    TArray<EvaluatorHolder<EvaCurve>> members;
    for (const CEntityKey key : keys)
        members.push_back(CreateCurveEvaluatorHolder(database, key, depth));
    return members;
}

// Equal neighbours pass, since repeated knots are normal in a B-spline. An empty list or a single
// value has no pair to compare and also passes.
bool NeverFalls(const std::vector<double>& knots)
{
    // The test is written as "not greater or equal" so that a NaN beside another knot fails too; a
    // plain "less than" would let it through.
    for (std::size_t i = 1; i < knots.size(); ++i)
        if (!(knots[i] >= knots[i - 1]))
            return false;
    return true;
}

// Numbers the stored knots from -degree, so that stored value i becomes knot i - degree. With
// degree 2 and the values 0 1 2 3 4 5 6, knot 0 is the third value, 2, and the two before it are
// knots -2 and -1.
KnotVector KnotsFrom(const std::vector<double>& values, std::int32_t degree)
{
    KnotVector knots;
    knots.start = -degree;
    knots.knots.assign(values.begin(), values.end());
    return knots;
}

// A vector of zero length comes back as it is, which avoids a division by zero. Callers then get a
// zero direction, and OnAxis with that direction gives back its point o.
Cxyz<double> Unit(const Cxyz<double>& v)
{
    const double length = Length(v);
    return length == 0 ? v : v / length;
}

// The foot of p on the line through o along the unit d.
Cxyz<double> OnAxis(const Cxyz<double>& o, const Cxyz<double>& d, const Cxyz<double>& p)
{
    // The dot product is the distance along the line only because d has unit length. For o =
    // (0,0,0), d = (0,0,1) and p = (3,0,5) it is 5, and the foot is (0,0,5).
    return o + d * Dot(p - o, d);
}
}  // namespace

// -- boundary --

EvaMarlstoneBoundary::EvaMarlstoneBoundary(CEntityDatabase& database, const CEntityKey& key,
                                           const CEntityKey& workPlaneKey, std::int32_t depth,
                                           const CEntityKey& placementKey,
                                           const CEvaluatorHolder& surface)
    : EvaChainPCurve(database, key, workPlaneKey, depth, placementKey)
{
    const auto& boundary = EntityAs<CMarlstoneBoundary>(*this, kBoundarySource, 35);
    m_chain.Build(MemberEvaluators(database, boundary.curveKeys, GetDepth(), kBoundarySource));
    // The chain must be built before its ends are read. The range is the chain's own, so Position
    // and Derivative can pass t on without shifting it.
    SetRange(m_chain.Start(), m_chain.End());
    // The model-space flag is not kept. InParameterSpace reads the representation instead, so this
    // setting decides which branch the three methods below take.
    if (!boundary.modelSpace)
        SetRepresentation(kParameterSpace);
    // A surface handed in by the caller wins over the boundary's own key, so the loops of a face
    // share the surface the face has built.
    if (surface)
        SetSurface(surface);
    // Curves in space need no surface: only one named, or one the curves
    // lie in, is built.
    else if (!boundary.modelSpace || boundary.surfaceKey != kNoEntity)
        SetSurface(CreateSurfaceEvaluatorHolder(database, boundary.surfaceKey, GetDepth()));
}

Cxyz<double> EvaMarlstoneBoundary::Position(double t)
{
    if (InParameterSpace())
        return EvaChainPCurve::Position(t);
    return TransformPoint(m_chain.Position(t));
}

// In space the derivative goes through TransformVector, not TransformPoint: a direction must turn
// with the placement but not be moved by it.
Cxyz<double> EvaMarlstoneBoundary::Derivative(double t, std::int32_t side)
{
    if (InParameterSpace())
        return EvaChainPCurve::Derivative(t, side);
    return TransformVector(m_chain.Derivative(t, side));
}

bool EvaMarlstoneBoundary::GetArcData(double t, Cxyz<double>& centre, bool& clockwise,
                                      std::int32_t& count)
{
    if (InParameterSpace())
        return EvaChainPCurve::GetArcData(t, centre, clockwise, count);
    // A chain with a gap reports no arc at any t, even where the member at t is an arc itself.
    if (m_chain.HasGap())
        return false;
    const bool isArc = m_chain.MemberArcData(t, centre, clockwise, count);
    // The centre and sense found so far belong to the untransformed member. They are passed on
    // with the answer so that they agree with the points Position gives out.
    return TransformArcData(isArc, centre, clockwise);
}

// -- composite curve --

EvaMarlstoneCompositeCurve::EvaMarlstoneCompositeCurve(CEntityDatabase& database,
                                                       const CEntityKey& key,
                                                       const CEntityKey& workPlaneKey,
                                                       std::int32_t depth,
                                                       const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey)
{
    const auto& composite = EntityAs<CMarlstoneCompositeCurve>(*this, kCompositeSource, 35);
    m_chain.Build(MemberEvaluators(database, composite.segmentKeys, GetDepth(), kCompositeSource));
    SetRange(m_chain.Start(), m_chain.End());
}

// Breakpoints are values of t, which a placement does not alter, so the chain's list is given out
// untransformed.
std::int64_t EvaMarlstoneCompositeCurve::GetBreakpoints(TArray<double>& list)
{
    return m_chain.GetBreakpoints(list);
}

Cxyz<double> EvaMarlstoneCompositeCurve::Position(double t)
{
    return TransformPoint(m_chain.Position(t));
}

Cxyz<double> EvaMarlstoneCompositeCurve::Derivative(double t, std::int32_t side)
{
    return TransformVector(m_chain.Derivative(t, side));
}

bool EvaMarlstoneCompositeCurve::GetArcData(double t, Cxyz<double>& centre, bool& clockwise,
                                            std::int32_t& count)
{
    if (m_chain.HasGap())
        return false;
    const bool isArc = m_chain.MemberArcData(t, centre, clockwise, count);
    return TransformArcData(isArc, centre, clockwise);
}

// -- B-splines --

EvaMarlstoneBSplineCurve::EvaMarlstoneBSplineCurve(CEntityDatabase& database, const CEntityKey& key,
                                                   const CEntityKey& workPlaneKey,
                                                   std::int32_t depth,
                                                   const CEntityKey& placementKey)
    : EvaRationalBSplineCurve(database, key, workPlaneKey, depth, placementKey)
{
    const auto& c = EntityAs<CMarlstoneBSplineCurve>(*this, kCurveSource, 23);
    const auto n = static_cast<std::int32_t>(c.controlPoints.size());
    const std::int32_t p = c.degree;
    // The arguments are the last point index, the degree and the index of the knot that ends the
    // range. Four points of degree 3 give 3, 3 and 1, a single span.
    SetSizes(n - 1, p, n - p);
    SetControlPointList(TArray<Cxyz<double>>(c.controlPoints.begin(), c.controlPoints.end()));
    // Set whatever the data, so a curve whose first and last points coincide is still marked as
    // not closed.
    closed = false;
    // The generic set-up would mend a falling run; kernel data that falls is refused.
    if (!NeverFalls(c.knots))
        ThrowSourceLocationException(kGenericCurveSource, kGenericKnotsLine, kMsgBadInputData);
    const KnotVector knots = KnotsFrom(c.knots, p);
    SetKnots(knots);
    // An empty weight list means a non-rational curve, in which every point counts with weight 1.
    if (c.weights.empty())
        SetUnitWeights();
    else
        SetWeights(false, TArray<double>(c.weights.begin(), c.weights.end()));
    // For four points of degree 2 on the knots 0 1 2 3 4 5 6, the range runs from knot 0 to knot
    // 2, that is from 2 to 4. The knots outside it still shape the curve but are not part of the
    // range.
    SetParameterRange(knots.At(0), knots.At(n - p));
}

EvaMarlstoneBSplineSurface::EvaMarlstoneBSplineSurface(CEntityDatabase& database,
                                                       const CEntityKey& key,
                                                       const CEntityKey& workPlaneKey,
                                                       std::int32_t depth,
                                                       const CEntityKey& placementKey)
    : EvaRationalBSplineSurface(database, key, workPlaneKey, depth, placementKey)
{
    const auto& s = EntityAs<CMarlstoneBSplineSurface>(*this, kSurfaceSource, 24);
    // The counts are narrowed here ahead of the check below, but nU and nV are not used until it
    // has passed.
    const auto nU = static_cast<std::int32_t>(s.countU);
    const auto nV = static_cast<std::int32_t>(s.countV);
    // Counts that do not describe the stored points would read past them.
    if (s.countU <= 0 || s.countV <= 0 || s.countU > (1 << 20) || s.countV > (1 << 20) ||
        static_cast<std::size_t>(s.countU * s.countV) != s.controlPoints.size())
        ThrowSourceLocationException(kSurfaceSource, 30, kMsgBadInputData);
    // The same three sizes as for the curve, first for U and then for V. A net of 5 by 4 points
    // with degrees 3 and 2 gives 4, 3, 2 and 3, 2, 2.
    SetSizes(nU - 1, s.degreeU, nU - s.degreeU, nV - 1, s.degreeV, nV - s.degreeV);
    SetControlPointList(TArray<Cxyz<double>>(s.controlPoints.begin(), s.controlPoints.end()));
    const KnotVector u = KnotsFrom(s.knotsU, s.degreeU);
    const KnotVector v = KnotsFrom(s.knotsV, s.degreeV);
    SetKnots(u, v);
    if (s.weights.empty())
        SetUnitWeights();
    else
        SetWeights(false, TArray<double>(s.weights.begin(), s.weights.end()));
    SetParameterRange(u.At(0), u.At(nU - s.degreeU), v.At(0), v.At(nV - s.degreeV));
}

// -- analytic surfaces --

EvaMarlstoneAnalyticSurface::EvaMarlstoneAnalyticSurface(
    CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
    std::int32_t depth, const CEntityKey& placementKey, const char* source, std::int32_t line)
    : EvaSurface(database, key, workPlaneKey, depth, placementKey)
{
    // This checks for the common analytic type, which is enough to read the frame and ranges. Each
    // derived constructor checks again for its own type.
    const auto& surface = EntityAs<CMarlstoneAnalyticSurface>(*this, source, line);
    {
        // The inner block ends the life of the frame holder as soon as its vectors are copied. The
        // axes are taken as stored, without normalising, so radii and angles come out true only
        // for perpendicular axes of unit length.
        const CEntityHolderR<CMarlstoneCoordinateSystem> frame(&database,
                                                               surface.coordinateSystemKey);
        m_origin = frame->origin;
        m_x = frame->xAxis;
        m_y = frame->yAxis;
        m_z = frame->zAxis;
    }
    SetURange(surface.uStart, surface.uEnd);
    SetVRange(surface.vStart, surface.vEnd);
}

std::int32_t EvaMarlstoneAnalyticSurface::GetBreakpointsU(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetUStart(), GetUEnd());
}

std::int32_t EvaMarlstoneAnalyticSurface::GetBreakpointsV(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetVStart(), GetVEnd());
}

// At u = 0 this is X and at a quarter turn it is Y. The cylinder and cone scale it by their
// radius.
Cxyz<double> EvaMarlstoneAnalyticSurface::Radial(double u) const
{
    return m_x * std::cos(u) + m_y * std::sin(u);
}

Cxyz<double> EvaMarlstoneAnalyticSurface::RadialDerivative(double u) const
{
    return m_x * -std::sin(u) + m_y * std::cos(u);
}

// Finds the axis by sampling, through the virtual Position, so the derived surface supplies the
// shape. For a cone with tangent 0.5 and v from 2 to 4, the points at V start are (1,0,2) and
// (-1,0,2) in the frame; their middle is (0,0,2) and the diameter 2. At V end the middle is
// (0,0,4) and the diameter 4.
std::int32_t EvaMarlstoneAnalyticSurface::AxisAnswer(SAxisSegment& axis, double& firstDiameter,
                                                     double& secondDiameter, bool& straightIsU,
                                                     bool& exact)
{
    const Cxyz<double> o = TransformPoint(m_origin);
    const double vs = GetVStart();
    const double ve = GetVEnd();
    constexpr double kHalfTurn = std::numbers::pi;
    // The angles 0 and half a turn lie opposite each other on the full circle. They are used
    // whatever the U range is, because points at the ends of a partial range need not be opposite.
    const Cxyz<double> a0 = Position(0, vs), a1 = Position(kHalfTurn, vs);
    const Cxyz<double> b0 = Position(0, ve), b1 = Position(kHalfTurn, ve);
    const Cxyz<double> ma = (a0 + a1) * 0.5;
    const Cxyz<double> mb = (b0 + b1) * 0.5;
    // If V start equals V end the middles coincide, the direction is zero and both axis ends fall
    // on the transformed frame origin.
    const Cxyz<double> d = Unit(mb - ma);
    axis.start = TransformToOutput(OnAxis(o, d, ma));
    axis.end = TransformToOutput(OnAxis(o, d, mb));
    // Each diameter is measured between points already taken to output, so a scale in the
    // transforms is part of it.
    firstDiameter = Length(TransformToOutput(a0) - TransformToOutput(a1));
    secondDiameter = Length(TransformToOutput(b0) - TransformToOutput(b1));
    // The straight lines of the surface run along v, with u going round.
    straightIsU = false;
    exact = true;
    return 2;
}

EvaMarlstonePlane::EvaMarlstonePlane(CEntityDatabase& database, const CEntityKey& key,
                                     const CEntityKey& workPlaneKey, std::int32_t depth,
                                     const CEntityKey& placementKey)
    : EvaMarlstoneAnalyticSurface(database, key, workPlaneKey, depth, placementKey, kPlaneSource,
                                  24)
{
    // Called for its check alone; the result is dropped, as a plane needs nothing beyond the frame
    // and ranges the base class has read.
    EntityAs<CMarlstonePlane>(*this, kPlaneSource, 24);
}

Cxyz<double> EvaMarlstonePlane::DerivativeU(double, double)
{
    return TransformVector(m_x);
}

Cxyz<double> EvaMarlstonePlane::DerivativeV(double, double)
{
    return TransformVector(m_y);
}

// Here u and v are lengths, not angles: (2, 3) is the origin plus 2 X plus 3 Y. Z plays no part.
Cxyz<double> EvaMarlstonePlane::Position(double u, double v)
{
    return TransformPoint(m_origin + m_x * u + m_y * v);
}

EvaMarlstoneCylinder::EvaMarlstoneCylinder(CEntityDatabase& database, const CEntityKey& key,
                                           const CEntityKey& workPlaneKey, std::int32_t depth,
                                           const CEntityKey& placementKey)
    : EvaMarlstoneAnalyticSurface(database, key, workPlaneKey, depth, placementKey, kCylinderSource,
                                  26)
{
    m_radius = EntityAs<CMarlstoneCylinder>(*this, kCylinderSource, 26).radius;
}

std::int32_t EvaMarlstoneCylinder::DetectCylinderOrCone(const double&, const double&, const bool&,
                                                        SAxisSegment& axis, double& firstDiameter,
                                                        double& secondDiameter, bool& straightIsU,
                                                        bool& exact)
{
    // The axis through the sections' feet at U start, both diameters from V start.
    const Cxyz<double> o = TransformPoint(m_origin);
    const double us = GetUStart();
    // These two points share the same u, so the line between them is a ruling parallel to the
    // axis. With radius 3 and v from 1 to 5 it runs from (3,0,1) to (3,0,5) in the frame, and the
    // feet on the line through the origin are (0,0,1) and (0,0,5).
    const Cxyz<double> p0 = Position(us, GetVStart());
    const Cxyz<double> p1 = Position(us, GetVEnd());
    const Cxyz<double> d = Unit(p1 - p0);
    axis.start = TransformToOutput(OnAxis(o, d, p0));
    axis.end = TransformToOutput(OnAxis(o, d, p1));
    // One measurement serves for both, since the radius does not depend on v; a radius of 3 gives
    // 6 before any scaling.
    firstDiameter = secondDiameter =
        Length(TransformToOutput(Position(0, GetVStart())) -
               TransformToOutput(Position(std::numbers::pi, GetVStart())));
    straightIsU = false;
    exact = true;
    return 1;
}

Cxyz<double> EvaMarlstoneCylinder::DerivativeU(double u, double)
{
    return TransformVector(RadialDerivative(u) * m_radius);
}

Cxyz<double> EvaMarlstoneCylinder::DerivativeV(double, double)
{
    return TransformVector(m_z);
}

Cxyz<double> EvaMarlstoneCylinder::Position(double u, double v)
{
    return TransformPoint(m_origin + Radial(u) * m_radius + m_z * v);
}

EvaMarlstoneCone::EvaMarlstoneCone(CEntityDatabase& database, const CEntityKey& key,
                                   const CEntityKey& workPlaneKey, std::int32_t depth,
                                   const CEntityKey& placementKey)
    : EvaMarlstoneAnalyticSurface(database, key, workPlaneKey, depth, placementKey, kConeSource, 27)
{
    // The half angle is in radians, and its tangent is all the methods need: the radius grows by
    // m_tan for each unit of v.
    m_tan = std::tan(EntityAs<CMarlstoneCone>(*this, kConeSource, 27).halfAngle);
}

std::int32_t EvaMarlstoneCone::DetectCylinderOrCone(const double& distanceTolerance, const double&,
                                                    const bool&, SAxisSegment& axis,
                                                    double& firstDiameter, double& secondDiameter,
                                                    bool& straightIsU, bool& exact)
{
    // The return value is ignored, because the choice between 1 and 2 is made below, once the axis
    // and both diameters are filled in.
    AxisAnswer(axis, firstDiameter, secondDiameter, straightIsU, exact);
    // Compares the growth in radius per unit of v, not the difference over the whole range. With a
    // tolerance of 0.001, a tangent of 0.0005 is reported as a cylinder however long the surface
    // is, with the diameter at V start used for both ends.
    if (std::abs(m_tan) >= distanceTolerance)
        return 2;
    secondDiameter = firstDiameter;
    return 1;
}

// At the apex, v = 0, this is the zero vector for every u, so no normal can be had there from the
// two derivatives.
Cxyz<double> EvaMarlstoneCone::DerivativeU(double u, double v)
{
    return TransformVector(RadialDerivative(u) * (v * m_tan));
}

// Constant along a ruling, so v is not needed, and not zero even at the apex.
Cxyz<double> EvaMarlstoneCone::DerivativeV(double u, double)
{
    return TransformVector(Radial(u) * m_tan + m_z);
}

// With tangent 0.5, u = 0 and v = 4 this is the origin plus 4 Z plus 2 X. A negative v gives the
// other half of the cone, with the point on the opposite side of the axis.
Cxyz<double> EvaMarlstoneCone::Position(double u, double v)
{
    return TransformPoint(m_origin + m_z * v + Radial(u) * (v * m_tan));
}

// -- face --

EvaMarlstoneFace::EvaMarlstoneFace(CEntityDatabase& database, const CEntityKey& key,
                                   const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaTrimmedSurface(database, key, workPlaneKey, depth)
{
    const auto& face = EntityAs<CMarlstoneFace>(*this, kFaceSource, 30);
    const auto m = static_cast<std::int32_t>(face.boundaryKeys.size());
    // The test for m == 0 keeps front() below from being called on an empty list.
    outerCount = face.noOuterBoundary || m == 0 ? 0 : 1;
    // A face placed in an assembly carries the placement; its surface and
    // loops take it as theirs, so that what they give out lies where the
    // part stands.
    CEntityKey placement = face.GetTransformKey() != kNoEntity ? key : kNoEntity;
    CEntityKey noWorkPlane = kNoEntity;
    // A missing surface is logged under the face's display name and does not stop construction;
    // the loops are still built.
    if (face.surfaceKey == kNoEntity) {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&database, key, true);
        CLogFilePtr(kLogWarning, &database)
            .AppendString(
                MessageText(kMsgSurfaceHasNoGeometry, attributes->GetDisplayName().c_str()));
    } else {
        CEntityKey surfaceKey = face.surfaceKey;
        CEvaluatorHolder none;
        surface.Assign(CreateGeometryEvaluator(database, surfaceKey, noWorkPlane, GetDepth(), false,
                                               none, -1, placement));
        surface->SetContextKey(key);
    }
    // Copies the surface holder when it is called, so it must not run before the surface has been
    // assigned above. Without a surface it passes on an empty holder.
    const auto loop = [&](CEntityKey boundary) {
        EvaluatorHolder<EvaPCurve> holder;
        CEvaluatorHolder onSurface = surface;
        holder.Assign(CreateGeometryEvaluator(database, boundary, noWorkPlane, GetDepth(), false,
                                              onSurface, 0, placement));
        return holder;
    };
    if (outerCount == 1)
        outer = loop(face.boundaryKeys.front());
    // Starting at outerCount skips the key already used as the outer loop. Three keys give one
    // outer loop and two holes, or three entries here when the face has no outer boundary.
    for (std::int32_t i = outerCount; i < m; ++i)
        boundaries.push_back(loop(face.boundaryKeys[static_cast<std::size_t>(i)]));
    otherCount = static_cast<std::int32_t>(boundaries.size());
}
