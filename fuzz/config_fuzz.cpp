// libFuzzer target: any bytes as a configuration file, loaded into every
// variable of the catalogue. Whatever was loaded must survive a save and a
// reload unchanged: the setup rewrites these files on every exit, so a value
// that drifts on the way through is a setting lost. The files stay in memory
// (the store's text seam, the same parsing and formatting code as for
// files); config_file_fuzz takes the way through real files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/m_config.h"
#include "fuzz_config.h"

// Named, so that the coverage ignore list can leave the harness's own
// bookkeeping (a loop over every variable per input) uninstrumented: only
// the store's branches guide the fuzzer.
namespace config_fuzz_harness {

struct fixture_t {
    std::vector<config_variable_t *> variables;
    std::vector<value_t> values;
    const config_variable_t *autoload = nullptr;
    // Per input; kept, with room for every variable, so as not to allocate.
    std::vector<size_t> touched, untouched;
    std::vector<value_t> loaded;
};

constexpr float kScrambledReal = -77.25f;

void BindAll(fixture_t &f) {
    BindValues(f.variables, f.values);
}

void Scramble(fixture_t &f, int round, const std::vector<size_t> &which);

fixture_t &Fixture() {
    static fixture_t fixture = [] {
        fixture_t f;
        for (config_collection_t *collection : {&main_variables, &extra_variables}) {
            for (int i = 0; i < collection->numvariables; ++i) {
                f.variables.push_back(&collection->variables[i]);
            }
        }
        f.values.resize(f.variables.size());
        f.autoload = M_FindVariable("autoload_path");
        f.touched.reserve(f.variables.size());
        f.untouched.reserve(f.variables.size());
        f.loaded.reserve(f.variables.size());
        std::vector<size_t> all(f.variables.size());
        for (size_t i = 0; i < all.size(); ++i) {
            all[i] = i;
        }
        Scramble(f, 0, all);
        return f;
    }();
    // Bound once, in place: the bindings point into the static fixture.
    static const bool bound = (BindAll(fixture), true);
    (void)bound;
    return fixture;
}

// Values as the program itself would hold them (keys: codes that have a scan
// code), different in each round, so a variable the reload fails to set shows
// up as a difference. Round 0 is what every variable holds when an input
// starts; only the variables in `which` are set.
void Scramble(fixture_t &f, int round, const std::vector<size_t> &which) {
    // Made once: building the text per variable and input was a tenth of the run.
    static const std::string texts[] = {"scrambled 0", "scrambled 1"};
    const std::string &text = texts[round];
    for (size_t i : which) {
        value_t &value = f.values[i];
        value.number = f.variables[i]->type == DEFAULT_KEY ? 'a' + round : 0x5eed + round;
        if (round == 0) {
            // As at start-up: no scan codes read yet.
            f.variables[i]->untranslated = 0;
            f.variables[i]->translated = 0;
        }
        value.real = kScrambledReal + static_cast<float>(round);
        // Made anew, so that a longer text read from the input is freed
        // within the input's run (see below).
        value.text.emplace(text);
    }
}

// Whether the input set the variable: it no longer holds what round 0 of
// Scramble gave it (or, for a key, a scan code was read).
bool Touched(const fixture_t &f, size_t i) {
    const value_t &value = f.values[i];
    switch (f.variables[i]->type) {
    case DEFAULT_KEY:
        return f.variables[i]->untranslated != 0 || value.number != 'a';
    case DEFAULT_INT:
    case DEFAULT_INT_HEX:
        return value.number != 0x5eed;
    case DEFAULT_FLOAT:
        return std::memcmp(&value.real, &kScrambledReal, sizeof(float)) != 0;
    case DEFAULT_STRING:
        return value.text != "scrambled 0";
    }
    return true;
}

void RunInput(const std::uint8_t *data, std::size_t size) {
    fixture_t &f = Fixture();

    // The bytes are one of the two files, the first byte's lowest bit says
    // which (as it happens, the seeds' main files start odd and their extra
    // files even); the other is empty. Reading every input as both doubled
    // the time for nothing: each collection takes only its own names.
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const bool main_file = size > 0 && (data[0] & 1) != 0;
    M_LoadConfigFromText(main_file ? input : std::string_view(),
                         main_file ? std::string_view() : input);

    // Only what the input set goes round: a variable it left alone would be
    // written and read back as the same scrambled value on every input,
    // which took most of the time and found nothing. The others are
    // unbound for the round (and so neither written nor read).
    std::vector<size_t> &touched = f.touched, &untouched = f.untouched;
    touched.clear();
    untouched.clear();
    for (size_t i = 0; i < f.variables.size(); ++i) {
        if (f.variables[i] == f.autoload || Touched(f, i)) {
            touched.push_back(i);
        } else {
            untouched.push_back(i);
            f.variables[i]->bound = 0;
        }
    }
    // Whatever an input allocates is freed before it ends: when the counts of
    // allocations and frees in a run differ, libFuzzer looks for a leak,
    // which took a tenth of the time.
    std::string main1, extra1, main2, extra2;
    M_SaveConfigToText(main1, extra1);

    // What was loaded moves aside, swapped rather than copied.
    std::vector<value_t> &loaded = f.loaded;
    loaded.resize(touched.size());
    for (size_t k = 0; k < touched.size(); ++k) {
        std::swap(loaded[k], f.values[touched[k]]);
    }
    // autoload_path is bound by the loader itself to storage of its own.
    const std::string autoload_loaded = M_LookupString("autoload_path");

    Scramble(f, 1, touched);
    M_LoadConfigFromText(main1, extra1);
    M_SaveConfigToText(main2, extra2);

    for (size_t k = 0; k < touched.size(); ++k) {
        const config_variable_t *variable = f.variables[touched[k]];
        if (variable == f.autoload) {
            continue;
        }
        const value_t &before = loaded[k];
        const value_t &after = f.values[touched[k]];
        // Floats are written with six decimals, so only the written text has
        // to be stable; every other value must come back exactly.
        const bool same = variable->type == DEFAULT_FLOAT    ? true
                          : variable->type == DEFAULT_STRING ? before.text == after.text
                                                             : before.number == after.number;
        if (!same) {
            std::fprintf(stderr, "value of %s changed on reload: %d \"%s\" -> %d \"%s\"\n",
                         variable->name, before.number, before.text.value_or("(none)").c_str(),
                         after.number, after.text.value_or("(none)").c_str());
            std::abort();
        }
    }
    if (autoload_loaded != M_LookupString("autoload_path")) {
        std::fprintf(stderr, "value of autoload_path changed on reload: \"%s\" -> \"%s\"\n",
                     autoload_loaded.c_str(), M_LookupString("autoload_path"));
        std::abort();
    }
    if (main1 != main2 || extra1 != extra2) {
        std::fprintf(stderr, "saving what was reloaded wrote a different file\n");
        std::abort();
    }
    // Back as the next input expects, within this run: a string freed only
    // in the next one made libFuzzer look for leaks after most inputs.
    Scramble(f, 0, touched);
    for (value_t &value : loaded) {
        value.text.reset();
    }
    for (size_t i : untouched) {
        f.variables[i]->bound = 1;
    }
}

} // namespace config_fuzz_harness

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    config_fuzz_harness::RunInput(data, size);
    return 0;
}
