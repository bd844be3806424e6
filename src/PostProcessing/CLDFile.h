#pragma once
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "PostProcessing/OutputFile.h"
#include "Platform/CString.h"

// A CL data file being written: binary records, each a leading byte count, a
// 16-bit field count, a sequence number from 1, the data words and the byte
// count again, little-endian with IEEE single reals. Files are written in
// record format 1, whose byte count carries the field count in its top byte.
class CCLDFile : public COutputFile
{
public:
    // One record holds at most this many fields, its field count being 16 bits.
    static constexpr std::int32_t kMaxFields = 32767;

    bool Open(const CString& path) { return OpenForWriting(path); }
    // One record of the blank-separated fields of the text: a field with a
    // point or an exponent is a real, a decimal integer (up to 2^32 - 1, as
    // packed text gives) an integer word; any other field raises.
    bool WriteTextRecord(const CString& text);
    // The four integers, then each point, followed by its axis vector when
    // there are as many axes as points.
    bool WriteMotionRecord(std::int32_t type, std::int32_t subtype, std::int32_t reserved1,
                           std::int32_t reserved2, const std::vector<Cxyz<double>>& points,
                           const std::vector<Cxyz<double>>& axes);
    // Cuts and closes the file; the next record written is number 1 again.
    bool Close();

    std::int32_t RecordCounter() const { return m_recordCounter; }

private:
    // A 4-byte data word as stored: an integer's or an IEEE single's bytes.
    using Word = std::uint32_t;

    void WriteRecord(const std::vector<Word>& data);

    std::int32_t m_recordCounter = 1;
};

// The text in the ANSI code page as little-endian 32-bit words, four bytes
// each (the last padded with zeros), written in decimal with one blank
// between them; the empty text gives the empty text.
CString PackCLDString(const CString& text);
