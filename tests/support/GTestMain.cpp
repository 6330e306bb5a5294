// The main() of the tests that need no application object of Qt's: GoogleTest's own,
// ending as support::runAllTests() says.

#include "support/RunAllTests.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return support::runAllTests();
}
