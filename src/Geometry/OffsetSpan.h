#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <optional>

#include "Core/Cxyz.h"

class COffsetSpan;
class COffsetSpanList;

// A span end, arc centre or crossing of a profile being offset. Links are
// always mutual: LinkPoints breaks an older pairing first, and a record that
// goes clears its partner's link, so no link ever points at a freed record.
struct OffsetPoint
{
    OffsetPoint(double x, double y, double z, double parameter);
    ~OffsetPoint();
    OffsetPoint(const OffsetPoint&) = delete;
    OffsetPoint& operator=(const OffsetPoint&) = delete;

    // Along the ray from the centre; a point within 1e-6 of it stays.
    void MoveRadially(double distance, const OffsetPoint& centre);

    double x, y, z;  // mm; every planar test reads x and y only
    COffsetSpan* owner = nullptr;
    OffsetPoint* link = nullptr;  // the neighbour's end, or the crossing's partner
    bool broken = false;          // the chain is cut or on the wrong side here
    double parameter;             // on the owner
};

using OffsetPointPtr = std::unique_ptr<OffsetPoint>;

OffsetPointPtr CopyPoint(const OffsetPoint& point);  // position and parameter only
void LinkPoints(OffsetPoint* a, OffsetPoint* b);     // null leaves the other unlinked
void UnlinkPoint(OffsetPoint* point);                // on both sides; null does nothing
// Zero when the points coincide.
Cxyz<double> UnitTowards(const OffsetPoint& from, const OffsetPoint& to);
bool IsWithinBox(const OffsetPoint& a, const OffsetPoint& b, double tol);

struct SSpanBox
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Out values of a span intersection: up to two crossings.
struct SSpanCrossings
{
    double tThis[2] = {0, 0};
    double tOther[2] = {0, 0};
    double x[2] = {0, 0};
    double y[2] = {0, 0};
    double z[2] = {0, 0};
};

// A straight or circular span of a 2-D profile being offset, with heights
// carried along. It owns its end records, its centre and its crossing
// records; its owner list owns it. Spans and their lists belong to the one
// call that made them, on one thread.
class COffsetSpan
{
public:
    static constexpr std::int32_t kLine = 0;
    static constexpr std::int32_t kArc = 1;

    virtual ~COffsetSpan();
    COffsetSpan(const COffsetSpan&) = delete;
    COffsetSpan& operator=(const COffsetSpan&) = delete;

    virtual void Reset();
    // Copies of the other's ends; the two become each other's twin.
    virtual void CopyFrom(COffsetSpan& span);
    virtual void CopyShape(const COffsetSpan& span) = 0;
    virtual OffsetPoint* GetCentre() const { return nullptr; }
    virtual double GetRadius() const { return 0; }  // signed
    virtual double GetParameterSpan() const;
    virtual double GetLength() const = 0;  // negative for an arc turned inside out
    virtual void Offset(double distance, bool right) = 0;
    virtual Cxyz<double> TangentNearPoint(const OffsetPoint* point, bool after) const;
    virtual Cxyz<double> TangentNear(double x, double y, bool after) const;
    virtual Cxyz<double> TangentAtParameter(double t) const = 0;
    virtual Cxyz<double> TangentAtPoint(const OffsetPoint* point) const = 0;
    virtual Cxyz<double> TangentAt(double x, double y) const = 0;
    virtual double TangentXAtPoint(const OffsetPoint* point) const = 0;
    virtual double TangentYAtPoint(const OffsetPoint* point) const = 0;
    virtual bool IsEndUsable(bool atStart) const;
    virtual double ParameterAt(double x, double y) const = 0;
    double ParameterOf(const OffsetPoint* point) const;
    virtual void SortCrossings();
    virtual void Prepare() = 0;
    // After the end points were moved.
    virtual void Refit() = 0;
    virtual void UpdateParameter(OffsetPoint* point) const;
    void SetParameterFromPosition(OffsetPoint* point) const;
    virtual double XAt(double t) const = 0;
    virtual double YAt(double t) const = 0;
    virtual double ZAt(double t) const = 0;
    bool IsAfterStart(double t, double tol) const;
    bool IsBeforeEnd(double t, double tol) const;
    bool IsAtEnd(const OffsetPoint* point, bool atStart, double tol) const;
    virtual bool IsCornerAfterStart(double t, double tol) const { return IsAfterStart(t, tol); }
    virtual bool IsCornerBeforeEnd(double t, double tol) const { return IsBeforeEnd(t, tol); }
    virtual double DistanceTo(double x, double y) const = 0;
    double DistanceToPoint(const OffsetPoint* point) const;
    bool ContainsPoint(const OffsetPoint* point, double tolStart, double tolEnd) const;
    virtual bool ContainsParameter(double t, double tolStart, double tolEnd) const;
    virtual bool IsSameCarrier(const COffsetSpan& span, double tol) const = 0;
    bool ProjectPoint(const OffsetPoint* point, double tol, double& t) const;
    bool IsNearPoint(const OffsetPoint* point, double tol) const;
    bool IsNear(double x, double y, double tol) const;
    // Merges a span on the same carrier into this one; the other gets state 7.
    virtual bool AbsorbOverlap(COffsetSpan& span);
    virtual void Reverse() = 0;
    // Cuts at a crossing record: newSpan receives the piece before it (ending
    // on newEnd), this span keeps the piece after it. False, with nothing
    // changed, when the crossing is not this span's.
    virtual bool SplitAt(COffsetSpan& newSpan, OffsetPoint* point, OffsetPointPtr newEnd);
    // Tests between spans (Geometry/SpanIntersections.cpp).
    virtual bool ComesWithin(const COffsetSpan& span, double distance, double tol) const = 0;
    bool IsPointWithin(const OffsetPoint* point, double distance, double tol) const;
    virtual bool IsWithin(double x, double y, double distance, double tol) const = 0;
    // 0, 1 or 2 crossings written to out; -2 for parallel lines.
    virtual int IntersectWith(const COffsetSpan& span, bool unbounded, const OffsetPoint* hintThis,
                              const OffsetPoint* hintOther, SSpanCrossings& out) const = 0;
    virtual SSpanBox GetBoundingBox() const = 0;
    virtual void Clear();
    virtual double ParameterTolerance(double length) const { return length; }
    virtual void FitCentre() {}

