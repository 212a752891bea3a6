// The setup's speech: the choice, and the toolkit's words to the platform.
#include "setup/speech.h"

#include <cstring>

#include "base/m_argv.h"
#include "base/m_misc.h"
#include "platform/platform_speech.h"
#include "tallowmere/tallowmere.h"

namespace {

// Once the session knows there is nothing to speak to (no screen reader, no
// service), the toolkit stops building words.
void SpeakUtterance(const char *utterance, void *) {
    plat_speech_state_t state = PLAT_SpeechState();
    if (state == plat_speech_state_t::off || state == plat_speech_state_t::unavailable ||
        state == plat_speech_state_t::stopped) {
        TUI_SetSpeechListener(nullptr, nullptr);
        return;
    }
    PLAT_Speak(utterance);
}

} // namespace

speech_choice_t GetSpeechChoice() {
    if (M_HasParm("-speech")) {
        return speech_choice_t::on;
    }
    const char *setting = M_EnvLookup("QUILLVANE_SPEECH");
    if (setting != nullptr && std::strcmp(setting, "1") == 0) {
        return speech_choice_t::on;
    }
    if (setting != nullptr && std::strcmp(setting, "0") == 0) {
        return speech_choice_t::off;
    }
    return speech_choice_t::with_screen_reader;
}

void StartSetupSpeech() {
    speech_choice_t choice = GetSpeechChoice();
    if (choice == speech_choice_t::off) {
        return;
    }
    PLAT_StartSpeech(choice == speech_choice_t::with_screen_reader);
    TUI_SetSpeechListener(SpeakUtterance, nullptr);
}

void StopSetupSpeech() {
    TUI_SetSpeechListener(nullptr, nullptr);
    PLAT_StopSpeech();
}
