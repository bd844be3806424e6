/*
 * Holds the data of CATIA curves, surfaces, placements and topology as plain public fields, with
 * one Describe per class to fix the layout of its record. CDETKBase drives that walk for saving,
 * loading and key collection; an override passes its own version, calls its direct base, then
 * visits its own fields. The version words therefore come first, from the most derived class down,
 * and the fields follow from the base up. Entities refer to each other by CEntityKey, not by
 * pointer. A change to the order, type or number of visits changes the stored record for saving
 * and loading alike.
 */
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "DETKGeometry/DETKBase.h"

// The CATIA entity classes, named after the geometric and topological
// representation entities they hold. Each Describe walks its record: its
// version, its base's record, then its own fields in record order (which is
// not always the order of the members). Fields copying an optional indicator
// of the source keep -1 when the source gives none.

// ---- abstract levels ------------------------------------------------------

class CDETKGeometricRepresentationItem : public CDETKBase
{
public:
    // Without a default number a derived class has to supply its own; it is handed up unchanged
    // through CDETKBase to CGeometryBase.
    explicit CDETKGeometricRepresentationItem(std::int32_t typeNumber) : CDETKBase(typeNumber) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        // Must stay ahead of the base call. The version words carry no class name, so a level left
        // out or added shifts everything behind it in the record.
        f.Level();
        // The qualified name is essential: a plain Describe(f) would dispatch to the most derived
        // override again and recurse without end.
        CDETKBase::Describe(f);
        f.Int(dim);
    }

    // Follows the two status words of CDETKBase, ahead of the fields of any derived point, curve,
    // surface, placement or set.
    std::int32_t dim = -1;
};

// Root of the edges, loops, faces and shells. It adds a version word but no field, so their
// records have no dim.
class CDETKTopologicalRepresentationItem : public CDETKBase
{
public:
    explicit CDETKTopologicalRepresentationItem(std::int32_t typeNumber) : CDETKBase(typeNumber) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBase::Describe(f);
    }
};

// Adds no field, yet its version word is part of the record of each curve below it; taking the
// level out would make stored curves unreadable.
class CDETKCurve : public CDETKGeometricRepresentationItem
{
public:
    explicit CDETKCurve(std::int32_t typeNumber) : CDETKGeometricRepresentationItem(typeNumber) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKGeometricRepresentationItem::Describe(f);
    }
};

// Matches CDETKCurve in layout at this level; the separate class lets code tell a surface from a
// curve by its C++ type.
class CDETKSurface : public CDETKGeometricRepresentationItem
{
public:
    explicit CDETKSurface(std::int32_t typeNumber) : CDETKGeometricRepresentationItem(typeNumber) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKGeometricRepresentationItem::Describe(f);
    }
};

// Leaves the coordinates to the derived class; only the version word is added here.
class CDETKPoint : public CDETKGeometricRepresentationItem
{
public:
    explicit CDETKPoint(std::int32_t typeNumber) : CDETKGeometricRepresentationItem(typeNumber) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKGeometricRepresentationItem::Describe(f);
    }
};

// ---- placements, directions, points, operators ----------------------------

class CDETKPlacement : public CDETKGeometricRepresentationItem
{
public:
    explicit CDETKPlacement(std::int32_t typeNumber) : CDETKGeometricRepresentationItem(typeNumber)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKGeometricRepresentationItem::Describe(f);
        // Written as three reals, x, y and z, before any direction that a derived placement adds.
        f.Point(location);
    }

    // Becomes the origin of the frame unchanged in CDETKAxisPlacement3D::GetFrame.
    Cxyz<double> location;
};

// A point and one direction, with no reference direction, so it fixes a line in space but no X
// axis around it.
class CDETKAxis1Placement : public CDETKPlacement
{
public:
    CDETKAxis1Placement() : CDETKPlacement(kTypeDETKAxis1Placement) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKPlacement::Describe(f);
        f.Point(axis);
    }

    Cxyz<double> axis;
};

// Holds a reference direction but no axis. Point visits three reals for each triple, so z takes
// its place in the record although the placement is two-dimensional.
class CDETKAxisPlacement2D : public CDETKPlacement
{
public:
    CDETKAxisPlacement2D() : CDETKPlacement(kTypeDETKAxisPlacement2D) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKPlacement::Describe(f);
        f.Point(refDirection);
    }

    Cxyz<double> refDirection;
};

// The right-handed frame of a placement: its origin, and unit X and Y axes.
struct SDETKFrame
{
    // No Z is kept: Cross(x, y) gives it, and it points along the placement's axis when that is
    // not zero.
    Cxyz<double> origin, x, y;
};

// Stores the two directions as they come; the frame is worked out anew at each GetFrame call and
// is not part of the record.
class CDETKAxisPlacement3D : public CDETKPlacement
{
public:
    CDETKAxisPlacement3D() : CDETKPlacement(kTypeDETKAxisPlacement3D) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKPlacement::Describe(f);
        // The axis goes before the reference. Both are three reals, so a swap would load without
        // an error and turn the frame.
        f.Point(axis);
        f.Point(refDirection);
    }
    // X is the reference direction made perpendicular to the axis (taken as
    // stored), Y the axis across X. A reference along the axis, or none,
    // gives a unit X perpendicular to the axis, never a division by zero.
    SDETKFrame GetFrame() const;
    void GetFrame(Cxyz<double>* origin, Cxyz<double>* x, Cxyz<double>* y) const;

    // GetFrame does not scale it before projecting, so X comes out perpendicular to it only when
    // it has unit length.
    Cxyz<double> axis;
    // Need be neither of unit length nor perpendicular to the axis: only its part across the axis
    // counts. With a unit axis along Z, (1, 0, 0) and (2, 0, 7) give the same frame.
    Cxyz<double> refDirection;
};

// Keeps the three ratios as stored; nothing here scales them to unit length, so a user who needs a
// unit vector must do that.
class CDETKDirection : public CDETKGeometricRepresentationItem
{
public:
    CDETKDirection() : CDETKGeometricRepresentationItem(kTypeDETKDirection) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKGeometricRepresentationItem::Describe(f);
        f.Point(directionRatios);
    }

    Cxyz<double> directionRatios;
};

