// Registry reads: real on Windows, always empty elsewhere.
#include "platform/platform_registry.h"

#if defined(_WIN32)
#include <vector>

#include "platform/platform_win32.h"
#endif

std::optional<std::string> ReadRegistryString(registry_root_t root, const char *key_path,
                                              const char *value_name, bool *unusable) {
    if (unusable != nullptr) {
        *unusable = false;
    }
#if defined(_WIN32)
    HKEY root_key = HKEY_LOCAL_MACHINE;
    switch (root) {
    case REGISTRY_LOCAL_MACHINE:
        root_key = HKEY_LOCAL_MACHINE;
        break;
    }
    const std::optional<std::wstring> wide_key = PLAT_ToWide(key_path != nullptr ? key_path : "");
    const std::optional<std::wstring> wide_value =
        PLAT_ToWide(value_name != nullptr ? value_name : "");
    if (!wide_key || !wide_value) {
        return std::nullopt;
    }

    // The installers of these games write where a 32-bit program looks: on
    // 64-bit Windows that is the 32-bit view of the registry (WOW6432Node
    // under Software), which a 64-bit build must ask for by name.
    HKEY key;
    if (RegOpenKeyExW(root_key, wide_key->c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }

    // Read as wide text: the ANSI call would give the bytes of the user's
    // code page, which are not the UTF-8 the rest of the program speaks.
    std::optional<std::string> result;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, wide_value->c_str(), nullptr, &type, nullptr, &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
        // One spare character: a stored value need not carry its terminator.
        std::vector<wchar_t> buffer(static_cast<size_t>(size) / sizeof(wchar_t) + 1, L'\0');
        DWORD read_size = size;
        if (RegQueryValueExW(key, wide_value->c_str(), nullptr, &type,
                             reinterpret_cast<LPBYTE>(buffer.data()),
                             &read_size) == ERROR_SUCCESS &&
            type == REG_SZ) {
            size_t length = read_size / sizeof(wchar_t);
            if (length >= buffer.size()) {
                length = buffer.size() - 1;
            }
            // The stored size counts the terminator when there is one; a
            // stray NUL inside would cut the path short anyway.
            length = wcsnlen(buffer.data(), length);
            result = PLAT_FromWide(std::wstring_view(buffer.data(), length));
            if (!result && unusable != nullptr) {
                *unusable = true;
            }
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
