#include "setup/setup.h"

// Until the windows exist the start-up does nothing.
void RunSetup() {}