// Keeps direction and length apart, so its own part of the record is four reals: three of the
// orientation, then the magnitude.
class CDETKVector : public CDETKGeometricRepresentationItem
{
public:
    CDETKVector() : CDETKGeometricRepresentationItem(kTypeDETKVector) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKGeometricRepresentationItem::Describe(f);
        f.Point(orientation);
        f.Real(magnitude);
    }

    Cxyz<double> orientation;
    // Starts at 0, which makes a newly built vector one of no length until a value is set or
    // loaded.
    double magnitude = 0;
};

// Holds its coordinates directly, whereas the edges refer to their ends by key.
class CDETKCartesianPoint : public CDETKPoint
{
public:
    CDETKCartesianPoint() : CDETKPoint(kTypeDETKCartesianPoint) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKPoint::Describe(f);
        f.Point(coordinates);
    }

    Cxyz<double> coordinates;
};

class CDETKCartesianTransformationOperator : public CDETKGeometricRepresentationItem
{
public:
    // The default number lets this class be created as it is, while the 2D and 3D kinds pass their
    // own through the same constructor.
    explicit CDETKCartesianTransformationOperator(
        std::int32_t typeNumber = kTypeDETKCartesianTransformationOperator)
        : CDETKGeometricRepresentationItem(typeNumber)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKGeometricRepresentationItem::Describe(f);
        f.Point(axis1);
        f.Point(axis2);
        f.Point(localOrigin);
        f.Real(scale);
    }

    Cxyz<double> axis1;
    Cxyz<double> axis2;
    Cxyz<double> localOrigin;
    // Starts at 0, not 1, so a newly built operator is not the identity; whoever fills it must set
    // the scale as well as the axes.
    double scale = 0;
};

using CDETKCartesianTransformationOperator2D =
    CDETKNamed<kTypeDETKCartesianTransformationOperator2D, CDETKCartesianTransformationOperator>;

// Extends the general operator by a third axis and otherwise shares its fields, so code that needs
// only two axes, origin and scale can take either by the base class.
class CDETKCartesianTransformationOperator3D : public CDETKCartesianTransformationOperator
{
public:
    CDETKCartesianTransformationOperator3D()
        : CDETKCartesianTransformationOperator(kTypeDETKCartesianTransformationOperator3D)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKCartesianTransformationOperator::Describe(f);
        // Comes after the origin and scale because the base's whole walk goes first, so the three
        // axes do not stand together in the record.
        f.Point(axis3);
    }

    Cxyz<double> axis3;
};

// ---- parameter-space items ------------------------------------------------

class CDETKTrimmingSelect : public CDETKBase
{
public:
    CDETKTrimmingSelect() : CDETKBase(kTypeDETKTrimmingSelect) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBase::Describe(f);
        // The flag tells which alternative holds, but both are visited, so the record has the same
        // length for either. The point comes before the parameter here and after it in
        // CDETKTrimmedCurve; with four reals in both, mixing up the two orders would raise no
        // error.
        f.Flag(isPoint);
        f.Point(point);
        f.Real(parameter);
    }

    // Tells which of the next two members to use. A new object is thus a trim by parameter, at 0.
    bool isPoint = false;
    Cxyz<double> point;    // -1 each when the trim is a parameter
    double parameter = 0;  // -1 when the trim is a point
};

class CDETKDefinitionalRepresentationItem : public CDETKBase
{
public:
    CDETKDefinitionalRepresentationItem() : CDETKBase(kTypeDETKDefinitionalRepresentationItem) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBase::Describe(f);
        // A field of its own, not derived from the list: code that adds or removes items must set
        // it too, since Describe does not compare the two.
        f.Int(itemCount);
        f.Keys(items);
    }

    std::int32_t itemCount = 0;
    std::vector<CEntityKey> items;
};

// A description in two texts and a number. It holds no keys of its own, so key collection gains
// nothing from these fields.
class CDETKParametricRepresentationContext : public CDETKBase
{
public:
    CDETKParametricRepresentationContext() : CDETKBase(kTypeDETKParametricRepresentationContext) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBase::Describe(f);
        f.Text(contextIdentifier);
        f.Text(contextType);
        f.Int(dimension);
    }

    CString contextIdentifier;
    CString contextType;
    std::int32_t dimension = 0;
};

// ---- sets -----------------------------------------------------------------

class CDETKGeometricSet : public CDETKGeometricRepresentationItem
{
public:
    // Created as it is by default; CDETKGeometricCurveSet and CDETKGeometricSetReplica pass their
    // own numbers.
    explicit CDETKGeometricSet(std::int32_t typeNumber = kTypeDETKGeometricSet)
        : CDETKGeometricRepresentationItem(typeNumber)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKGeometricRepresentationItem::Describe(f);
        f.Int(elementCount);
        f.Keys(elements);
        // Both spare values are kept so that a loaded record can be saved with the same contents;
        // in a replica they stand between the elements and the parent set.
        f.Int(spareValue1);
        f.Int(spareValue2);
    }

    std::int32_t elementCount = 0;
    std::vector<CEntityKey> elements;
    std::int32_t spareValue1 = -1;
    std::int32_t spareValue2 = -1;
};

using CDETKGeometricCurveSet = CDETKNamed<kTypeDETKGeometricCurveSet, CDETKGeometricSet>;

class CDETKGeometricSetReplica : public CDETKGeometricSet
{
public:
    CDETKGeometricSetReplica() : CDETKGeometricSet(kTypeDETKGeometricSetReplica) {}
    // The first spare value is written a second time; on loading the second
    // is the one kept.
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKGeometricSet::Describe(f);
        f.Key(parentSet);
        f.Key(transformation);
        // If a record holds 4 in the first place and 9 here, the load ends with 9, and the next
        // save writes 9 in both places.
        f.Int(spareValue1);
    }

    // The replica also inherits the element list, so GetReferencedKeys reports the elements, this
    // parent and the transformation, as far as they are not empty.
    CEntityKey parentSet = kNoEntity;
    CEntityKey transformation = kNoEntity;
};

// ---- curves ---------------------------------------------------------------

