// The setup's speech: the choice, and the toolkit's words to the platform.
#include "setup/core/speech.h"

#include <cstdlib>
#include <cstring>

#include "base/i_system.h"
#include "base/m_argv.h"
#include "platform/platform_speech.h"
#include "platform/platform_system.h"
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

// A fatal error's box, said before it blocks.
int SpokenErrorBox(const char *title, const char *message) {
    SpeakLastWords(std::string(title) + ". " + message);
    return PLAT_ShowErrorBox(title, message);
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
    I_SetErrorBox(SpokenErrorBox);
}

void StopSetupSpeech() {
    TUI_SetSpeechListener(nullptr, nullptr);
    I_SetErrorBox(nullptr);
    PLAT_StopSpeech();
}

void SpeakSetupWords(const std::string &words) {
    // One line, as the toolkit's words are: a box's line breaks and its
    // indents are no pauses worth a new message.
    std::string line;
    for (char c : words) {
        bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (!blank) {
            line.push_back(c);
        } else if (!line.empty() && line.back() != ' ') {
            line.push_back(' ');
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    PLAT_SpeakAfter(line.c_str()); // nothing without a session
}

void SpeakLastWords(const std::string &words) {
    SpeakSetupWords(words);
    StopSetupSpeech();
}
