/*
 * Proves that IGES entities survive an archive round trip and that archives of an unknown version
 * are refused. Filled turns an entity class and a filling function into a pair of makers, one for
 * a filled and one for a blank entity. The two checks run over a list of such pairs, and each
 * starts from bytes that the class itself saved.
 */
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IGES/IGESBase.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"

inline const std::string kIGESArchiveRefused =
    "This archive was created with a newer version of the software or is corrupt. Some or all "
    "of the archive has not been read.";

inline std::vector<std::uint8_t> Saved(CEntityBase& entity)
{
    CMemoryArchive archive;
    entity.Save(archive);
    return archive.Bytes();
}

// A class of the archive tests, with all its fields set to values of their own.
struct SClass
{
    const char* name;
    std::function<std::unique_ptr<IGESBase>()> make;
    std::function<std::unique_ptr<IGESBase>()> blank;
};

template <class T> SClass Filled(const char* name, std::function<void(T&)> fill)
{
    // fill is captured by copy, so each call of make yields a new entity with the same values.
    return {name,
            [fill] {
                auto entity = std::make_unique<T>();
                entity->sequenceNumber = 17;
                entity->SetSourceKey(11);
                entity->formNumber = 1;
                fill(*entity);
                return entity;
            },
            [] { return std::make_unique<T>(); }};
}

// Loading from a blank entity of each class must set every field.
inline void ExpectEveryClassLoadsWhatItSaved(const std::vector<SClass>& classes)
{
    for (const SClass& c : classes) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IGESBase> saved = c.make();
        CMemoryArchive archive;
        saved->Save(archive);
        std::unique_ptr<IGESBase> blank = c.blank();
        blank->Load(archive);
        EXPECT_EQ(archive.BytesLeft(), 0u);
        // A field that Load skips keeps its default in blank, so its bytes differ from the saved
        // ones, provided fill gave it some other value.
        EXPECT_EQ(Saved(*blank), Saved(*saved));
    }
}

inline void ExpectUnknownVersionsRefused(const std::vector<SClass>& classes)
{
    for (const SClass& c : classes) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = Saved(*c.make());
        const std::int32_t version = 9;
        // This relies on the version being the first four bytes an entity saves; the rest of the
        // archive stays as saved.
        std::memcpy(bytes.data(), &version, sizeof version);
        CMemoryArchive archive;
        archive.Write(bytes.data(), bytes.size());
        EXPECT_EQ(FailureText([&] { c.make()->Load(archive); }), kIGESArchiveRefused);
    }
}
