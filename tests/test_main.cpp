#include "test_registry.h"

// The one main of a folder's test program: it runs the test class named by its first argument.
int main(int argc, char* argv[])
{
    return larkmend::test::runRegisteredTest(argc, argv);
}
