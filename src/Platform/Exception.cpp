/*
 * Supplies the exception root's empty message and the bounded copy that carries message text into
 * a caller's buffer.
 */
#include "Platform/Exception.h"

#include <cstring>

bool CException::GetErrorMessage(char* buffer, std::size_t capacity, unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    CopyTextToBuffer({}, buffer, capacity);
    return false;
}

const char* CException::what() const noexcept
{
    return "CException";
}

void CopyTextToBuffer(std::string_view text, char* buffer, std::size_t capacity)
{
    if (!buffer || capacity == 0)
        return;
    // With capacity 4, the four bytes of "abé" give n = 3, the second byte of é, so n drops to 2
    // and "ab" is copied.
    std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    // Step back over continuation bytes so a cut never leaves half a character.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    if (n > 0)
        std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}
