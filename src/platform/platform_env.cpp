/*
 * Sets process environment variables, replacing any earlier value, and reads them straight from
 * the C runtime.
 */
#include "platform/platform_env.h"

#include <cstdlib>
#include <string>

bool PLAT_SetEnv(const char *name, const char *value) {
#if defined(_WIN32)
    std::string entry = std::string(name) + "=" + value;
    return _putenv(entry.c_str()) == 0;
#else
    return setenv(name, value, 1) == 0;
#endif
}

const char *PLAT_GetEnvDirect(const char *name) {
    return std::getenv(name);
}
