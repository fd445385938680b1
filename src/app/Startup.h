// Startup.h: the start of the tool, one and the same for the process, its tests and benchmarks.
#pragma once

class TApplication;

// After the toolkit (App exists): creates GlobalMouseInput and GlobalKeyInput, hooks the end of
// the process (a pending move back is made, then the input objects go first, before the window)
// and the loss of an X connection (a button still held is released), initialises the application
// with the tool's icon, and creates Form1, whose FormCreate runs.
void startTool(TApplication& App);
