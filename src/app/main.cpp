/*
 * Ends with RunCommandLine's exit code when it returns one, and otherwise starts the program.
 */
#include "app/ProgramEntry.h"

int main(int argc, char** argv)
{
    if (const auto code = RunCommandLine(argc, argv))
        return *code;
    return RunProgram(argc, argv);
}
