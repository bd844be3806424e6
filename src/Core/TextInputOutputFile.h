#pragma once
#include "Core/FileMapping.h"

// The text record file of the readers.
// Placeholder: only the file part exists yet; the error list, the positioned
// messages and the text records arrive with the input-file layer.
class CTextInputOutputFile : public CFileMapping
{
};
