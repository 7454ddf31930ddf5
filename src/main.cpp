// SPDX-License-Identifier: MIT
#include "host/Host.h"

// Passes the arguments on unchanged; runHost does all the work.
int main(int argc, char** argv)
{
    return wumble::runHost(argc, argv);
}
