#pragma once

#include <string>

#include "devices/UserInterface.h"

// Tells the user, in a box that is queued rather than waited for, that a save found the file at
// `path` changed by another program and kept it as `aside`; `consequence` says what was written
// in its place. A lack of memory for the box loses only the word of it.
void TellFileKeptAside(CUserInterface& ui, const std::string& path, const std::string& aside,
                       const char* consequence);