class CDETKConic : public CDETKCurve
{
public:
    explicit CDETKConic(std::int32_t typeNumber = kTypeDETKConic) : CDETKCurve(typeNumber) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKCurve::Describe(f);
        // The placement is an entity of its own: centre and axes are found by looking up this key,
        // while the conic's record keeps only the sizes.
        f.Key(position);
    }

    CEntityKey position = kNoEntity;  // a CDETKAxisPlacement3D (or 2D)
};

class CDETKCircle : public CDETKConic
{
public:
    CDETKCircle() : CDETKConic(kTypeDETKCircle) {}
    // A full record begins with five version words, for circle, conic, curve, geometric item and
    // CDETKBase. Then come the geometry base, blankedStatus, subordinateFlag, dim, position and
    // last the radius.
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKConic::Describe(f);
        f.Real(radius);
    }

    double radius = 0;
};

// The two semi-axes are numbered, not called major and minor, and no code here orders them, so do
// not rely on the first being the longer.
class CDETKEllipse : public CDETKConic
{
public:
    CDETKEllipse() : CDETKConic(kTypeDETKEllipse) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKConic::Describe(f);
        f.Real(semiAxis1);
        f.Real(semiAxis2);
    }

    double semiAxis1 = 0;
    double semiAxis2 = 0;
};

class CDETKHyperbola : public CDETKConic
{
public:
    CDETKHyperbola() : CDETKConic(kTypeDETKHyperbola) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKConic::Describe(f);
        // The real semi-axis precedes the imaginary one; both are plain reals, so only this order
        // tells them apart in the record.
        f.Real(semiAxis);
        f.Real(semiImagAxis);
    }

    double semiAxis = 0;
    double semiImagAxis = 0;
};

// One length fixes the shape; the place and the opening direction come from the inherited
// position.
class CDETKParabola : public CDETKConic
{
public:
    CDETKParabola() : CDETKConic(kTypeDETKParabola) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKConic::Describe(f);
        f.Real(focalDist);
    }

    double focalDist = 0;
};

// Derives from the conic: every bounded curve carries an empty position.
class CDETKBoundedCurve : public CDETKConic
{
public:
    explicit CDETKBoundedCurve(std::int32_t typeNumber) : CDETKConic(typeNumber) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        // The walk passes through the conic level, so the unused position keeps its place before
        // the fields of a spline, polyline or trimmed curve. Key collection leaves it out as long
        // as it is empty.
        CDETKConic::Describe(f);
    }
};

class CDETKBSplineCurve : public CDETKBoundedCurve
{
public:
    // The Bezier, quasi-uniform and uniform curves reuse this class through CDETKNamed. Their
    // fields are the same, but each adds one version word in front, so their records cannot stand
    // in for this one.
    explicit CDETKBSplineCurve(std::int32_t typeNumber = kTypeDETKBSplineCurve)
        : CDETKBoundedCurve(typeNumber)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBoundedCurve::Describe(f);
        f.Int(degree);
        // Visited before the three lists although it is declared after them; the record follows
        // this function, not the declarations.
        f.Int(controlPointCount);
        f.Reals(controlPointsX);
        f.Reals(controlPointsY);
        f.Reals(controlPointsZ);
        f.Int(curveForm);
        f.Int(closedCurve);
        f.Int(selfIntersect);
    }

    std::int32_t degree = 0;
    // Point i is (controlPointsX[i], controlPointsY[i], controlPointsZ[i]), so the lists must be
    // of equal length. Each is written with its own count: four points give controlPointCount 4
    // and then a 4 ahead of each list.
    std::vector<double> controlPointsX, controlPointsY, controlPointsZ;
    std::int32_t controlPointCount = 0;
    std::int32_t curveForm = 5;
    // An int, not a bool, so that -1 stays distinct from 0 and 1; visited as a Flag, -1 would load
    // as true.
    std::int32_t closedCurve = -1;
    std::int32_t selfIntersect = -1;
};

using CDETKBezierCurve = CDETKNamed<kTypeDETKBezierCurve, CDETKBSplineCurve>;
using CDETKQuasiUniformCurve = CDETKNamed<kTypeDETKQuasiUniformCurve, CDETKBSplineCurve>;
using CDETKUniformCurve = CDETKNamed<kTypeDETKUniformCurve, CDETKBSplineCurve>;

class CDETKBSplineCurveWithKnots : public CDETKBSplineCurve
{
public:
    CDETKBSplineCurveWithKnots() : CDETKBSplineCurve(kTypeDETKBSplineCurveWithKnots) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBSplineCurve::Describe(f);
        f.Int(knotCount);
        // Entry i says how often knots[i] is repeated. A cubic with four control points can have
        // knots {0, 1} and multiplicities {4, 4}: knotCount is 2, and the full knot vector has 8
        // entries, which is 4 + 3 + 1.
        f.Ints(knotMultiplicities);
        f.Reals(knots);
        f.Int(knotSpec);
    }

    std::int32_t knotCount = 0;
    std::vector<std::int32_t> knotMultiplicities;
    std::vector<double> knots;
    std::int32_t knotSpec = 1;
};

class CDETKRationalBSplineCurve : public CDETKBSplineCurve
{
public:
    CDETKRationalBSplineCurve() : CDETKBSplineCurve(kTypeDETKRationalBSplineCurve) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBSplineCurve::Describe(f);
        // One weight for each control point, in the same order as the coordinate lists. They
        // follow the whole B-spline part of the record.
        f.Reals(weightsData);
    }

    std::vector<double> weightsData;
};

// On the B-spline curve directly: no level of the class with knots.
class CDETKRationalBSplineCurveWithKnots : public CDETKBSplineCurve
{
public:
    // A cast to CDETKBSplineCurveWithKnots fails on this class, so code looking for knots has to
    // ask for both types.
    CDETKRationalBSplineCurveWithKnots() : CDETKBSplineCurve(kTypeDETKRationalBSplineCurveWithKnots)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBSplineCurve::Describe(f);
        f.Int(knotCount);
        f.Ints(knotMultiplicities);
        f.Reals(knots);
        f.Int(knotSpec);
        // The weights come after the knots here, while the rational surface with knots has them
        // before; neither order can be copied to the other.
        f.Reals(weightsData);
    }

    // These four repeat the knot fields of CDETKBSplineCurveWithKnots under the same names, so a
    // change to one class has to be made in the other by hand.
    std::int32_t knotCount = 0;
    std::vector<std::int32_t> knotMultiplicities;
    std::vector<double> knots;
    std::int32_t knotSpec = 1;
    std::vector<double> weightsData;
};

