// What both configuration fuzzers bind every variable of the store to: one
// value of each kind per variable, so any line of a file has somewhere to go.
#pragma once

#include <cstddef>
#include <vector>

#include "config/m_config.h"

// In config_fuzz's bookkeeping namespace, which the fuzz build leaves
// uninstrumented: binding says nothing about the parser.
namespace config_fuzz_harness {

struct value_t {
    int number = 0;
    float real = 0.0f;
    config_string_t text;
};

inline void BindValues(const std::vector<config_variable_t *> &variables,
                       std::vector<value_t> &values) {
    for (size_t i = 0; i < variables.size(); ++i) {
        config_variable_t *variable = variables[i];
        switch (variable->type) {
        case DEFAULT_INT:
        case DEFAULT_INT_HEX:
        case DEFAULT_KEY:
            M_BindInt(variable->name, &values[i].number);
            break;
        case DEFAULT_FLOAT:
            M_BindFloat(variable->name, &values[i].real);
            break;
        case DEFAULT_STRING:
            M_BindString(variable->name, &values[i].text);
            break;
        }
    }
}

} // namespace config_fuzz_harness
