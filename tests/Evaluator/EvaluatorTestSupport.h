/*
 * Gives evaluator tests small entities and evaluators whose geometry is known in closed form, so
 * results can be checked against hand-worked numbers. A test builds on SEvaluatorDatabase, which
 * registers the two test curve types. It then adds entities with MakeLine, MakeArc and MakeMatrix
 * and passes the returned keys to GeometryEvaluatorAs or GeometryHolder. Those go through the
 * program's own evaluator factory, which reaches EvaTestCurve by the registered type number.
 * EvaFunctionSurface skips the factory and is constructed directly from callables.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Database/DatabaseFactory.h"
#include "Database/GeometryBase.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "IGES/IGESTransformationMatrix.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"

// Type numbers of the test curve entities; no class of the program uses them.
inline constexpr std::int32_t kTypeTestLine = 9910;
inline constexpr std::int32_t kTypeTestArc = 9911;

// A line from a to b over [0, 1], or an arc about a (in a plane parallel to
// XY) of the radius from angle start to angle end in degrees. Breakpoints are
// the range ends unless listed.
class CTestCurve : public CGeometryBase
{
public:
    explicit CTestCurve(std::int32_t type) : CGeometryBase(type) {}

    // For an arc, a is the centre and b is not read.
    Cxyz<double> a, b;
    double radius = 0;
    // The defaults suit a line. An arc stores degrees here, and an end below the start means it
    // runs clockwise.
    double start = 0, end = 1;
    std::vector<double> breakpoints;
};

// acos(-1) is pi, so 180 degrees gives pi and 90 gives pi / 2.
inline double Radians(double degrees)
{
    return degrees * std::acos(-1.0) / 180;
}

// The evaluator of the test curves; its parameter-space form is its model
// form without the transformation chain.
class EvaTestCurve : public EvaPCurve
{
public:
    // The base is constructed first, so GetEntity() can already be used to bind m_curve. The cast
    // is unchecked: the key must name a CTestCurve entity.
    EvaTestCurve(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                 std::int32_t depth, const CEntityKey& placementKey = kNoEntity)
        : EvaPCurve(database, key, workPlaneKey, depth, placementKey),
          m_curve(static_cast<const CTestCurve&>(*GetEntity()))
    {
        SetRange(m_curve.start, m_curve.end);
    }

    // Replaces the contents of the list and returns its new length. Listed breakpoints are passed
    // on exactly as they stand, so a test that lists any must include the range ends itself: {0,
    // 0.5, 1} for a line with one inner break.
    std::int64_t GetBreakpoints(TArray<double>& list) override
    {
        list.clear();
        if (m_curve.breakpoints.empty()) {
            list.push_back(GetStart());
            list.push_back(GetEnd());
        }
        for (const double t : m_curve.breakpoints)
            list.push_back(t);
        return static_cast<std::int64_t>(list.size());
    }
    Cxyz<double> Position(double t) override { return TransformPoint(Raw(t)); }
    // The second argument is ignored because both curves are smooth, so the derivative is the same
    // from either side, even at a listed breakpoint.
    Cxyz<double> Derivative(double t, std::int32_t) override
    {
        return TransformVector(RawDerivative(t));
    }
    bool GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override
    {
        if (m_curve.GetTypeNumber() != kTypeTestArc)
            return NoArcData(centre, clockwise, count);
        centre = m_curve.a;
        // An arc from 90 to 0 is clockwise, one from 0 to 90 is not. This is the sense before the
        // transformation, so it is set ahead of the call that receives it.
        clockwise = m_curve.end < m_curve.start;
        count = 1;
        return TransformArcData(true, centre, clockwise);
    }
    Cxyz<double> ParameterSpacePosition(double t) override { return Raw(t); }
    Cxyz<double> ParameterSpaceDerivative(double t, std::int32_t) override
    {
        return RawDerivative(t);
    }

    // Filled by Raw, so both Position and ParameterSpacePosition add to it while the derivatives
    // do not. Nothing here empties it; a test that counts the samples of one step must clear it
    // first.
    std::vector<double> sampled;  // every parameter evaluated, in order

private:
    // Not const because it records t. A line from x = 0 to x = 4 gives x = 1 at t = 0.25; an arc
    // of radius 2 gives a + (0, 2, 0) at t = 90.
    Cxyz<double> Raw(double t)
    {
        sampled.push_back(t);
        if (m_curve.GetTypeNumber() == kTypeTestLine)
            return m_curve.a * (1 - t) + m_curve.b * t;
        return m_curve.a +
               Cxyz<double>{std::cos(Radians(t)), std::sin(Radians(t)), 0} * m_curve.radius;
    }
    Cxyz<double> RawDerivative(double t) const
    {
        if (m_curve.GetTypeNumber() == kTypeTestLine)
            return m_curve.b - m_curve.a;
        return Cxyz<double>{-std::sin(Radians(t)), std::cos(Radians(t)), 0} * m_curve.radius;
    }

    // Refers to the entity without copying or owning it, so the entity must stay alive as long as
    // the evaluator.
    const CTestCurve& m_curve;
};

// Registers the test curves with the database and the evaluator factory,
// once per test program and before any second thread creates evaluators.
inline void RegisterEvaluatorTestTypes()
{
    // The initialiser of a function-local static runs once, so every fixture may call this
    // function and later calls register nothing again.
    static const bool registered = [] {
        CDatabaseFactory& entities = CDatabaseFactory::Instance();
        entities.Register(kTypeTestLine, {[]() -> std::unique_ptr<CEntityBase> {
                                              return std::make_unique<CTestCurve>(kTypeTestLine);
                                          },
                                          0, 2, 0});
        entities.Register(kTypeTestArc, {[]() -> std::unique_ptr<CEntityBase> {
                                             return std::make_unique<CTestCurve>(kTypeTestArc);
                                         },
                                         0, 2, 0});
        // One creator serves both types, since EvaTestCurve picks line or arc by the entity's type
        // number. The arguments left unnamed are dropped, and the placement key keeps its default
        // of kNoEntity.
        const GeometryEvaluatorCreator create = [](CEntityDatabase& database, CEntityKey& key,
                                                   CEntityKey& workPlaneKey, std::int32_t depth,
                                                   bool, CEvaluatorHolder&, std::int32_t,
                                                   CEntityKey&) -> std::unique_ptr<EvaBase> {
            return std::make_unique<EvaTestCurve>(database, key, workPlaneKey, depth);
        };
        CEvaluatorFactory::Instance()->Register(kTypeTestLine, create);
        CEvaluatorFactory::Instance()->Register(kTypeTestArc, create);
        return true;
    }();
    (void)registered;
}

// A new entity of the type, filled while it is held for writing.
template <class T>
CEntityKey MakeEntity(CEntityDatabase& database, std::int32_t type,
                      const std::function<void(T&)>& fill)
{
    CEntityKey key = kNoEntity;
    // The holder is given the key variable and lives until the function returns, so the write hold
    // has ended by the time the caller uses the key.
    CEntityHolderW<T> entity(&database, static_cast<std::uint32_t>(type), key);
    fill(*entity);
    return key;
}

inline CEntityKey MakeLine(CEntityDatabase& database, Cxyz<double> a, Cxyz<double> b,
                           CEntityKey transform = kNoEntity)
{
    // Capturing by reference is sound because MakeEntity runs the function before it returns and
    // does not keep it.
    return MakeEntity<CTestCurve>(database, kTypeTestLine, [&](CTestCurve& line) {
        line.a = a;
        line.b = b;
        line.SetTransformKey(transform);
    });
}

inline CEntityKey MakeArc(CEntityDatabase& database, Cxyz<double> centre, double radius,
                          double start, double end, CEntityKey transform = kNoEntity)
{
    return MakeEntity<CTestCurve>(database, kTypeTestArc, [&](CTestCurve& arc) {
        arc.a = centre;
        arc.radius = radius;
        arc.start = start;
        arc.end = end;
        arc.SetTransformKey(transform);
    });
}

// A matrix x -> R x + T with R given by rows, parent the matrix applied after it.
inline CEntityKey MakeMatrix(CEntityDatabase& database, const double (&r)[9], Cxyz<double> t,
                             CEntityKey parent = kNoEntity)
{
    return MakeEntity<IGESTransformationMatrix>(database, kTypeIGESTransformationMatrix,
                                                [&](IGESTransformationMatrix& m) {
                                                    // The rows {0, -1, 0, 1, 0, 0, 0, 0, 1} turn by 90
                                                    // degrees about Z and take (1, 0, 0) to (0, 1, 0).
                                                    m.R11 = r[0], m.R12 = r[1], m.R13 = r[2];
                                                    m.R21 = r[3], m.R22 = r[4], m.R23 = r[5];
                                                    m.R31 = r[6], m.R32 = r[7], m.R33 = r[8];
                                                    m.T1 = t.x, m.T2 = t.y, m.T3 = t.z;
                                                    m.SetTransformKey(parent);
                                                    // Comes last, when all entries and the parent key
                                                    // are in place.
                                                    m.Update();
                                                });
}

// For a matrix that only translates.
inline constexpr double kIdentityRows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The evaluator of the key as the class the test expects; a test fails on
// null or another class.
template <class T>
std::unique_ptr<T> GeometryEvaluatorAs(CEntityDatabase& database, CEntityKey key,
                                       std::int32_t depth = 0)
{
    // Registered creators take the keys and the surface holder by non-const reference, so these
    // are named variables and not temporaries.
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    std::unique_ptr<EvaBase> evaluator = CreateGeometryEvaluator(database, key, noWorkPlane, depth,
                                                                 false, noSurface, -1, noPlacement);
    // The cast of a null pointer is null too, so one check covers both failures. On a wrong class,
    // evaluator still owns the object and destroys it.
    T* typed = dynamic_cast<T*>(evaluator.get());
    if (!typed)
        return nullptr;
    // Ownership moves only after the cast has succeeded, so exactly one pointer ever owns the
    // object.
    evaluator.release();
    return std::unique_ptr<T>(typed);
}

// A shared holder of a new evaluator of the key.
template <class T> EvaluatorHolder<T> GeometryHolder(CEntityDatabase& database, CEntityKey key)
{
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    EvaluatorHolder<T> holder;
    holder.Assign(
        CreateGeometryEvaluator(database, key, noWorkPlane, 0, false, noSurface, -1, noPlacement));
    return holder;
}

// A database with the test types registered and its log lines collected.
struct SEvaluatorDatabase : SCapturedLogDatabase
{
    SEvaluatorDatabase() { RegisterEvaluatorTestTypes(); }
};

// The tolerance applies to each coordinate, not to the distance. EXPECT rather than ASSERT lets
// one failure show all three differences.
inline void ExpectPointNear(const Cxyz<double>& actual, const Cxyz<double>& expected,
                            double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A surface given by functions, over any entity; breakpoints as listed.
class EvaFunctionSurface : public EvaSurface
{
public:
    using PointFunction = std::function<Cxyz<double>(double, double)>;

    // Both lists need at least one value and should ascend, as their first and last entries become
    // the range. The derivative functions may be left out if the test never asks for derivatives:
    // calling an empty std::function throws std::bad_function_call.
    EvaFunctionSurface(CEntityDatabase& database, CEntityKey key, std::vector<double> u,
                       std::vector<double> v, PointFunction position, PointFunction du = nullptr,
                       PointFunction dv = nullptr)
        : EvaSurface(database, key, kNoEntity, 0, kNoEntity), m_u(std::move(u)), m_v(std::move(v)),
          m_position(std::move(position)), m_du(std::move(du)), m_dv(std::move(dv))
    {
        // Reads the members, because the parameters u and v have been moved from by now.
        SetURange(m_u.front(), m_u.back());
        SetVRange(m_v.front(), m_v.back());
    }

    std::int32_t GetBreakpointsU(TArray<double>& list) override { return Fill(list, m_u); }
    std::int32_t GetBreakpointsV(TArray<double>& list) override { return Fill(list, m_v); }
    Cxyz<double> DerivativeU(double u, double v) override { return m_du(u, v); }
    Cxyz<double> DerivativeV(double u, double v) override { return m_dv(u, v); }
    Cxyz<double> Position(double u, double v) override { return TransformPoint(m_position(u, v)); }

private:
    static std::int32_t Fill(TArray<double>& list, const std::vector<double>& values)
    {
        list.clear();
        for (const double x : values)
            list.push_back(x);
        return static_cast<std::int32_t>(list.size());
    }

    std::vector<double> m_u, m_v;
    PointFunction m_position, m_du, m_dv;
};