// Corner i takes entry i of each of the three lists, as with the control points of a spline;
// pointCount is stored beside them and not checked against their lengths.
class CDETKPolyline : public CDETKBoundedCurve
{
public:
    CDETKPolyline() : CDETKBoundedCurve(kTypeDETKPolyline) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBoundedCurve::Describe(f);
        f.Int(pointCount);
        f.Reals(pointsX);
        f.Reals(pointsY);
        f.Reals(pointsZ);
    }

    std::int32_t pointCount = 0;
    std::vector<double> pointsX, pointsY, pointsZ;
};

// A trim of a trimmed curve: by point when isPoint is set (parameter -1),
// else by parameter (the point's coordinates -1).
struct SDETKTrimmingValue
{
    // The struct is not an entity: it has no key or version word, and CDETKTrimmedCurve visits its
    // members in place.
    bool isPoint = false;
    double parameter = 0;
    Cxyz<double> point;
};

class CDETKTrimmedCurve : public CDETKBoundedCurve
{
public:
    CDETKTrimmedCurve() : CDETKBoundedCurve(kTypeDETKTrimmedCurve) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBoundedCurve::Describe(f);
        f.Key(basisCurve);
        // Runs over pointers, not copies: on loading, the visitor writes into the members, and
        // values read into copies would be lost.
        for (SDETKTrimmingValue* trim : {&trim1, &trim2}) {
            f.Flag(trim->isPoint);
            f.Real(trim->parameter);
            f.Point(trim->point);
        }
        // Comes after both trims and applies to the curve as a whole, not to one end.
        f.Flag(senseAgreement);
        f.Int(masterRepresentation);
    }

    CEntityKey basisCurve = kNoEntity;
    SDETKTrimmingValue trim1;
    SDETKTrimmingValue trim2;
    bool senseAgreement = false;
    std::int32_t masterRepresentation = 2;
};

// Derives from CDETKCurve directly, so unlike the bounded curves it has no position key in its
// record.
class CDETKLine : public CDETKCurve
{
public:
    CDETKLine() : CDETKCurve(kTypeDETKLine) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKCurve::Describe(f);
        // Both points and the direction with its length are stored, though they overlap. Nothing
        // here keeps them in step, so code that moves a line must update them together.
        f.Point(pnt);
        f.Point(secondPoint);
        f.Point(dirOrientation);
        f.Real(dirMagnitude);
    }

    Cxyz<double> pnt;  // parameter 0
    Cxyz<double> secondPoint;
    Cxyz<double> dirOrientation;
    // With pnt (1, 0, 0), the unit direction (0, 1, 0) and a magnitude of 5, parameter 5 lies at
    // (1, 5, 0).
    double dirMagnitude = 0;  // the parameter runs from 0 to this
};

// Has no points of its own: its shape follows from the basis curve and the distance, so the basis
// curve has to be loaded with it.
class CDETKOffsetCurve2D : public CDETKCurve
{
public:
    CDETKOffsetCurve2D() : CDETKCurve(kTypeDETKOffsetCurve2D) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKCurve::Describe(f);
        f.Key(basisCurve);
        f.Real(distance);
        f.Int(selfIntersect);
    }

    CEntityKey basisCurve = kNoEntity;
    double distance = 0;
    std::int32_t selfIntersect = -1;
};

// Shape comes from the parent and place from the transformation. Both are keys, so a copy of this
// entity alone is incomplete without the two entities they name.
class CDETKCurveReplica : public CDETKCurve
{
public:
    CDETKCurveReplica() : CDETKCurve(kTypeDETKCurveReplica) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKCurve::Describe(f);
        f.Key(parentCurve);
        f.Key(transformation);
    }

    CEntityKey parentCurve = kNoEntity;
    CEntityKey transformation = kNoEntity;
};

class CDETKPCurve : public CDETKCurve
{
public:
    CDETKPCurve() : CDETKCurve(kTypeDETKPCurve) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKCurve::Describe(f);
        // Surface first, then curve. Both are keys, so exchanging the two calls would still
        // compile and load, with the roles reversed.
        f.Key(basisSurface);
        f.Key(referenceToCurve);
    }

    CEntityKey basisSurface = kNoEntity;
    CEntityKey referenceToCurve = kNoEntity;
};

class CDETKSurfaceCurve : public CDETKCurve
{
public:
    explicit CDETKSurfaceCurve(std::int32_t typeNumber = kTypeDETKSurfaceCurve)
        : CDETKCurve(typeNumber)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKCurve::Describe(f);
        // Stands first among these fields in the record although it is declared last. Even when
        // empty it must be visited, or curve3d would be read from its place.
        f.Key(spareKey);
        f.Key(curve3d);
        f.Int(associatedGeometryCount);
        f.Keys(associatedGeometry);
        f.Int(masterRepresentation);
    }

    // The curve in space; the associated geometry is held apart in a list of its own, so a user of
    // the 3D shape needs to follow only this key.
    CEntityKey curve3d = kNoEntity;
    std::int32_t associatedGeometryCount = 0;
    std::vector<CEntityKey> associatedGeometry;
    std::int32_t masterRepresentation = 0;
    CEntityKey spareKey = kNoEntity;  // the reader leaves it empty
};

using CDETKIntersectionCurve = CDETKNamed<kTypeDETKIntersectionCurve, CDETKSurfaceCurve>;
using CDETKSeamCurve = CDETKNamed<kTypeDETKSeamCurve, CDETKSurfaceCurve>;

