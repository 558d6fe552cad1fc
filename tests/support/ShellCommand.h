// A shell command run by a test, for the programs that read back what Vossik wrote.
#pragma once

#include <string>
#include <utility>

namespace vossik::testing {

// Runs Command with /bin/sh and returns its standard output and exit status (-1 when it did not exit).
std::pair<std::string, int> Shell(const std::string& Command);

} // namespace vossik::testing
