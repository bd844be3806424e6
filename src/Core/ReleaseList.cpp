#include "Core/ReleaseList.h"

#include <utility>

void CReleaseList::Push(std::function<void()> release)
{
    std::lock_guard lock(m_lock);
    m_releases.push_back(std::move(release));
}

void CReleaseList::Run()
{
    for (;;) {
        std::function<void()> release;
        {
            std::lock_guard lock(m_lock);
            if (m_releases.empty())
                return;
            release = std::move(m_releases.back());
            m_releases.pop_back();
        }
        release();
    }
}

std::size_t CReleaseList::Size() const
{
    std::lock_guard lock(m_lock);
    return m_releases.size();
}

CReleaseList& LibraryReleaseList()
{
    // Never destroyed: releases may be pushed by objects of any translation
    // unit, built in any order, up to the unload that runs the list.
    static CReleaseList* list = new CReleaseList();
    return *list;
}
