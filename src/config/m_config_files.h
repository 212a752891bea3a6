// The configuration files on disk: opening one for loading, loading a
// collection from it (a file that is there but cannot be read is marked, so
// it is never written over), and saving a collection, with the reason when
// it cannot be saved.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "config/m_variables.h"
#include "platform/platform_files.h"

// How saving one file went.
struct config_file_save_t {
    std::string path;
    bool saved = false;
    std::string reason; // why it was not saved, e.g. "Is a directory"
};
// How the last M_SaveConfig or M_SaveConfigAs went, file by file.
struct config_save_report_t {
    config_file_save_t main;
    config_file_save_t extra;
};

// A configuration file opened for loading, with what its open learned.
struct opened_config_t {
    FILE *file = nullptr;
    int error = 0; // errno of a failed open
    plat_file_status_t status;
};

// Opens a regular file only: a FIFO would block start-up, a device such as
// /dev/zero would never end.
opened_config_t M_OpenConfigFile(const std::string &path);
// Loads the collection from the opened file and closes it. A missing file
// leaves the defaults; any other failure marks the collection unreadable.
void M_LoadCollection(config_collection_t &collection, const std::string &path,
                      const opened_config_t &opened);
// Loads a text as M_LoadCollection loads a file holding it; `name` stands
// for the file in messages.
void M_LoadCollectionFromText(config_collection_t &collection, std::string_view text,
                              const std::string &name);
// Writes the collection's file at `path` whole or not at all; `report`
// says how it went.
bool M_SaveCollection(const config_collection_t &collection, const std::string &path,
                      config_file_save_t &report);
