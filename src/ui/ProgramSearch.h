// ProgramSearch.h: finding a program on a search path, as execvp does.
#pragma once

#include <string>
#include <string_view>

// The first regular, executable file named Program in the folders of Path (a PATH value), or
// empty. An empty entry of a set Path is the working folder. A null Path (PATH unset) is the
// system's default search path, confstr(_CS_PATH), which never names the working folder.
std::string FindProgram(std::string_view Program, const char* Path);
