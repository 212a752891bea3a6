// Registry reads: real on Windows, always empty elsewhere.
#include "platform/platform_registry.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>
#include <vector>
#endif

std::optional<std::string> ReadRegistryString(registry_root_t root, const char *key_path,
                                              const char *value_name) {
#if defined(_WIN32)
    HKEY root_key = HKEY_LOCAL_MACHINE;
    switch (root) {
    case REGISTRY_LOCAL_MACHINE:
        root_key = HKEY_LOCAL_MACHINE;
        break;
    }

    // The installers of these games write where a 32-bit program looks: on
    // 64-bit Windows that is the 32-bit view of the registry (WOW6432Node
    // under Software), which a 64-bit build must ask for by name.
    HKEY key;
    if (RegOpenKeyExA(root_key, key_path, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }

    std::optional<std::string> result;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, value_name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // One spare byte: a stored value need not carry its terminator.
        std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
        DWORD read_size = size;
        if (RegQueryValueExA(key, value_name, nullptr, &type,
                             reinterpret_cast<LPBYTE>(buffer.data()),
                             &read_size) == ERROR_SUCCESS &&
            type == REG_SZ) {
            size_t length = read_size < buffer.size() ? read_size : buffer.size() - 1;
            // The stored size counts the terminator when there is one; a
            // stray NUL inside would cut the path short anyway.
            result = std::string(buffer.data(), strnlen(buffer.data(), length));
        }
    }
    RegCloseKey(key);
    return result;
#else
    (void)root;
    (void)key_path;
    (void)value_name;
    return std::nullopt;
#endif
}
