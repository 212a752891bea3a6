// Speech output and the question whether the desktop runs a screen reader.
//
// Linux speaks through speech-dispatcher's client library (the service's
// address from SPEECHD_ADDRESS, else its default, started on demand) and
// asks the accessibility bus launcher on the session bus whether a screen
// reader is on; Windows speaks through SAPI and asks the system's
// screen-reader flag. Everything that may wait (connecting, the D-Bus
// question, each utterance) happens on a thread of its own, so a missing or
// hung service never holds up the caller: PLAT_Speak only hands over text.
#pragma once

// Where a speech session stands, for callers that report it and for tests.
enum class plat_speech_state_t {
    stopped,    // never started, or stopped
    starting,   // asking for a screen reader, or connecting
    speaking,   // connected: utterances are delivered
    off,        // no screen reader, and speech was not asked for
    unavailable // no speech service: one warning went to standard error
};

// Starts a session (once; a second call while one runs does nothing). With
// only_with_screen_reader, the session first asks whether the desktop runs
// a screen reader and stays silent when it does not.
void PLAT_StartSpeech(bool only_with_screen_reader);

// Says utterance, cutting off what is being said and dropping what was
// waiting. Never waits for the service; text before the connection is made
// is kept (the newest only) and said once it is.
void PLAT_Speak(const char *utterance);

// Ends the session: what is being said is cut off, the connection closed.
// Waits a short while for the speech thread, never for a hung service.
void PLAT_StopSpeech();

plat_speech_state_t PLAT_SpeechState();

// Waits up to timeout_ms for the session to leave `starting` (tests, and a
// caller that wants to report the outcome); returns the state then.
plat_speech_state_t PLAT_WaitForSpeechStart(int timeout_ms);

// Whether the desktop says a screen reader runs. May wait for the session
// bus (bounded by a time-out): call it off the UI thread.
bool PLAT_ScreenReaderRunning();