class CDETKCompositeCurve : public CDETKCurve
{
public:
    explicit CDETKCompositeCurve(std::int32_t typeNumber = kTypeDETKCompositeCurve)
        : CDETKCurve(typeNumber)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKCurve::Describe(f);
        f.Keys(segments);
        f.Int(selfIntersect);
        f.Int(nSegments);
        // A Flag here but an Int in the B-spline curve, although the name is the same: this one
        // cannot tell a missing indicator from a set one.
        f.Flag(closedCurve);
    }

    std::vector<CEntityKey> segments;  // CDETKCompositeCurveSegment keys, in order
    std::int32_t selfIntersect = -1;
    // May differ from the length of the list; loops over the curve should go by segments.size().
    std::int32_t nSegments = 0;  // as the source gives it
    bool closedCurve = false;
};

class CDETKCompositeCurveOnSurface : public CDETKCompositeCurve
{
public:
    // CDETKBoundaryCurve wraps this class and CDETKOuterBoundaryCurve wraps that one in turn, each
    // passing its own number up. An outer boundary curve thus begins with seven version words, and
    // its fields are those of this class.
    explicit CDETKCompositeCurveOnSurface(
        std::int32_t typeNumber = kTypeDETKCompositeCurveOnSurface)
        : CDETKCompositeCurve(typeNumber)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKCompositeCurve::Describe(f);
        // Comes after the segment list and the closed flag, since the whole composite curve is
        // walked first.
        f.Key(basisSurface);
    }

    CEntityKey basisSurface = kNoEntity;
};

using CDETKBoundaryCurve = CDETKNamed<kTypeDETKBoundaryCurve, CDETKCompositeCurveOnSurface>;
using CDETKOuterBoundaryCurve = CDETKNamed<kTypeDETKOuterBoundaryCurve, CDETKBoundaryCurve>;

// One segment of a composite curve, on the CATIA base directly.
class CDETKCompositeCurveSegment : public CDETKBase
{
public:
    CDETKCompositeCurveSegment() : CDETKBase(kTypeDETKCompositeCurveSegment) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBase::Describe(f);
        f.Int(transition);
        // An Int that may stay -1, so test it against 0 for the reversed case; a test for 1 would
        // treat an indicator that was not given as reversed.
        f.Int(sameSense);
        f.Key(parentCurve);
    }

    std::int32_t transition = 0;  // to the next segment
    std::int32_t sameSense = -1;  // 0 runs against the parent curve
    // The curve this segment runs along; the composite curve holds the key of the segment, so
    // reaching the geometry takes two lookups.
    CEntityKey parentCurve = kNoEntity;
};

// ---- surfaces -------------------------------------------------------------

class CDETKElementarySurface : public CDETKSurface
{
public:
    explicit CDETKElementarySurface(std::int32_t typeNumber) : CDETKSurface(typeNumber) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKSurface::Describe(f);
        // The one field of a plane, and the first of the cylinder, cone, sphere and torus, whose
        // sizes follow it.
        f.Key(position);
    }

    CEntityKey position = kNoEntity;  // a CDETKAxisPlacement3D
};

using CDETKPlane = CDETKNamed<kTypeDETKPlane, CDETKElementarySurface>;

// The axis lies in the placement that position names; the record itself adds only the radius.
class CDETKCylindricalSurface : public CDETKElementarySurface
{
public:
    CDETKCylindricalSurface() : CDETKElementarySurface(kTypeDETKCylindricalSurface) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKElementarySurface::Describe(f);
        f.Real(radius);
    }

    double radius = 0;
};

class CDETKConicalSurface : public CDETKElementarySurface
{
public:
    CDETKConicalSurface() : CDETKElementarySurface(kTypeDETKConicalSurface) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKElementarySurface::Describe(f);
        f.Real(radius);
        // Stored as it is given, with no conversion of units on the way in or out. It follows the
        // radius, and both are plain reals, so the order is what keeps them apart.
        f.Real(semiAngle);
    }

    double radius = 0;
    double semiAngle = 0;
};

// Laid out like the cylinder with a single radius, so the version words and fields alone do not
// tell the two apart; the type number does.
class CDETKSphericalSurface : public CDETKElementarySurface
{
public:
    CDETKSphericalSurface() : CDETKElementarySurface(kTypeDETKSphericalSurface) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKElementarySurface::Describe(f);
        f.Real(radius);
    }

    double radius = 0;
};

class CDETKToroidalSurface : public CDETKElementarySurface
{
public:
    CDETKToroidalSurface() : CDETKElementarySurface(kTypeDETKToroidalSurface) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKElementarySurface::Describe(f);
        // The minor radius goes first in the record, against the order of the members below.
        // Changing this to match them would swap the two radii of stored tori without an error.
        f.Real(minorRadius);
        f.Real(majorRadius);
    }

    double majorRadius = 0;
    double minorRadius = 0;
};

// Keeps the curve that extrusion and revolution have in common, so code that needs only the
// profile can work with this class.
class CDETKSweptSurface : public CDETKSurface
{
public:
    explicit CDETKSweptSurface(std::int32_t typeNumber = kTypeDETKSweptSurface)
        : CDETKSurface(typeNumber)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKSurface::Describe(f);
        f.Key(sweptCurve);
    }

    CEntityKey sweptCurve = kNoEntity;
};

class CDETKSurfaceOfLinearExtrusion : public CDETKSweptSurface
{
public:
    CDETKSurfaceOfLinearExtrusion() : CDETKSweptSurface(kTypeDETKSurfaceOfLinearExtrusion) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKSweptSurface::Describe(f);
        // Direction and length of the sweep are in the vector entity behind this key, not in the
        // surface's own record.
        f.Key(extrusionAxis);
    }

    CEntityKey extrusionAxis = kNoEntity;  // a CDETKVector
};

class CDETKSurfaceOfRevolution : public CDETKSweptSurface
{
public:
    CDETKSurfaceOfRevolution() : CDETKSweptSurface(kTypeDETKSurfaceOfRevolution) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKSweptSurface::Describe(f);
        // One key covers both the point on the axis of revolution and its direction, since the
        // placement behind it holds the two.
        f.Key(axisPosition);
    }

    CEntityKey axisPosition = kNoEntity;  // a CDETKAxis1Placement
};

