// ProgramSearch.h: finding a program on a search path, as execvp does.
#pragma once

#include <string>
#include <string_view>

// The first regular, executable file named program in the folders of path (a PATH value), or
// empty. An empty entry of a set path is the working folder. A null path (PATH unset) is the
// system's default search path, confstr(_CS_PATH), which never names the working folder.
std::string findProgram(std::string_view program, const char* path);
