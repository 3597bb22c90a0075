#include "support/FreshHome.h"
#include "support/JuceTestEnvironment.h"
#include "support/TestProcess.h"

#include <cstring>

int main (int argc, char** argv)
{
    if (argc > 1 && std::strcmp (argv[1], test::crashChildArgument) == 0)
        return test::runCrashingChild (argc, argv);

    // Tests see a home folder of their own, so that settings and logs never touch the user's; it is
    // removed when they are over.
    const test::FreshHome home;

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new test::JuceEnvironment());
    return RUN_ALL_TESTS();
}
