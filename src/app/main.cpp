/*
 * Passes the command line to RunVelmor and returns its result as the exit code.
 */
#include "app/VelmorMain.h"

int main(int argc, char** argv)
{
    return RunVelmor(argc, argv);
}
