#pragma once
#include <cstdint>

#include "Core/TextInputOutputFile.h"
#include "Platform/CString.h"

// The cursor of the mesh text readers, over one record that spans the whole
// mapped file. TAB, LF, CR and space are white space and, with the end of
// data, end a number. It must not outlive its file; one thread.
class CRAWRecordPtr : public CTextRecordPtr
{
public:
    // Stands at the first byte of the file's data (at the end for no data).
    explicit CRAWRecordPtr(CTextInputOutputFile* file);

    void SkipBlanks() override;
    bool IsDelimiter(char c) const override;

    // After white space, whether the characters that follow, lower-cased,
    // spell keyword (lower case). The characters that matched stay consumed
    // when a later one does not.
    bool MatchKeyword(const char* keyword);
    // After white space, the characters up to the first control character,
    // on which the cursor is left; bytes above 127 are taken as Latin-1.
    bool ReadLine(CString& line);
    // After white space, a real number; false, with no message, when no
    // number starts here, and with the real reader's message when one is
    // malformed.
    bool ReadNumber(double& value);
    // The real number that starts at the cursor, without the white-space skip.
    bool ReadNumberHere(double& value);
    // Whether a number may start at the cursor: a digit, "+", "-" or ".".
    bool AtNumberStart() const;
    // Bytes consumed from the start of the data, for progress.
    std::uint64_t Consumed() const;

protected:
    void ReadLineHere(CString& line);

private:
    const char* m_start;
};

// The cursor of the ASCII STL reader.
class CSTLRecordPtr : public CRAWRecordPtr
{
public:
    using CRAWRecordPtr::CRAWRecordPtr;

    // The rest of the solid line: printable characters make the name,
    // spaces are passed over; true when it ends at a CR or LF, which is not
    // consumed, false at a TAB, another control character or the end.
    bool ReadSolidName(CString& name);
};

// The cursor of the TRI reader: a line ends at LF, with an optional CR
// before it.
class CTRIRecordPtr : public CRAWRecordPtr
{
public:
    using CRAWRecordPtr::CRAWRecordPtr;

    // Passes over TAB, CR and space, then one LF.
    void SkipLineEnd();
    // As the RAW cursor's, without the white-space skip first.
    bool ReadLine(CString& line);
};

// The text with its trailing white space cut off.
CString TrimTrailingBlanks(CString text);
// A finite double that fits a float, as a float; false for any other.
bool ToFiniteFloat(double value, float& out);
