/*
 * Keeps mesh loading all-or-nothing and holds small helpers that the readers and writers use. Keys
 * gather in the holder while a load runs; HandOver passes them on at success, and otherwise the
 * destructor erases the entities. The other helpers stand apart from it: one builds and commits an
 * indexed mesh, one switches floating-point traps off for a scope, and two turn text into bytes
 * and write them out.
 */
#include "MeshFiles/MeshFileSupport.h"

#include <cerrno>
#include <utility>

#include <unistd.h>

#include "Core/FileMapping.h"

#include "Database/EntityAttributes.h"
#include "Database/EntityBase.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Platform/FileException.h"
#include "Platform/Utf16.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessRawSurface.h"

CMeshLoadEntities::~CMeshLoadEntities()
{
    if (m_handedOver || m_keys.Elements().empty())
        return;
    // Nothing may leave a destructor that runs while a cancel unwinds; what
    // cannot be erased stays, as it would have without this holder.
    try {
        EraseMade();
    } catch (...) {
    }
}

void CMeshLoadEntities::EraseMade()
{
    CEntityStore& store = m_database.GetEntityStore();
    std::vector<CEntityKey> erased;
    // The keys are only gathered in this pass, because attributes and colours can be looked up
    // only while the entities still exist.
    for (const CEntityKey key : m_keys.Elements()) {
        const std::int32_t type = store.GetEntityType(key);
        const CEntityKey attributes = store.GetAttributesKey(key);
        const CEntityKey shared =
            type == kTypeUnknownEntity ? kNoEntity : m_database.GetTypeAttributes(type);
        if (attributes != kNoEntity && attributes != shared) {
            // The mesh's own attributes, and the colour made for it alone:
            // not one its type's attributes name, which other entities share.
            EntityList sharedColours(false);
            if (shared != kNoEntity) {
                CEntityHolderR<CEntityAttributes> typeAttributes(&m_database, shared);
                sharedColours = typeAttributes->colours;
            }
            CEntityHolderR<CEntityAttributes> own(&m_database, attributes);
            for (const CEntityKey colour : own->colours.Elements())
                if (colour != kNoEntity && !sharedColours.Contains(colour) &&
                    store.GetEntityType(colour) == kTypeColorDefinition)
                    erased.push_back(colour);
            erased.push_back(attributes);
        }
        erased.push_back(key);
    }
    // One by one: a key that cannot go keeps none of the others.
    for (const CEntityKey key : erased)
        store.EraseEntities({&key, 1});
}

void CMeshLoadEntities::HandOver(EntityList& output)
{
    for (const CEntityKey key : m_keys.Elements())
        output.Add(key);
    // Set last, so that an Add that throws leaves the flag false and the destructor still erases.
    m_handedOver = true;
}

void MakeIndexedMeshEntity(CEntityDatabase& database, EntityList& keys,
                           std::vector<Cxyz<float>>&& vertices, FacetGroup&& group)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessRawSurface> mesh(&database, kTypeTessRawSurface, key);
        // Recorded before anything else can throw, so that a failure while the mesh is filled
        // still leaves its key for the clean-up.
        keys.Add(key);
        mesh->vertices = std::move(vertices);
        mesh->facetGroups.push_back(std::move(group));
        mesh->RecomputeExtents();
    }
    // The commit waits until the block above has ended and the write holder is gone.
    database.GetEntityStore().CommitEntity(key);
}

CFloatingPointMask::CFloatingPointMask() : m_traps(fegetexcept())
{
    fedisableexcept(FE_ALL_EXCEPT);
}

CFloatingPointMask::~CFloatingPointMask()
{
    // Cleared before the traps return: a flag left over from masked arithmetic could otherwise
    // raise its trap late, in unrelated code.
    std::feclearexcept(FE_ALL_EXCEPT);
    if (m_traps != 0)
        feenableexcept(m_traps);
}

void WriteFileBytes(const CFileMapping& file, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        // One call may take only part: of 10000 bytes with 4096 taken, the next call starts at
        // offset 4096 with 5904 left.
        const ssize_t done =
            ::write(file.Descriptor(), bytes.data() + written, bytes.size() - written);
        if (done < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so EIO stands in for it; looping on it might never end.
        if (done <= 0)
            ThrowFileException(done < 0 ? errno : EIO, file.FileName());
        written += static_cast<std::size_t>(done);
    }
}

std::string ToLatin1(std::string_view utf8)
{
    // What stands in the written text for a character that Latin-1 lacks.
    constexpr char kUnwritable = '?';
    std::string bytes;
    bytes.reserve(utf8.size());
    // Goes by UTF-16 unit: U+00E9 becomes the byte E9, U+20AC one "?", and a character past
    // U+FFFF, being two units, two of them.
    for (const char16_t unit : ToUtf16(utf8))
        bytes.push_back(unit <= 0xFF ? static_cast<char>(unit) : kUnwritable);
    return bytes;
}
