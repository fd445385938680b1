// EventCost.h: the cost of one synthetic event on its own connection, measured beside a run.
#pragma once

// Mean wall time (µs) of `events` pointer motions to (x, y) through the tool's X11 mouse input,
// one connection each, with no GUI processing after them. The load of the moment weighs on it
// as on a run measured just before or after, so the two make a fair ratio.
double ownConnectionEventUs(int events, int x, int y);
