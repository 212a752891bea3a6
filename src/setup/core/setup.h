// The setup program's start-up, reached from the program entry.
#pragma once

void RunSetup();
