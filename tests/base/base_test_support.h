// Helpers shared by the base tests: a private temporary folder per test and
// a way to set the command line.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "base/m_argv.h"
#include "support/test_scope.h"

using qv_test::TempDir;

inline void SetArgs(std::initializer_list<std::string> args) {
    myargv.assign(args);
}
