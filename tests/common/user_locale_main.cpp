// The main of the test programs that run in the user's locale: the whole process takes the
// locale of its environment (numbers included, as a library that calls setlocale would leave
// it), so that whatever the system writes or reads is seen as the user's machine would.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
