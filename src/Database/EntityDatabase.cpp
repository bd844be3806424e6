#include "Database/EntityDatabase.h"

#include <utility>

#include "Core/LogFile.h"

CEntityDatabase::CEntityDatabase() = default;

CEntityDatabase::~CEntityDatabase() = default;

void CEntityDatabase::SetLogSink(std::unique_ptr<LogSink> sink)
{
    m_logSink = std::move(sink);
}
