// libFuzzer target: any bytes as the presets file. Reading must never crash
// or loop; what it keeps must be a list the window could have made (names
// unique within a game, files absolute), and writing it must read back as
// the same list without a problem, writing again the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "setup/mods/presets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::vector<preset_problem_t> problems;
    const preset_list_t list = ParsePresets(text, problems);

    for (size_t i = 0; i < list.presets.size(); ++i) {
        const preset_t &preset = list.presets[i];
        if (PresetNameProblem(list, preset.game, preset.name, i) != nullptr) {
            std::abort();
        }
    }

    const std::string written = FormatPresets(list);
    std::vector<preset_problem_t> again;
    const preset_list_t reread = ParsePresets(written, again);
    if (!again.empty() || !(reread == list) || FormatPresets(reread) != written) {
        std::abort();
    }
    return 0;
}
