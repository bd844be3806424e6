#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Database/EntityAttributes.h"
#include "Database/EntityStore.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Builtins/PlanBuiltinsFixture.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"

// A database with entities of given names, levels and colours, boundaries
// and collections, and macro code run over it.
struct SEntityMacroFixture : SPlanMacroFixture
{
    // A committed colour definition entity.
    CEntityKey Colour(float red, float green, float blue)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CColorDefinition> colour(&database, kTypeColorDefinition, key);
            colour->red = red;
            colour->green = green;
            colour->blue = blue;
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A committed entity with attributes of its own.
    CEntityKey Named(const std::string& name, std::int32_t level = 0, CEntityKey colour = kNoEntity)
    {
        const CEntityKey key = Create(kTypeColorDefinition);
        database.GetEntityStore().CommitEntity(key);
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&database, key, true);
        attributes->SetName(name);
        attributes->level = level;
        attributes->colours.Clear();
        attributes->colours.Add(colour);
        return key;
    }

    // A committed boundary of one open loop through the XY points.
    CEntityKey Boundary(const std::vector<Cxyz<float>>& corners)
    {
        TMsArray points;
        std::vector<CGridVal> codes;
        for (const Cxyz<float>& p : corners) {
            codes.emplace_back(points.PointCount());
            points.AppendPoint(p);
        }
        const TGridC grid(codes.data(), codes.size());
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessBoundary> boundary(&database, kTypeTessBoundary, key);
            boundary->AppendLoop(FMsArray(points), FGridC(grid));
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    CEntityKey TessCollection(const std::vector<CEntityKey>& members)
    {
        EntityList keys;
        for (const CEntityKey member : members)
            keys.Add(member);
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessCollection> collection(&database, kTypeTessCollection, key);
            collection->AddKeys(keys);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // The members of a collection in their order.
    std::vector<CEntityKey> Members(CEntityKey collection)
    {
        CEntityHolderR<CEntityCollection> held(&database, collection);
        return held->GetMembers().Elements();
    }

    // Compiles the source and fails the test when it does not compile.
    void CompileOrFail(const std::string& source)
    {
        Compile(source);
        ASSERT_TRUE(compiled) << (sink.lines.empty() ? "" : sink.lines.front());
        ASSERT_TRUE(sink.lines.empty()) << sink.lines.front();
    }
};

// The list literal of a key list.
inline std::string EntityLiteral(const std::vector<CEntityKey>& keys)
{
    std::string text = "[e: ";
    for (std::size_t i = 0; i < keys.size(); ++i)
        text += (i ? ", " : "") + std::to_string(keys[i]);
    return text + "]";
}

// The text of a run-time error that failed at the line of the macro "t".
inline std::string RunTimeErrorAt(int line)
{
    return "A runtime error occured while executing t, line " + std::to_string(line) + ".";
}
