#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "Core/Cxyz.h"
#include "Core/Exceptions.h"
#include "Core/HeapContainers.h"

using DrillingPointList = TArray<Cxyz<double>>;  // on the calling thread's private heap

// A drilling points file that cannot be read or holds a line that is no point:
// the plan that reads it cannot go on. The text names the file and the line.
class CDrillingPointsFileException : public CPlanAbortException
{
public:
    // Opening failed.
    explicit CDrillingPointsFileException(std::string path);
    // Line lineNumber (from 1) reads as text.
    CDrillingPointsFileException(std::string path, int lineNumber, std::string text);
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override;

private:
    std::string m_path;
    int m_lineNumber = 0;
    std::string m_text;
};

// What one line of a drilling points file says: a point, nothing (a blank
// line), or none when it is malformed. A point is three numbers separated by
// blanks or tabs, each read as a double, so a coordinate keeps every digit a
// double holds; further numbers on the line are ignored. Words, numbers that
// are not finite or do not fit a double, and lines of fewer than three numbers
// are malformed.
struct SDrillingPointLine
{
    bool blank = false;
    std::optional<Cxyz<double>> point;
};
SDrillingPointLine ParseDrillingPointLine(std::string_view line);

// Appends the point of each line of the 8-bit text file in file order. A file
// that cannot be opened and a malformed line raise
// CDrillingPointsFileException, leaving the list as it was. Any thread.
void ReadDrillingPointsFile(const std::string& path, DrillingPointList& points);
