#pragma once
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Database/GeometryBase.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"
#include "Templates/TypedDtbObjectPtr.h"
#include "VDA/VDAFile.h"
#include "VDA/VDARecordPtr.h"

// Cards of 80 columns: the text padded to 72, then a sequence number that
// rises by 10 from card to card (or the one given after a '|').
class CVDACards
{
public:
    CVDACards& Card(const std::string& text)
    {
        std::string line = text;
        std::string number;
        if (const auto bar = line.find('|'); bar != std::string::npos) {
            number = line.substr(bar + 1);
            line.resize(bar);
        } else {
            m_sequence += 10;
            number = std::to_string(m_sequence);
        }
        // Longer text would run into the sequence number.
        if (line.size() > 72)
            throw std::length_error(line);
        line.resize(72, ' ');
        number.insert(0, 8 - std::min<std::size_t>(8, number.size()), '0');
        m_text += line + number + "\n";
        return *this;
    }
    // The header statement and n cards whose columns 1 to 19 and 21 to 72
    // say which card they are.
    CVDACards& Header(int n)
    {
        Card("HEADER   = HEADER / " + std::to_string(n));
        for (int i = 1; i <= n; ++i) {
            char label[32];
            std::snprintf(label, sizeof label, "LABEL %-13d", i);
            Card(std::string(label) + "=TEXT " + std::to_string(i));
        }
        return *this;
    }
    CVDACards& End() { return Card("VDAEND   = END"); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    int m_sequence = 0;
};

// A file read as the loader reads it: the file pass, then each element's
// record under a write reference, committed afterwards.
struct SVDARead
{
    SVDARead() : context(&log.database) {}

    bool Read(const std::string& bytes, bool verbose = true)
    {
        WriteWholeFile(path, bytes);
        file = std::make_unique<CVDAFile>(path);
        file->SetVerboseMessages(verbose);
        keys = EntityList(false);
        loaded = EntityList(false);
        extra = EntityList(false);
        failed.clear();
        if (!file->ReadHeader() || !file->Read(database(), keys))
            return false;
        const std::vector<CEntityKey> elements = keys.Elements();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            try {
                CTypedDtbObjectPtrW<CGeometryBase> entity;
                entity.Attach(&database(), elements[i]);
                if (file->InputRecord(*entity, elements[i], extra))
                    loaded.Add(elements[i]);
            } catch (const CExceptionSourceLocation&) {
                failed.push_back(i);
            }
            database().GetEntityStore().CommitEntity(elements[i]);
        }
        return true;
    }

    CEntityDatabase& database() { return log.database; }
    CEntityKey Key(const std::string& name) const { return file->KeyOfName(name); }
    std::int32_t TypeOf(CEntityKey key) { return database().GetEntityStore().GetEntityType(key); }
    // The texts of the file's messages, in order.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& error : file->Errors())
            texts.push_back(error->Text());
        return texts;
    }
    std::size_t CountOf(const std::string& part) const
    {
        std::size_t count = 0;
        for (const std::string& text : Messages())
            count += text.find(part) != std::string::npos;
        return count;
    }

    SCapturedLogDatabase log;
    CScopedThreadDatabase context;
    CScratchFolder folder;
    std::string path = folder / "part.vda";
    std::unique_ptr<CVDAFile> file;
    EntityList keys{false}, loaded{false}, extra{false};
    std::vector<std::size_t> failed;  // positions of the elements that raised
};

inline std::string ReadVDAFile(const std::string& path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}
