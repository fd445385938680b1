// ProcessSetup.h: the process-wide settings that the GUI application starts with.
#pragma once

// Initialises GTK with the process arguments (GTK ends the process when no display can be
// opened) and tunes the process around it: one malloc arena, DISPLAY naming the window's display,
// the accessibility modules when the desktop asks for them, a cursor that stops blinking, the
// handler of a lost X connection, the termination signals, and SIGTSTP, which becomes
// TApplication::OnSuspendRequest. Once, before anything else of the window layer.
void setUpProcess(int& argc, char**& argv);

// Stops the process as SIGTSTP itself would (not at all in an orphaned process group, as the
// kernel drops the signal then); returns once it is continued (SIGCONT).
void suspendProcess();
