#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "MarlstoneGeometry/MarlstoneEntities.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"

// A database to make kernel-family entities in and evaluate them through
// the factory.
class CMarlstoneFixture
{
public:
    template <class T> CEntityKey Make(std::int32_t type, const std::function<void(T&)>& fill)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<T> entity(&m_logged.database, static_cast<std::uint32_t>(type), key);
            fill(*entity);
        }
        m_logged.database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A straight degree-1 curve from a at t0 to b at t1.
    CEntityKey Line(const Cxyz<double>& a, const Cxyz<double>& b, double t0 = 0, double t1 = 1)
    {
        return Make<CMarlstoneBSplineCurve>(kTypeMarlstoneBSplineCurve,
                                            [&](CMarlstoneBSplineCurve& c) {
                                                c.degree = 1;
                                                c.controlPoints = {a, b};
                                                c.knots = {t0, t0, t1, t1};
                                            });
    }

    CEntityKey Frame(const Cxyz<double>& origin, const Cxyz<double>& x, const Cxyz<double>& y,
                     const Cxyz<double>& z)
    {
        return Make<CMarlstoneCoordinateSystem>(kTypeMarlstoneCoordinateSystem,
                                                [&](CMarlstoneCoordinateSystem& f) {
                                                    f.origin = origin;
                                                    f.xAxis = x;
                                                    f.yAxis = y;
                                                    f.zAxis = z;
                                                });
    }

    std::unique_ptr<EvaBase> Create(CEntityKey key)
    {
        CEntityKey noWorkPlane = kNoEntity;
        CEntityKey noPlacement = kNoEntity;
        CEvaluatorHolder noSurface;
        return CreateGeometryEvaluator(m_logged.database, key, noWorkPlane, 0, false, noSurface, -1,
                                       noPlacement);
    }

    template <class T> std::unique_ptr<T> CreateAs(CEntityKey key)
    {
        std::unique_ptr<EvaBase> made = Create(key);
        T* typed = dynamic_cast<T*>(made.get());
        EXPECT_NE(typed, nullptr);
        if (!typed)
            return nullptr;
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

inline void ExpectNear(const Cxyz<double>& a, const Cxyz<double>& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
