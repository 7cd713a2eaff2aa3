// The main of the Windows layer's tests, run under Wine by scripts/test-windows.sh. Started
// with "--instance <folder> <pid>", the program is instead a second start of the application
// that looks for the first one (verrou_test.cpp).
#include <gtest/gtest.h>

#include <cstring>

#include "support.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--instance") == 0)
        return qova::test::seconde_instance(argv[2], std::atol(argv[3]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
