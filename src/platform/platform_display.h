// Display properties the toolkit needs to pick a font size.
#pragma once

// Horizontal pixel density of the main display in dots per inch.
// Returns 1 and stores the density when the system can tell, else 0.
// Call with SDL's video subsystem started.
int PLAT_GetHorizontalDPI(int *dpi);
