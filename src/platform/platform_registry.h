// Reading installed games' locations from the Windows registry. Other
// platforms have no registry: every read finds nothing there.
#pragma once

#include <optional>
#include <string>

enum registry_root_t {
    REGISTRY_LOCAL_MACHINE,
};

// The plain-string (REG_SZ) value of a key as UTF-8, or no value when the
// key or the value is missing, or the value has another type. Read from the
// 32-bit view of the registry, the one the games' installers write to, also
// in a 64-bit build. A value that is there but is no text (an unpaired
// surrogate) gives no value either, and sets *unusable so the caller can say
// it was skipped.
std::optional<std::string> ReadRegistryString(registry_root_t root, const char *key_path,
                                              const char *value_name, bool *unusable = nullptr);
