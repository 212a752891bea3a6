// The setup's speech: the choice, and the toolkit's words to the platform.
#include "setup/speech.h"

#include <cstdlib>
#include <cstring>

#include "base/m_argv.h"
#include "platform/platform_speech.h"
#include "tallowmere/tallowmere.h"

namespace {

// Every utterance goes to the session, whatever it knows now: a screen
// reader may come on, and a lost service may come back.
void SpeakUtterance(const char *utterance, tui_speech_mode_t mode, void *) {
    switch (mode) {
    case TUI_SPEECH_CUT:
        PLAT_Speak(utterance);
        break;
    case TUI_SPEECH_QUEUE:
        PLAT_SpeakAfter(utterance);
        break;
    case TUI_SPEECH_STOP:
        PLAT_StopSpeaking();
        break;
    }
}

} // namespace

speech_choice_t GetSpeechChoice() {
    if (M_HasParm("-speech")) {
        return speech_choice_t::on;
    }
    // Read afresh: the choice is made once per start, and the environment's
    // cache would keep what an earlier start in the same process saw.
    const char *setting = std::getenv("QUILLVANE_SPEECH");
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
