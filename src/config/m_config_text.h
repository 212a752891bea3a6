// The text of the configuration files: reading name and value entries,
// setting a variable from its text, and formatting a collection as the lines
// of its file. The same code serves files and texts in memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "config/m_variables.h"

// Far beyond any settings file (the largest holds a few hundred short lines);
// anything bigger is not one and is not read.
constexpr size_t kMaxConfigFileBytes = 1024 * 1024;

constexpr const char *kMusicPackPathName = "music_pack_path";

// Where a value being set came from, for the warnings about one that cannot
// be taken: a line of a file, or the program itself (no file).
struct value_source_t {
    const char *file = nullptr;
    size_t line = 0;
};

// Sets the variable from a text, as the loader does: a number that cannot be
// read leaves the value as it was, with a warning naming the source.
void M_SetVariableFromSource(config_variable_t &variable, const char *text,
                             const value_source_t &source = {});

// Reads the entries of a file into the collection's bound variables, no
// more than `limit` bytes of it (the file may grow while it is read). True
// when the limit was reached. `path` names the file in warnings;
// `size_hint` is the file's size when opened, -1 when unknown.
bool M_ParseConfigStream(config_collection_t &collection, FILE *file, size_t limit,
                         const std::string &path, long long size_hint = -1);
// The same for a text in memory; `name` stands for the file in warnings.
void M_ParseConfigText(config_collection_t &collection, std::string_view text,
                       const std::string &name);

// The whole text of a collection's file, one line per bound variable.
std::string M_FormatCollection(const config_collection_t &collection);
