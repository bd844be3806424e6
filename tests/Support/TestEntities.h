#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityArchive.h"
#include "Database/EntityBase.h"
#include "Database/MemoryArchive.h"
#include "Database/GeometryBase.h"
#include "plans/Framework/PlanBase.h"

// Type numbers no class of the program uses.
inline constexpr std::int32_t kTypeTestEntity = 9901;
inline constexpr std::int32_t kTypeTestGeometry = 9902;
inline constexpr std::int32_t kTypeTestPlan = 9903;

// An entity with a counter, the keys it refers to and a payload of filler
// bytes, so that its saved size is known: 4 (version) + 4 (counter) + 8 (key
// count) + 4 per key (counter stream) + payload.
class CTestEntity : public CEntityBase
{
public:
    CTestEntity() : CEntityBase(kTypeTestEntity) {}

    void Save(EntityArchive& archive) override
    {
        CEntityBase::Save(archive);
        archive.WriteValue(counter).WriteKeys(references);
        const std::vector<std::uint8_t> filler(payloadBytes, 0xAB);
        archive.Write(filler.data(), filler.size());
    }

    std::int32_t counter = 0;
    std::vector<CEntityKey> references;
    std::size_t payloadBytes = 0;
};

class CTestGeometry : public CGeometryBase
{
public:
    CTestGeometry() : CGeometryBase(kTypeTestGeometry) {}
};

class CTestPlan : public CPlanBase
{
public:
    // Texts of its own for the two parameters every kind takes from the
    // string table, so that its program compiles without error lines.
    CTestPlan() : CPlanBase(kTypeTestPlan)
    {
        FindParameter(kParamStrategy)->defaultText = "\"Test\"";
        FindParameter(kParamDefaultEntityLabel)->defaultText = "Strategy() + \" 1\"";
    }
};

// Registers the test classes with the factory once per test program.
inline void RegisterTestEntityTypes()
{
    static const bool registered = [] {
        CDatabaseFactory& factory = CDatabaseFactory::Instance();
        factory.Register(kTypeTestEntity, {[]() -> std::unique_ptr<CEntityBase> {
                                               return std::make_unique<CTestEntity>();
                                           },
                                           0, 0, 12});
        factory.Register(kTypeTestGeometry, {[]() -> std::unique_ptr<CEntityBase> {
                                                 return std::make_unique<CTestGeometry>();
                                             },
                                             0, 0, 12});
        factory.Register(kTypeTestPlan, {[]() -> std::unique_ptr<CEntityBase> {
                                             return std::make_unique<CTestPlan>();
                                         },
                                         0, 0, 9});
        return true;
    }();
    (void)registered;
}

// A stream over a byte buffer: keys as 8 raw bytes, strings as count and
// UTF-16 units, a read past the end raises 5709 as the archive file does.
class CMemoryArchive : public CMemoryEntityArchive
{
public:
    using CMemoryEntityArchive::CMemoryEntityArchive;
};
