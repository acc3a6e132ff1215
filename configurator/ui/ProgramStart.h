#pragma once

#include <QString>
#include <string>

#include <sys/types.h>

#include "ui/MainFrame.h"

// The exit code of a copy of the program that ends because another copy holds its store.
inline constexpr int kExitStoreHeldElsewhere = 1;

// The box of a copy whose store another copy holds (`holder`: that copy's process number, 0 when
// it cannot be known).
QString MakeStoreHeldElsewhereText(const std::string& storePath, pid_t holder);

// The program once its application is made: the main window on the data folder until it closes;
// returns the exit code. A copy started on a folder whose store another copy holds says so and
// ends (kExitStoreHeldElsewhere) without writing anything there.
int RunProgram(CMainFrame::Options options = {});
