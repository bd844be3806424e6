#include "Database/EntityStoreAttributes.h"

#include <algorithm>

bool CLock::HeldBy(std::thread::id thread) const
{
    return WrittenBy(thread) || std::find(readers.begin(), readers.end(), thread) != readers.end();
}

void CLock::TakeRead(std::thread::id thread)
{
    readers.push_back(thread);
    ++holders;
}

void CLock::TakeWrite(std::thread::id thread)
{
    writer = thread;
    ++holders;
    writeHeld = true;
}

void CLock::GiveBack(std::thread::id thread)
{
    if (writeHeld) {
        writer = std::thread::id();
    } else if (!readers.empty()) {
        const auto mark = std::find(readers.begin(), readers.end(), thread);
        readers.erase(mark != readers.end() ? mark : readers.end() - 1);
    }
    --holders;
    writeHeld = false;
}
