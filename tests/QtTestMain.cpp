// GoogleTest inside a QApplication, for tests of windows and widgets.

#include "support/RunAllTests.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return support::runAllTests();
}
