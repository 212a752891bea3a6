// Tallowmere speech, words from text alone: one line of words, sentences
// joined so a speech engine pauses between them, key hints and single marks
// as words, and a box's change told as typing echoes. For the speech files
// (tui_speech.h is the toolkit's face of speech).
#pragma once

#include <string>

// One line of words: line feeds and runs of blanks become one space, none at
// either end.
std::string TUI_CleanText(const std::string &text);

// Whether the text ends as a sentence does (or is empty).
bool TUI_EndsSentence(const std::string &text);

// Sentences joined so a speech engine pauses between them.
void TUI_AppendSentence(std::string &utterance, const std::string &sentence);

// A line of key hints in words: "ENTER=Join F2=Favourite Type to filter
// Click a heading to sort" is "Enter, join. F2, favourite. Type to filter.",
// a hint for the mouse alone left out. Other text as it is.
std::string TUI_HintWords(const std::string &text);

// A single mark as a word ("," is "comma"); any other text as it is. Public
// too: tui_speech.h offers it, declared there again.
std::string TUI_SpokenMark(const std::string &text);

// A box's value that grew or shrank at its end is told by the difference,
// as typing echoes; anything else by the whole new value.
std::string TUI_ValueChange(const std::string &before, const std::string &after, bool typed_into);