    void SetStart(OffsetPointPtr point);
    void SetEnd(OffsetPointPtr point);
    OffsetPointPtr TakeStart();
    OffsetPointPtr TakeEnd();
    // Deletes the record when it is one of this span's crossings.
    void RemoveCrossing(OffsetPoint* point);
    void InsertCrossing(OffsetPointPtr point);
    void CutEndLinks();
    OffsetPointPtr PointAtParameter(double t) const;
    bool IsInverted() const;
    bool RestoreStartFromTwin();
    bool RestoreEndFromTwin();
    bool EndsMeetAt(const COffsetSpan* span, double x, double y) const;
    bool TurnsTheRightWay(const COffsetSpan& next, bool right) const;
    // The owners of the records linked to the start and to the end.
    COffsetSpan* Predecessor() const;
    COffsetSpan* Successor() const;
    bool IsRemoved() const { return state >= 7 && state <= 9; }

    std::int32_t kind;
    COffsetSpanList* ownerList = nullptr;
    std::list<OffsetPointPtr> crossings;  // ascending parameter
    OffsetPointPtr start;                 // null for a full circle
    OffsetPointPtr end;
    std::int32_t state = 0;       // see COffsetSpanList
    COffsetSpan* twin = nullptr;  // the source span or the offset copy, not owned
    bool counterclockwise = true;
    double offsetDistance = 0;  // mm, signed, of the last Offset

protected:
    explicit COffsetSpan(std::int32_t spanKind) : kind(spanKind) {}

    // The base merge of AbsorbOverlap: ends exchanged along the carrier.
    bool MergeOverlap(COffsetSpan& span);
};

using OffsetSpanPtr = std::unique_ptr<COffsetSpan>;

// A straight span; its parameter is the signed XY distance from the origin.
class COffsetLine final : public COffsetSpan
{
public:
    COffsetLine() : COffsetSpan(kLine) {}

    void CopyShape(const COffsetSpan& span) override;
    double GetLength() const override { return GetParameterSpan(); }
    void Offset(double distance, bool right) override;
    Cxyz<double> TangentAtParameter(double t) const override;
    Cxyz<double> TangentAtPoint(const OffsetPoint* point) const override;
    Cxyz<double> TangentAt(double x, double y) const override;
    double TangentXAtPoint(const OffsetPoint*) const override { return dx; }
    double TangentYAtPoint(const OffsetPoint*) const override { return dy; }
    double ParameterAt(double x, double y) const override;
    void Prepare() override;
    void Refit() override;
    double XAt(double t) const override { return x0 + t * dx; }
    double YAt(double t) const override { return y0 + t * dy; }
    double ZAt(double t) const override { return z0 + t * dz; }
    // Signed: positive on the left of the direction.
    double DistanceTo(double x, double y) const override;
    bool IsSameCarrier(const COffsetSpan& span, double tol) const override;
    bool AbsorbOverlap(COffsetSpan& span) override;
    void Reverse() override;
    bool ComesWithin(const COffsetSpan& span, double distance, double tol) const override;
    bool IsWithin(double x, double y, double distance, double tol) const override;
    int IntersectWith(const COffsetSpan& span, bool unbounded, const OffsetPoint* hintThis,
                      const OffsetPoint* hintOther, SSpanCrossings& out) const override;
    SSpanBox GetBoundingBox() const override;

