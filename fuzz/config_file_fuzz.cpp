// libFuzzer target: any bytes as both configuration files, loaded into every
// variable of the catalogue. Whatever was loaded must survive a save and a
// reload unchanged: the setup rewrites these files on every exit, so a value
// that drifts on the way through is a setting lost. This target takes the
// way through real files (open, replace, sync), and so runs far slower than
// config_fuzz, which checks the same in memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/m_argv.h"
#include "config/m_config.h"
#include "fuzz_config.h"
#include "fuzz_scratch.h"

namespace {

using config_fuzz_harness::BindValues;
using config_fuzz_harness::value_t;

struct fixture_t {
    std::string dir;
    std::vector<config_variable_t *> variables;
    std::vector<value_t> values;
};

void BindAll(fixture_t &f) {
    BindValues(f.variables, f.values);
}

fixture_t &Fixture() {
    static fixture_t fixture = [] {
        fixture_t f;
        f.dir = FuzzScratchDir("config-fuzz");
        for (config_collection_t *collection : {&main_variables, &extra_variables}) {
            for (int i = 0; i < collection->numvariables; ++i) {
                f.variables.push_back(&collection->variables[i]);
            }
        }
        f.values.resize(f.variables.size());
        return f;
    }();
    // Bound once, in place: the bindings point into the static fixture.
    static const bool bound = (BindAll(fixture), true);
    (void)bound;
    return fixture;
}

// Values as the program itself would hold them (keys: codes that have a scan
// code), different in each round, so a variable the reload fails to set shows
// up as a difference.
void Scramble(fixture_t &f, int round) {
    // Made once: building the text per variable and input was a tenth of the run.
    static const std::string texts[] = {"scrambled 0", "scrambled 1"};
    const std::string &text = texts[round];
    for (size_t i = 0; i < f.values.size(); ++i) {
        value_t &value = f.values[i];
        value.number = f.variables[i]->type == DEFAULT_KEY ? 'a' + round : 0x5eed + round;
        if (round == 0) {
            // As at start-up: no scan codes read yet.
            f.variables[i]->untranslated = 0;
            f.variables[i]->translated = 0;
        }
        value.real = -77.25f + static_cast<float>(round);
        value.text = text;
    }
}

// Into storage kept across inputs: a fresh copy of every value per input
// cost an allocation each under the address sanitizer.
void Snapshot(const fixture_t &f, std::vector<value_t> &out) {
    out.assign(f.values.begin(), f.values.end());
    // autoload_path is bound by the loader itself to its own storage.
    const char *autoload = M_LookupString("autoload_path");
    out.push_back({0, 0.0f, config_string_t(autoload != nullptr ? autoload : "")});
}

void Load(const std::string &main_path, const std::string &extra_path) {
    myargv = {"prog", "-config", main_path, "-extraconfig", extra_path};
    M_LoadConfig();
}

std::string ReadFile(const std::string &path) {
    std::string text;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return text;
    }
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        text.append(chunk, got);
    }
    std::fclose(file);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fixture_t &f = Fixture();
    Scramble(f, 0);

    // The same bytes serve as both files (two copies: one file named for
    // both is refused); each collection takes its own names.
    const std::string main_input = f.dir + "/main.cfg", extra_input = f.dir + "/extra.cfg";
    for (const std::string &input : {main_input, extra_input}) {
        FILE *file = std::fopen(input.c_str(), "wb");
        if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size)) {
            std::abort();
        }
        std::fclose(file);
    }
    Load(main_input, extra_input);
    static std::vector<value_t> loaded, reloaded;
    Snapshot(f, loaded);

    const std::string main1 = f.dir + "/main1.cfg", extra1 = f.dir + "/extra1.cfg";
    if (!M_SaveConfigAs(main1.c_str(), extra1.c_str())) {
        std::abort();
    }
    Scramble(f, 1);
    Load(main1, extra1);
    Snapshot(f, reloaded);

    const std::string main2 = f.dir + "/main2.cfg", extra2 = f.dir + "/extra2.cfg";
    if (!M_SaveConfigAs(main2.c_str(), extra2.c_str())) {
        std::abort();
    }

    for (size_t i = 0; i < loaded.size(); ++i) {
        const bool is_autoload = i == f.variables.size();
        if (!is_autoload && std::strcmp(f.variables[i]->name, "autoload_path") == 0) {
            continue; // the loader binds it to storage of its own: the last entry
        }
        const default_type_t type = is_autoload ? DEFAULT_STRING : f.variables[i]->type;
        // Floats are written with six decimals, so only the written text has
        // to be stable; every other value must come back exactly.
        const bool same = type == DEFAULT_FLOAT    ? true
                          : type == DEFAULT_STRING ? loaded[i].text == reloaded[i].text
                                                   : loaded[i].number == reloaded[i].number;
        if (!same) {
            std::fprintf(stderr, "value of %s changed on reload: %d \"%s\" -> %d \"%s\"\n",
                         is_autoload ? "autoload_path" : f.variables[i]->name, loaded[i].number,
                         loaded[i].text.value_or("(none)").c_str(), reloaded[i].number,
                         reloaded[i].text.value_or("(none)").c_str());
            std::abort();
        }
    }
    if (ReadFile(main1) != ReadFile(main2) || ReadFile(extra1) != ReadFile(extra2)) {
        std::fprintf(stderr, "saving what was reloaded wrote a different file\n");
        std::abort();
    }
    return 0;
}