class CDETKOffsetSurface : public CDETKSurface
{
public:
    CDETKOffsetSurface() : CDETKSurface(kTypeDETKOffsetSurface) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKSurface::Describe(f);
        f.Key(basisSurface);
        f.Real(distance);
        f.Int(selfIntersect);
        // Visited last and apart from the basis surface. When the key is empty it still takes its
        // place in the record, and key collection passes over it.
        f.Key(offsetDirection);
    }

    CEntityKey basisSurface = kNoEntity;
    double distance = 0;
    std::int32_t selfIntersect = -1;
    CEntityKey offsetDirection = kNoEntity;  // a CDETKDirection
};

// The surface counterpart of CDETKCurveReplica: it has no geometry of its own and depends on both
// keys being resolved.
class CDETKSurfaceReplica : public CDETKSurface
{
public:
    CDETKSurfaceReplica() : CDETKSurface(kTypeDETKSurfaceReplica) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKSurface::Describe(f);
        f.Key(parentSurface);
        f.Key(transformation);
    }

    CEntityKey parentSurface = kNoEntity;
    CEntityKey transformation = kNoEntity;
};

class CDETKRuledSurface : public CDETKSurface
{
public:
    CDETKRuledSurface() : CDETKSurface(kTypeDETKRuledSurface) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKSurface::Describe(f);
        f.Key(curve1);
        f.Key(curve2);
        f.Flag(flag1);
        f.Flag(flag2);
        // The six values go out without a count because the array has a fixed size; a different
        // size would change the record. Entries 2 and 3 are the start and end of the second range.
        for (double& value : ranges)
            f.Real(value);
    }

    CEntityKey curve1 = kNoEntity;
    CEntityKey curve2 = kNoEntity;
    bool flag1 = false;  // the generic ruled surface's same-sense flag
    bool flag2 = false;
    // range_1_start, range_1_end, range_2_start, range_2_end, range_3_start,
    // range_3_end.
    std::array<double, 6> ranges{};
};

// A polynomial patch: coefficient[k][i] of u^k v^i for each coordinate,
// (u, v) in [0, 1]^2.
class CDETKParametricPatch : public CDETKBase
{
public:
    // Derives from CDETKBase and not from the surfaces, so a patch has no dim and is not found by
    // code that looks for a CDETKSurface.
    CDETKParametricPatch() : CDETKBase(kTypeDETKParametricPatch) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBase::Describe(f);
        // The rows are powers of u and the entries powers of v. With coefficientsX {{1, 2}, {3,
        // 4}}, x = 1 + 2v + 3u + 4uv, so u = 0.5 and v = 1 give 6.5.
        f.RealRows(coefficientsX);
        f.RealRows(coefficientsY);
        f.RealRows(coefficientsZ);
        // The two counts come after the grids, so on loading the grids are sized by their own
        // stored counts and not by these.
        f.Int(uCoefficientCount);
        f.Int(vCoefficientCount);
        f.Int(sourceValue1);
        f.Int(sourceValue2);
        // Four reals without a count, for the same reason as the ranges of the ruled surface.
        for (double& value : sourceReals)
            f.Real(value);
    }

    std::vector<std::vector<double>> coefficientsX, coefficientsY, coefficientsZ;
    std::int32_t uCoefficientCount = 0;
    std::int32_t vCoefficientCount = 0;
    std::int32_t sourceValue1 = 0;
    std::int32_t sourceValue2 = 0;
    std::array<double, 4> sourceReals{};
};

class CDETKParametricSurface : public CDETKSurface
{
public:
    CDETKParametricSurface() : CDETKSurface(kTypeDETKParametricSurface) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKSurface::Describe(f);
        f.Flag(sourceFlag);
        f.Int(nUPatches);
        f.Int(nVPatches);
        f.Real(uStart);
        f.Real(uEnd);
        f.Real(vStart);
        f.Real(vEnd);
        // The second source value goes before the first here, while CDETKParametricPatch visits
        // them in number order.
        f.Int(sourceValue2);
        f.Int(sourceValue1);
        // Last in the record. The patches are separate entities, reached by row and column through
        // their keys.
        f.KeyRows(patches);
    }

    std::vector<std::vector<CEntityKey>> patches;  // one row of patch keys per row
    std::int32_t sourceValue1 = 0;
    // Starts set, unlike the other flags of these classes, so code that builds a surface by hand
    // must clear it where that is wanted.
    bool sourceFlag = true;
    std::int32_t sourceValue2 = 0;
    std::int32_t nUPatches = 0;
    std::int32_t nVPatches = 0;
    double uStart = 0, uEnd = 0;
    double vStart = 0, vEnd = 0;
};

// Derives from CDETKSurface, not from the elementary surface, so there is no unused position key
// here as there is in the bounded curves.
class CDETKBoundedSurface : public CDETKSurface
{
public:
    explicit CDETKBoundedSurface(std::int32_t typeNumber) : CDETKSurface(typeNumber) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKSurface::Describe(f);
    }
};

// Control points as rows: row i for the u index, entry j for the v index.
class CDETKBSplineSurface : public CDETKBoundedSurface
{
public:
    explicit CDETKBSplineSurface(std::int32_t typeNumber = kTypeDETKBSplineSurface)
        : CDETKBoundedSurface(typeNumber)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBoundedSurface::Describe(f);
        f.Int(uDegree);
        f.Int(vDegree);
        f.Int(uControlPointCount);
        f.Int(vControlPointCount);
        // Two rows of three points are written as the count 2, then twice the count 3 with three
        // reals. The X, Y and Z grids follow one after another, so a point is complete only once
        // all three are read.
        f.RealRows(controlPointsX);
        f.RealRows(controlPointsY);
        f.RealRows(controlPointsZ);
        f.Int(surfaceForm);
        f.Int(uClosed);
        f.Int(vClosed);
        f.Int(selfIntersect);
    }

    std::int32_t uDegree = 0, vDegree = 0;
    std::int32_t uControlPointCount = 0, vControlPointCount = 0;
    // Point (i, j) takes entry [i][j] of each grid, so the three must have the same shape:
    // uControlPointCount rows of vControlPointCount entries.
    std::vector<std::vector<double>> controlPointsX, controlPointsY, controlPointsZ;
    std::int32_t surfaceForm = 12;
    // Ints for the same reason as in the B-spline curve: -1 must survive a load and a save.
    std::int32_t uClosed = -1, vClosed = -1;
    std::int32_t selfIntersect = -1;
};

