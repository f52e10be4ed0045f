#pragma once
// What a command-line program gets from its system: its arguments as UTF-8, the file
// names a pattern stands for where no shell expands them, and a terminal that shows
// UTF-8 text and a line that rewrites itself.

#include <string>
#include <vector>

namespace bowmend {

// The arguments after the program's name, as UTF-8. Windows hands main its arguments
// in the ANSI code page, which loses every character outside it, so there they come
// from the system's wide command line; elsewhere they are argv as given.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The files a name with wildcards (* and ?) in its last part stands for, sorted, on
// Windows, whose shells leave patterns to the program; the name itself when it has no
// wildcard, names a file as it stands, or matches nothing, and always elsewhere, where
// the shell has expanded it.
std::vector<std::string> ExpandFilePattern(const std::string& name);

// On Windows, sets a console that shows the program's output to show UTF-8 text, such
// as file names, and the control sequences of a line that rewrites itself; the
// console gets its own code page back when the program ends. Nothing elsewhere.
void PrepareConsole();

// Whether standard error is a terminal that a person watches (on Windows a console,
// not a file, a pipe or the NUL device).
bool ErrorIsTerminal();

}  // namespace bowmend
