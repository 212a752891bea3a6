// What differs between Linux and Windows, behind one narrow interface.
// Each concern lives in its own module (platform_*.h); this header names
// the ones every caller needs.
#pragma once

#if defined(_WIN32)
#define DIR_SEPARATOR '\\'
#define DIR_SEPARATOR_S "\\"
#define PATH_SEPARATOR ';'
#else
#define DIR_SEPARATOR '/'
#define DIR_SEPARATOR_S "/"
#define PATH_SEPARATOR ':'
#endif
