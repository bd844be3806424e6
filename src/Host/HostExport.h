#pragma once

// The library is built with hidden visibility; only what the host program
// calls carries this mark.
#define KAVREL_EXPORT __attribute__((visibility("default")))
