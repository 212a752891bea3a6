// Speaking the screen aloud: whether it is on, and handing the toolkit's
// words to the platform's speech service.
#pragma once

#include <string>

// When speech is on: -speech on the command line, or QUILLVANE_SPEECH=1;
// QUILLVANE_SPEECH=0 keeps it off; otherwise it follows the desktop's
// screen reader.
enum class speech_choice_t {
    off,
    on,
    with_screen_reader,
};
speech_choice_t GetSpeechChoice();

// Starts the speech session as chosen (its connection is made on a thread
// of its own, so this never waits) and gives the toolkit its listener.
void StartSetupSpeech();
// Ends it before the program leaves; words handed over are still said.
void StopSetupSpeech();

// Words of what the program does outside its windows ("Settings saved.
// Starting Doom."), said after what is being said. Nothing without speech.
void SpeakSetupWords(const std::string &words);

// The last words before the program leaves or a box of the system's own
// blocks it (a failure outside the windows): said, then speech ends, so they
// reach the speech service first.
void SpeakLastWords(const std::string &words);
