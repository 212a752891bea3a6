// Display properties the toolkit needs to pick a font size.
#pragma once

// Horizontal pixel density of the main display in dots per inch, as the
// desktop sets it for applications. On X11 that is the Xft.dpi resource
// (what GNOME, KDE and Xfce set for their scaling), else SDL's figure; on
// Windows the screen's LOGPIXELSX. Returns 1 and stores the density when the
// system can tell, else 0 (dpi untouched). Call with SDL's video subsystem
// started.
int PLAT_GetHorizontalDPI(int *dpi);

// The density an X resource database text gives through Xft.dpi (the text
// of the root window's RESOURCE_MANAGER property, as xrdb loads it; Xlib's
// matching rules apply, so "Xft*dpi" and "*dpi" count too). Returns 1 and
// stores the value rounded to whole dots per inch when it is a plain number
// from 1 to 10000, else 0 (dpi untouched; a value that is there but no
// density is named on standard error). Always 0 where there is no X.
int PLAT_DPIFromXResources(const char *resources, int *dpi);