    double x0 = 0, y0 = 0, z0 = 0;
    double dx = 0, dy = 0;  // unit in XY
    double dz = 0;          // height change per unit of XY length
};

// A circular span about its centre; its parameter is the angle swept from the
// start angle in its sense. An offset can drive the radius through zero to a
// negative value, which puts every point on the far side of the centre.
class COffsetArc final : public COffsetSpan
{
public:
    COffsetArc() : COffsetSpan(kArc) {}
    ~COffsetArc() override;

    void Reset() override;
    void CopyShape(const COffsetSpan& span) override;
    OffsetPoint* GetCentre() const override { return centre.get(); }
    double GetRadius() const override { return radius; }
    double GetParameterSpan() const override;
    double GetLength() const override;
    void Offset(double distance, bool right) override;
    Cxyz<double> TangentNearPoint(const OffsetPoint* point, bool after) const override;
    Cxyz<double> TangentNear(double x, double y, bool after) const override;
    Cxyz<double> TangentAtParameter(double t) const override;
    Cxyz<double> TangentAtPoint(const OffsetPoint* point) const override;
    Cxyz<double> TangentAt(double x, double y) const override;
    double TangentXAtPoint(const OffsetPoint* point) const override;
    double TangentYAtPoint(const OffsetPoint* point) const override;
    bool IsEndUsable(bool atStart) const override;
    double ParameterAt(double x, double y) const override;
    void Prepare() override;
    void Refit() override;
    void UpdateParameter(OffsetPoint* point) const override;
    double XAt(double t) const override;
    double YAt(double t) const override;
    double ZAt(double t) const override;
    bool IsCornerAfterStart(double, double) const override { return true; }
    bool IsCornerBeforeEnd(double, double) const override { return true; }
    // Unsigned distance from the circle.
    double DistanceTo(double x, double y) const override;
    bool ContainsParameter(double t, double tolStart, double tolEnd) const override;
    bool IsSameCarrier(const COffsetSpan& span, double tol) const override;
    bool AbsorbOverlap(COffsetSpan& span) override;
    void Reverse() override;
    bool SplitAt(COffsetSpan& newSpan, OffsetPoint* point, OffsetPointPtr newEnd) override;
    bool ComesWithin(const COffsetSpan& span, double distance, double tol) const override;
    bool IsWithin(double x, double y, double distance, double tol) const override;
    int IntersectWith(const COffsetSpan& span, bool unbounded, const OffsetPoint* hintThis,
                      const OffsetPoint* hintOther, SSpanCrossings& out) const override;
    SSpanBox GetBoundingBox() const override;
    void Clear() override;
    double ParameterTolerance(double length) const override;
    // Moves the centre so that both ends lie at the radius again.
    void FitCentre() override;

    // The angle, in [0, 2 pi], at a parameter.
    double AngleAt(double t) const;
    // d brought into the span's range by a turn either way, when that puts it
    // inside; without both ends unchanged.
    double NormaliseParameter(double d) const;
    // With a reference, within half a turn of it.
    double ParameterNear(double x, double y, std::optional<double> reference) const;

    OffsetPointPtr centre;  // its z is the arc's height
    double radius = 0;      // mm, signed
    double startAngle = 0;  // radians in [0, 2 pi]
    bool prepared = false;

private:
    // The angle from the centre to (x, y), with the half turn of a negative
    // radius, less the start angle in the arc's sense.
    double SweptAngleTo(double x, double y) const;
    // Start angle and end parameter from the ends, with centre and both ends.
    void PrepareAngles();
};

OffsetSpanPtr CreateLine();
OffsetSpanPtr CreateArc();
// Of the same kind with the same offset distance.
OffsetSpanPtr CreateLikeKind(const COffsetSpan& span);
void SetLine(COffsetSpan& span, OffsetPointPtr start, OffsetPointPtr end);
void SetArc(COffsetArc& arc, OffsetPointPtr centre, double radius, OffsetPointPtr start,
            OffsetPointPtr end);
bool IsSameKindCarrier(const COffsetSpan* a, const COffsetSpan* b);
// True when an end is missing, also after closing an arc that sweeps more
// than a full turn into a full circle.
bool CloseFullCircle(COffsetSpan& arc);
