/*
 * Lets a test store an entity, build its evaluator and check the geometry numerically. Make
 * returns the key that Create, CreateAs and CreationFailure take, and all of them work on the one
 * database the fixture owns, so its entities and log lines add up over a test.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"

// A database to make reader entities in and evaluate them through the
// factory, with its log lines kept.
class CEvaluatorFixture
{
public:
    template <class T> CEntityKey Make(std::int32_t type, const std::function<void(T&)>& fill)
    {
        CEntityKey key = kNoEntity;
        {
            // The inner scope destroys the write holder before CommitEntity gets the key.
            CEntityHolderW<T> entity(&m_logged.database, static_cast<std::uint32_t>(type), key);
            fill(*entity);
        }
        m_logged.database.GetEntityStore().CommitEntity(key);
        return key;
    }

    std::unique_ptr<EvaBase> Create(CEntityKey key)
    {
        CEntityKey noWorkPlane = kNoEntity;
        CEntityKey noPlacement = kNoEntity;
        CEvaluatorHolder noSurface;
        return CreateGeometryEvaluator(m_logged.database, key, noWorkPlane, 0, false, noSurface, -1,
                                       noPlacement);
    }

    // A wrong type, or no evaluator, records a test failure and returns null without stopping the
    // test, so the caller must check the result.
    template <class T> std::unique_ptr<T> CreateAs(CEntityKey key)
    {
        std::unique_ptr<EvaBase> made = Create(key);
        T* typed = dynamic_cast<T*>(made.get());
        EXPECT_NE(typed, nullptr);
        if (!typed)
            return nullptr;
        // Ownership is given up only after the cast has succeeded; until then made still deletes
        // the object.
        made.release();
        return std::unique_ptr<T>(typed);
    }

    std::string CreationFailure(CEntityKey key)
    {
        return FailureText([&] { Create(key); });
    }

    CEntityDatabase& Database() { return m_logged.database; }
    std::vector<std::string> LogTexts() { return m_logged.window.Texts(); }

private:
    SCapturedLogDatabase m_logged;
};

// The tolerance holds for each axis, so points may lie up to sqrt(3) times it apart.
inline void ExpectNear(const Cxyz<double>& a, const Cxyz<double>& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The central difference of a curve at t.
inline Cxyz<double> CentralDifference(EvaCurve& curve, double t, double h = 1e-6)
{
    // The curve is evaluated at h on both sides of t, so keep t that far from the ends of its
    // range.
    return (curve.Position(t + h) - curve.Position(t - h)) / (2 * h);
}
