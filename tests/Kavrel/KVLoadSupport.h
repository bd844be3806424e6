/*
 * Runs a database file through the reader stage by stage and records how far it got.
 * CKVLoadFixture writes the bytes to its scratch folder, checks the header, loads the key list,
 * reads the records one by one and last takes the file's properties. A stage that fails returns at
 * once, so the later fields of SKVLoad keep their defaults. All loads of one fixture go into the
 * same database, whose log LogHas can search.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityStore.h"
#include "Kavrel/KVFileReader.h"
#include "Support/KVTestFile.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"

// What one load of a native database file did, run as the loader plan runs
// the reader.
struct SKVLoad
{
    bool header = false;
    bool loaded = false;
    EntityList keys{false};
    // Keys for which InputEntity returned true; one that returned false is neither here nor in
    // failedRecords.
    EntityList read{false};
    EntityList extra{false};
    // Indices into keys, counted from 0, not entity keys.
    std::vector<int> failedRecords;  // positions whose record raised
    // Set by a CException of another kind than the two record ones. Reading stops there, so the
    // keys after it are not tried.
    bool libraryFault = false;
    // Stays null unless the loop over the records ran to its end.
    std::unique_ptr<CKVFileProperties> properties;
};

// A database with a captured log and a scratch folder for the files.
class CKVLoadFixture
{
public:
    CKVLoadFixture() : m_context(&m_logged.database) {}

    CEntityDatabase& Database() { return m_logged.database; }
    std::vector<std::string> Log() { return m_logged.window.Texts(); }
    std::string Path(const std::string& name) { return m_folder / name; }

    SKVLoad Load(const std::string& bytes, const std::string& name = "part.dtb")
    {
        WriteWholeFile(Path(name), bytes);
        return LoadPath(Path(name));
    }

    SKVLoad LoadPath(const std::string& path)
    {
        SKVLoad result;
        CKVFileReader file(path);
        file.SetCollectErrors(false);
        result.header = file.CheckHeader();
        if (!result.header)
            return result;
        file.SetCollectErrors(true);
        result.loaded = file.Load(Database(), result.keys);
        if (!result.loaded)
            return result;
        const std::vector<CEntityKey> keys = result.keys.Elements();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            try {
                if (file.InputEntity(keys[i], Database(), result.extra))
                    result.read.Add(keys[i]);
            } catch (const CKVRecordException&) {
                // A failed record does not end the load; the next key is still read.
                result.failedRecords.push_back(static_cast<int>(i));
            } catch (const CExceptionSourceLocation&) {
                result.failedRecords.push_back(static_cast<int>(i));
            } catch (const CException&) {
                // Handlers are tried in order, so this one gets only what the two above did not
                // take.
                result.libraryFault = true;
                return result;
            }
        }
        // Ownership passes from the released pointer to result. The cast is unchecked and relies
        // on the reader handing over a CKVFileProperties.
        result.properties.reset(static_cast<CKVFileProperties*>(file.TakeProperties().release()));
        return result;
    }

    // The display name of an entity's attributes.
    std::string DisplayName(CEntityKey key)
    {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&Database(), key, true);
        return attributes->GetDisplayName();
    }

    CEntityKey ColourOf(CEntityKey key)
    {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&Database(), key, true);
        // The entity must have at least one colour, as front() of an empty list is undefined.
        return attributes->colours.Elements().front();
    }

    std::int32_t TypeOf(CEntityKey key) { return Database().GetEntityStore().GetEntityType(key); }

    // Keys of the store of a type, ascending.
    std::vector<CEntityKey> KeysOfType(std::int32_t type)
    {
        return Database().GetEntityStore().GetKeysOfType(type).Elements();
    }

private:
    // Members are built in this order and destroyed in reverse: m_context takes the address of the
    // database in m_logged, so m_logged has to come first and outlive it.
    SCapturedLogDatabase m_logged;
    CScopedThreadDatabase m_context;
    CScratchFolder m_folder;
};

// Matches text anywhere within a single line, case included; an empty log gives false.
inline bool LogHas(const std::vector<std::string>& log, const std::string& text)
{
    for (const std::string& line : log)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}
