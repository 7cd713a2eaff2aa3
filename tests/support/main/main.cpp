// The main of every test program. The whole run sees a private HOME and XDG folders, so that
// neither the tests nor the libraries they call (Tk's font cache, GLib, the program itself)
// read or write the user's; CTest runs each test in a process of its own, hence a fresh one.
#include <iostream>

#include <gmock/gmock.h>

#include "support/conditions.h"
#include "support/temp_home.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests)) {
        if (const auto raison = qova::test::condition_non_remplie()) {
            std::cerr << "[  REFUSED ] " << *raison << std::endl;
            return 1;
        }
    }
    qova::test::TempHome home;
    return RUN_ALL_TESTS();
}
