// The usage summary that -help and --help print: the synopsis of the manual
// page with one line per option.
#pragma once

// The whole summary, ending in a newline.
const char *M_UsageText();
