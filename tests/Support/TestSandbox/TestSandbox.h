#pragma once
#include <string>

// The scratch folder of this test process (see TestSandbox.cpp): the
// temporary folder, settings, home and state folders of every test point into
// it, and it goes when the process ends.
const std::string& TestProcessFolder();
