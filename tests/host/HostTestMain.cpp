#include "support/JuceTestEnvironment.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new test::JuceEnvironment());
    return RUN_ALL_TESTS();
}
