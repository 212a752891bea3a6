// Speech output and the question whether the desktop runs a screen reader.
//
// Linux speaks speech-dispatcher's text protocol over its socket (the
// service's address from SPEECHD_ADDRESS, else the runtime folder's, where
// it is started on demand) and follows the screen-reader flag of the
// accessibility bus launcher on the session bus; Windows speaks through SAPI
// (or to a speech-dispatcher that SPEECHD_ADDRESS names) and follows the
// system's screen-reader flag. Everything that may wait (connecting, the
// D-Bus questions, each utterance) happens on threads of their own, so a
// missing, hostile or hung service never holds up the caller: PLAT_Speak
// only hands over text.
#pragma once

// Where a speech session stands, for callers that report it and for tests.
enum class plat_speech_state_t {
    stopped,    // never started, or stopped
    starting,   // asking for a screen reader, or connecting
    speaking,   // connected: utterances are delivered
    off,        // no screen reader, and speech was not asked for
    unavailable // no speech service: one warning went to standard error, and
                // a later utterance tries again (at most once per retry interval)
};

// Starts a session (once; a second call while one runs does nothing). With
// only_with_screen_reader, the session follows the desktop's screen-reader
// flag while it runs: silent while it is off, speaking while it is on.
void PLAT_StartSpeech(bool only_with_screen_reader);

// Says utterance, cutting off what is being said and dropping what was
// waiting. Never waits for the service; text before the connection is made
// is kept (the newest only) and said once it is. After the service was
// lost, the first utterance it hears again starts with "Speech is back."
void PLAT_Speak(const char *utterance);

// Says utterance after what is being said and what waits: nothing is cut
// off (words the program adds to what the screen said).
void PLAT_SpeakAfter(const char *utterance);

// Cuts off what is being said and drops what waits; the session goes on.
void PLAT_StopSpeaking();

// Ends the session: what waits is still handed to the service (the program's
// last words: "Saving settings"), then the connection is closed. Waits a
// short while for the speech thread, never for a hung service.
void PLAT_StopSpeech();

plat_speech_state_t PLAT_SpeechState();

// Waits up to timeout_ms for the session to leave `starting` (tests, and a
// caller that wants to report the outcome); returns the state then.
plat_speech_state_t PLAT_WaitForSpeechStart(int timeout_ms);

// Whether the desktop says a screen reader runs. May wait for the session
// bus (bounded by a time-out): call it off the UI thread.
bool PLAT_ScreenReaderRunning();

// How long the service may take over one step (connecting, each reply), and
// how long after a failed try the next one may be made. Tests shorten them;
// they apply to sessions started afterwards.
constexpr int kSpeechReplyTimeoutMs = 5000;
constexpr int kSpeechRetryIntervalMs = 3000;
void PLAT_SetSpeechTimeouts(int reply_timeout_ms, int retry_interval_ms);
