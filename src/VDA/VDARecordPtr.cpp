#include "VDA/VDARecordPtr.h"

double CVDARecordPtr::ReadReal()
{
    double value = 0;
    if (!GetReal(value))
        throw CVDARecordException("VDA\\VDARecordPtr", 18);
    SkipBlanks();
    if (!AtEnd() && Current() == ',')
        Advance();
    return value;
}