using CDETKBezierSurface = CDETKNamed<kTypeDETKBezierSurface, CDETKBSplineSurface>;
using CDETKQuasiUniformSurface = CDETKNamed<kTypeDETKQuasiUniformSurface, CDETKBSplineSurface>;
using CDETKUniformSurface = CDETKNamed<kTypeDETKUniformSurface, CDETKBSplineSurface>;

// The knot fields of the surfaces with knots, in record order.
struct SDETKSurfaceKnots
{
    std::int32_t uKnotCount = 0, vKnotCount = 0;  // distinct knots
    std::vector<std::int32_t> uMultiplicities, vMultiplicities;
    std::vector<double> uKnots, vKnots;
    std::int32_t knotSpec = 1;

    // Calls no Level, because these fields belong to the version of the class that calls it. The
    // counts come last here, whereas the curves with knots put theirs first.
    void DescribeKnots(CDETKFieldVisitor& f)
    {
        f.Ints(uMultiplicities);
        f.Ints(vMultiplicities);
        f.Reals(uKnots);
        f.Reals(vKnots);
        f.Int(knotSpec);
        f.Int(uKnotCount);
        f.Int(vKnotCount);
    }
};

// The knots are mixed in as a second base, so code can reach them through SDETKSurfaceKnots in
// this class and in the rational one alike, although neither derives from the other.
class CDETKBSplineSurfaceWithKnots : public CDETKBSplineSurface, public SDETKSurfaceKnots
{
public:
    CDETKBSplineSurfaceWithKnots() : CDETKBSplineSurface(kTypeDETKBSplineSurfaceWithKnots) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBSplineSurface::Describe(f);
        DescribeKnots(f);
    }
};

class CDETKRationalBSplineSurface : public CDETKBSplineSurface
{
public:
    CDETKRationalBSplineSurface() : CDETKBSplineSurface(kTypeDETKRationalBSplineSurface) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBSplineSurface::Describe(f);
        // A grid with its own row counts, visited after the whole B-spline part.
        f.RealRows(weightsData);
    }

    std::vector<std::vector<double>> weightsData;  // laid out as the control points
};

// On the B-spline surface directly: no level of the class with knots.
class CDETKRationalBSplineSurfaceWithKnots : public CDETKBSplineSurface, public SDETKSurfaceKnots
{
public:
    CDETKRationalBSplineSurfaceWithKnots()
        : CDETKBSplineSurface(kTypeDETKRationalBSplineSurfaceWithKnots)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBSplineSurface::Describe(f);
        // The weights must stay ahead of the knots: an exchange of these two calls would make the
        // reader take multiplicities for weights.
        f.RealRows(weightsData);
        DescribeKnots(f);
    }

    std::vector<std::vector<double>> weightsData;
};

class CDETKCurveBoundedSurface : public CDETKBoundedSurface
{
public:
    CDETKCurveBoundedSurface() : CDETKBoundedSurface(kTypeDETKCurveBoundedSurface) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBoundedSurface::Describe(f);
        f.Key(basisSurface);
        f.Int(boundaryCount);
        f.Keys(boundaries);
        f.Int(implicitOuter);
    }
    // Hands out the address of the member itself, so a caller can read or replace the basis
    // surface in place; the pointer is good only while this entity lives.
    CEntityKey* GetKeyAddress() override { return &basisSurface; }
    // Reports the boundary curves alone; the basis surface is left to GetKeyAddress and
    // GetReferencedKeys.
    void CollectBoundaryKeys(MSet<CEntityKey>& keys) override;

    CEntityKey basisSurface = kNoEntity;
    std::int32_t boundaryCount = 0;      // as the source gives it
    std::vector<CEntityKey> boundaries;  // boundary curves in parameter space
    // Tells whether the outer edge is among the boundaries at all, so with 1 an empty list still
    // describes a bounded surface.
    std::int32_t implicitOuter = -1;     // 1: the surface's own edge is the outer one
};

class CDETKRectangularTrimmedSurface : public CDETKBoundedSurface
{
public:
    CDETKRectangularTrimmedSurface() : CDETKBoundedSurface(kTypeDETKRectangularTrimmedSurface) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBoundedSurface::Describe(f);
        f.Key(basisSurface);
        // The u limits come as a pair before the v limits. Describe stores them as given and does
        // not put the smaller one first.
        f.Real(u1);
        f.Real(u2);
        f.Real(v1);
        f.Real(v2);
        f.Int(usense);
        f.Int(vsense);
    }

    CEntityKey basisSurface = kNoEntity;
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    std::int32_t usense = -1, vsense = -1;
};

class CDETKRectangularCompositeSurface : public CDETKBoundedSurface
{
public:
    CDETKRectangularCompositeSurface() : CDETKBoundedSurface(kTypeDETKRectangularCompositeSurface)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBoundedSurface::Describe(f);
        // The rows carry their own lengths, so nU and nV are extra information and have to be kept
        // in step by whoever edits the grid.
        f.KeyRows(segments);
        f.Int(nU);
        f.Int(nV);
    }

    std::vector<std::vector<CEntityKey>> segments;  // surface patches, row by row
    std::int32_t nU = 0, nV = 0;
};

// Names one surface and says how it joins its neighbours in u and v; the shape itself stays with
// the parent surface.
class CDETKSurfacePatch : public CDETKBoundedSurface
{
public:
    CDETKSurfacePatch() : CDETKBoundedSurface(kTypeDETKSurfacePatch) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKBoundedSurface::Describe(f);
        f.Key(parentSurface);
        f.Int(uTransition);
        f.Int(vTransition);
        // The senses follow both transitions. All four are ints, so a change of order would go
        // unnoticed on loading.
        f.Int(uSense);
        f.Int(vSense);
    }

    CEntityKey parentSurface = kNoEntity;
    std::int32_t uTransition = 0, vTransition = 0;
    std::int32_t uSense = -1, vSense = -1;
};

// ---- topology -------------------------------------------------------------

