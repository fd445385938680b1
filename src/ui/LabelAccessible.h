// LabelAccessible.h: what assistive technology sees of a label: a TLabel that is a link has the
// link role and one action, a click.
#pragma once

// Puts our accessible type of labels, made from GTK's own (gail's), in the place of GTK's for
// every label of the process. Nothing when gail is not loaded: then no assistive technology
// sees the window anyway. Once, after the accessibility modules have loaded and before the
// first label is asked for its accessible.
void installLabelAccessible();
