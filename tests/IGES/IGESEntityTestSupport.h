#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Database/SourceEntity.h"
#include "IGES/IGESBase.h"
#include "IGES/IGESFile.h"
#include "IGES/IGESRationalBSplineSurface.h"
#include "IGES/IGESRecordPtr.h"
#include "IGES/IGESSimpleCurves.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"

// A database with a captured log for IGES entities made in code or read
// from one parameter record, as if from a file of the given system.
struct SIGESEntityFixture : SCapturedLogDatabase
{
    static constexpr std::int32_t kRecord = 7;  // the directory number of read entities

    SIGESEntityFixture() : context(&database) {}

    // Entities made or read from now on come from the system.
    void SetSystem(const std::string& system, const std::string& preprocessor)
    {
        this->system = system;
        this->preprocessor = preprocessor;
        CEntityKey key = kNoEntity;
        CEntityHolderW<CSourceEntity> entity(&database, kTypeSourceEntity, key);
        entity->text2 = system;
        entity->text3 = preprocessor;
        entity->scale = 1.0f;
        source = key;
    }

    template <class T> CEntityKey Make(std::int32_t type, const std::function<void(T&)>& fill = {})
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<T> entity(&database, static_cast<std::uint32_t>(type), key);
            entity->SetSourceKey(source);
            entity->sequenceNumber = kRecord;
            if (fill)
                fill(*entity);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // Reads the parameters after the type number; the answer, and the text
    // of a record exception in failure.
    struct SRead
    {
        CEntityKey key = kNoEntity;
        bool answer = false;
        std::string failure;
    };
    template <class T> SRead Read(std::int32_t type, const std::string& text, std::int32_t form = 0)
    {
        SRead read;
        CIGESFile file;
        file.SetCollectErrors(true);
        file.Properties().global.originatingSystem = system;
        file.Properties().global.originatingPreprocessor = preprocessor;
        read.key = Make<T>(type, [&](T& entity) { entity.formNumber = form; });
        CTypedDtbObjectPtrW<T> entity;
        entity.Attach(&database, read.key);
        CIGESRecordPtr record(&file);
        record.SetEntityNumber(kRecord);
        record.AddSpan(text.data(), text.data() + text.size() - 1);
        MSet<CEntityKey> created(kEntityType, false);
        try {
            read.answer = entity->ReadParameters(record, created);
        } catch (const CIGESRecordException& e) {
            read.failure = ExceptionText(e);
        }
        return read;
    }

    template <class T> const T& Entity(CEntityKey key)
    {
        held.push_back(std::make_unique<CEntityHolderR<CEntityBase>>(&database, key));
        return dynamic_cast<const T&>(*held.back()->Get());
    }

    template <class E> std::unique_ptr<E> Evaluator(CEntityKey key)
    {
        return std::make_unique<E>(database, key, kNoEntity, 0, kNoEntity);
    }

    // The log lines that contain part.
    std::vector<std::string> LinesWith(const std::string& part)
    {
        std::vector<std::string> found;
        for (const std::string& line : window.Texts())
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

    CScopedThreadDatabase context;
    std::string system = "Kavrel test writer";
    std::string preprocessor = "1.0";
    CEntityKey source = kNoEntity;
    std::vector<std::unique_ptr<CEntityHolderR<CEntityBase>>> held;
};

// A line from a to b, made by the fixture.
inline CEntityKey MakeIGESLine(SIGESEntityFixture& f, Cxyz<double> a, Cxyz<double> b)
{
    return f.Make<IGESLine>(kTypeIGESLine, [&](IGESLine& line) {
        line.X1 = a.x;
        line.Y1 = a.y;
        line.Z1 = a.z;
        line.X2 = b.x;
        line.Y2 = b.y;
        line.Z2 = b.z;
    });
}

// The plane z = 0 over [0, 1]^2 as a bilinear B-spline: S(u, v) = (u, v, 0);
// with heights the corners (0, 0), (0, 1), (1, 0), (1, 1) are raised.
inline CEntityKey MakeUnitSquare(SIGESEntityFixture& f,
                                 const std::vector<double>& heights = {0, 0, 0, 0})
{
    return f.Make<IGESRationalBSplineSurface>(
        kTypeIGESRationalBSplineSurface, [&](IGESRationalBSplineSurface& s) {
            s.UpperIndexU = s.UpperIndexV = s.DegreeU = s.DegreeV = 1;
            s.SpanCountU = s.SpanCountV = 1;
            for (KnotVector* knots : {&s.KnotsU, &s.KnotsV}) {
                knots->start = -1;
                knots->knots.assign({0, 0, 1, 1});
            }
            s.Weights.assign(4, 1);
            s.ControlX = {0, 0, 1, 1};
            s.ControlY = {0, 1, 0, 1};
            s.ControlZ.assign(heights.begin(), heights.end());
            s.EndU = s.EndV = 1;
        });
}

inline void ExpectNearPoint(const Cxyz<double>& actual, const Cxyz<double>& expected,
                            double tolerance = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline std::vector<double> Values(const TArray<double>& list)
{
    return std::vector<double>(list.begin(), list.end());
}
