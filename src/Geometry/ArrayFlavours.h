#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"

// The storage flavours of point arrays and grids: a view (FArray), the
// private-heap owner (TArray, Core/HeapContainers.h) and the owner on the
// standard allocator that entities keep and archive (VArray).

template <class T> using VArray = std::vector<T>;

// A view of contiguous elements owned elsewhere: the first element (null
// when empty) and a 32-bit count. It frees nothing and must not outlive the
// storage it shows. The views of point arrays and grids only read, so their
// element type is const.
template <class T> struct FArray
{
    T* data = nullptr;
    std::int32_t count = 0;

    FArray() = default;
    FArray(T* first, std::size_t size)
    {
        // A larger owner cannot be shown through a 32-bit count.
        if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
        data = size == 0 ? nullptr : first;
        count = static_cast<std::int32_t>(size);
    }

    std::size_t size() const { return static_cast<std::size_t>(count); }
    bool empty() const { return count == 0; }
    T& operator[](std::size_t i) const { return data[i]; }
    T* begin() const { return data; }
    T* end() const { return data + count; }
};
