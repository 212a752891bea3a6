// The catalogue of configuration variables: the record of each setting
// (name, type, bound storage), the two collections in file order and the
// scan-code table of key variables.
//
// Bound storage by type:
//   DEFAULT_INT, DEFAULT_INT_HEX, DEFAULT_KEY   int
//   DEFAULT_FLOAT                               float
//   DEFAULT_STRING                              std::optional<std::string>
// A string variable without a value (no text at all) is std::nullopt; it is
// written as "" and M_LookupString returns null for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum default_type_t {
    DEFAULT_INT = 0,
    DEFAULT_INT_HEX = 1,
    DEFAULT_STRING = 2,
    DEFAULT_FLOAT = 3,
    DEFAULT_KEY = 4,
};

// Storage of a bound string variable.
using config_string_t = std::optional<std::string>;

struct config_variable_t {
    const char *name; // unique over both collections
    void *location;   // bound storage (see above), null until bound
    default_type_t type;
    int untranslated; // DEFAULT_KEY: scan code last read from the file, 0 when none
    int translated;   // DEFAULT_KEY: key code that scan code gave at load
    int bound;        // 1 once bound
};

struct config_collection_t {
    config_variable_t *variables;
    int numvariables;
    std::string filename; // set by M_LoadConfig; where M_SaveConfig writes
    // The file at `filename` is there but could not be read, so its content
    // was never loaded: saving must not write the defaults over it.
    bool unreadable = false;
    std::string unreadable_reason; // why, e.g. "Permission denied"
};

// The two collections; their order is the order of the lines in each file.
extern config_collection_t main_variables;  // 77 variables, main file
extern config_collection_t extra_variables; // 182 variables, extra file

// Keyboard scan code 0..127 -> key code; 0 for codes without a key.
extern const int scan_to_key[128];

// The variable of that exact name in the collection, or null. Indexed: a
// file names every variable, and a search per line made loading quadratic.
config_variable_t *M_FindInCollection(config_collection_t &collection, std::string_view name);

struct config_name_index_t;

// Finds the variables that the lines of one collection's file name. A saved
// file lists the bound variables in table order, so the next bound one after
// the last found is tried before the index (which hashes the name).
class config_name_finder_t {
  public:
    explicit config_name_finder_t(config_collection_t &collection);
    // As M_FindInCollection.
    config_variable_t *Find(std::string_view name);

  private:
    config_collection_t &collection_;
    const config_name_index_t *index_;
    int next_ = 0; // where the next line's variable is looked for first
};