class CDETKEdge : public CDETKTopologicalRepresentationItem
{
public:
    explicit CDETKEdge(std::int32_t typeNumber) : CDETKTopologicalRepresentationItem(typeNumber) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKTopologicalRepresentationItem::Describe(f);
        // The ends are keys and the start goes first, so two edges that name the same end key
        // share that entity.
        f.Key(edgeStart);
        f.Key(edgeEnd);
    }

    CEntityKey edgeStart = kNoEntity;
    CEntityKey edgeEnd = kNoEntity;
};

class CDETKEdgeCurve : public CDETKEdge
{
public:
    CDETKEdgeCurve() : CDETKEdge(kTypeDETKEdgeCurve) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKEdge::Describe(f);
        f.Key(edgeGeometry);
        // A Flag, so this class cannot record a missing sense, as CDETKCompositeCurveSegment can
        // with its -1.
        f.Flag(sameSense);
    }

    CEntityKey edgeGeometry = kNoEntity;
    bool sameSense = false;
};

// Inherits start and end keys besides the key of the edge it orients. Nothing here derives the one
// from the other, so code that flips the orientation must look after the inherited ends itself.
class CDETKOrientedEdge : public CDETKEdge
{
public:
    CDETKOrientedEdge() : CDETKEdge(kTypeDETKOrientedEdge) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKEdge::Describe(f);
        f.Key(edgeElement);
        f.Flag(orientation);
    }

    CEntityKey edgeElement = kNoEntity;
    bool orientation = false;
};

// Adds only its version word; the edges are kept by CDETKEdgeLoop.
class CDETKLoop : public CDETKTopologicalRepresentationItem
{
public:
    explicit CDETKLoop(std::int32_t typeNumber) : CDETKTopologicalRepresentationItem(typeNumber) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKTopologicalRepresentationItem::Describe(f);
    }
};

class CDETKEdgeLoop : public CDETKLoop
{
public:
    CDETKEdgeLoop() : CDETKLoop(kTypeDETKEdgeLoop) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKLoop::Describe(f);
        f.Keys(edgeList);
    }

    // The order is part of the meaning and lives only in this list: the set that GetReferencedKeys
    // fills does not keep it.
    std::vector<CEntityKey> edgeList;  // oriented edges, in order
};

class CDETKFace : public CDETKTopologicalRepresentationItem
{
public:
    explicit CDETKFace(std::int32_t typeNumber = kTypeDETKFace)
        : CDETKTopologicalRepresentationItem(typeNumber)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKTopologicalRepresentationItem::Describe(f);
        // Visited at this level, so in the advanced and oriented faces the bounds come before the
        // surface or the face element.
        f.Keys(bounds);
    }

    std::vector<CEntityKey> bounds;  // face bounds
};

// Adds the surface and its sense to the bounds of a plain face, which itself names no surface.
class CDETKAdvancedFace : public CDETKFace
{
public:
    CDETKAdvancedFace() : CDETKFace(kTypeDETKAdvancedFace) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKFace::Describe(f);
        f.Key(faceGeometry);
        f.Flag(sameSense);
    }

    CEntityKey faceGeometry = kNoEntity;
    bool sameSense = false;
};

// Has a bounds list of its own through CDETKFace next to the face it orients, and both are saved;
// nothing here copies the bounds from that face.
class CDETKOrientedFace : public CDETKFace
{
public:
    CDETKOrientedFace() : CDETKFace(kTypeDETKOrientedFace) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKFace::Describe(f);
        f.Key(faceElement);
        f.Flag(orientation);
    }

    CEntityKey faceElement = kNoEntity;
    bool orientation = false;
};

// Stands beside CDETKFace, not below it, so code that handles CDETKFace does not meet this class.
// Its bounds name the boundary curves themselves, and they come after the surface key, the other
// way round from CDETKAdvancedFace.
class CDETKGenericFace : public CDETKTopologicalRepresentationItem
{
public:
    CDETKGenericFace() : CDETKTopologicalRepresentationItem(kTypeDETKGenericFace) {}
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKTopologicalRepresentationItem::Describe(f);
        f.Key(faceGeometry);
        f.Keys(bounds);
        f.Flag(reversed);
    }
    // Points at the surface key itself, so writing through the pointer gives the face another
    // surface.
    CEntityKey* GetKeyAddress() override { return &faceGeometry; }
    // Puts the outer and inner loops into one set, where the outer one can no longer be told
    // apart; use bounds for that, after checking that it is not empty.
    void CollectBoundaryKeys(MSet<CEntityKey>& keys) override;
    // A virtual of the geometry base, so a caller can ask for the sense without knowing the class.
    bool IsReversed() override { return reversed; }

    CEntityKey faceGeometry = kNoEntity;  // the surface
    std::vector<CEntityKey> bounds;       // loops: boundary curves, the first the outer one
    bool reversed = false;
};

// Links a face to one loop together with the loop's sense. CDETKFaceOuterBound has the same fields
// and differs in type number and one version word.
class CDETKFaceBound : public CDETKTopologicalRepresentationItem
{
public:
    explicit CDETKFaceBound(std::int32_t typeNumber = kTypeDETKFaceBound)
        : CDETKTopologicalRepresentationItem(typeNumber)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKTopologicalRepresentationItem::Describe(f);
        f.Key(bound);
        f.Flag(orientation);
    }

    CEntityKey bound = kNoEntity;  // the loop
    bool orientation = false;
};

using CDETKFaceOuterBound = CDETKNamed<kTypeDETKFaceOuterBound, CDETKFaceBound>;

class CDETKConnectedFaceSet : public CDETKTopologicalRepresentationItem
{
public:
    // Has no default number because sets of faces are created as open or closed shells, which pass
    // theirs in.
    explicit CDETKConnectedFaceSet(std::int32_t typeNumber)
        : CDETKTopologicalRepresentationItem(typeNumber)
    {
    }
    void Describe(CDETKFieldVisitor& f) override
    {
        f.Level();
        CDETKTopologicalRepresentationItem::Describe(f);
        // The sole field of its own, so a shell's record tells open from closed only by the type
        // number.
        f.Keys(cfsFaces);
    }

    std::vector<CEntityKey> cfsFaces;
};

using CDETKOpenShell = CDETKNamed<kTypeDETKOpenShell, CDETKConnectedFaceSet>;
using CDETKClosedShell = CDETKNamed<kTypeDETKClosedShell, CDETKConnectedFaceSet>;
