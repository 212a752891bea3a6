// Reading installed games' locations from the Windows registry. Other
// platforms have no registry: every read finds nothing there.
#pragma once

#include <optional>
#include <string>

enum registry_root_t {
    REGISTRY_LOCAL_MACHINE,
};

// The plain-string (REG_SZ) value of a key, or no value when the key or the
// value is missing, or the value has another type. Read from the 32-bit
// view of the registry, the one the games' installers write to, also in a
// 64-bit build.
std::optional<std::string> ReadRegistryString(registry_root_t root, const char *key_path,
                                              const char *value_name);
