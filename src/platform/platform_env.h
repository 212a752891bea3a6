// Setting process environment variables; POSIX setenv or the Windows runtime's _putenv.
#pragma once

// Sets name to value for this process and the programs it starts; false on failure.
bool PLAT_SetEnv(const char *name, const char *value);
// The variable's current value, read directly (no cache); null when unset.
const char *PLAT_GetEnvDirect(const char *name);
