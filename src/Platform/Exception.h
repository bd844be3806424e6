#pragma once
#include <cstddef>
#include <exception>
#include <string_view>

// Root of every exception the engine raises. Thrown by value and caught by
// reference; each class turns itself into user text through GetErrorMessage.
class CException : public std::exception
{
public:
    ~CException() override = default;

    // Writes the text into buffer (capacity in bytes, always terminated, cut to
    // capacity - 1 bytes on a character boundary) and answers whether the text
    // is meaningful. The base writes the empty text and answers false.
    virtual bool GetErrorMessage(char* buffer, std::size_t capacity,
                                 unsigned* helpContext = nullptr) const;

    const char* what() const noexcept override;
};

// Copies text into a caller's buffer of capacity bytes: at most capacity - 1
// bytes, never splitting a UTF-8 sequence, always terminated when capacity > 0.
void CopyTextToBuffer(std::string_view text, char* buffer, std::size_t capacity);
