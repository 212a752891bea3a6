// Speech: the words each turn hands the listener as windows open, the
// selection moves and values change, built from what the screen shows.
#include "harness/tui_harness.h"
#include "tui_test_util.h"

#include <string>
#include <vector>

#include "tallowmere/tallowmere.h"
#include "tallowmere/tui_speech_widget.h"

namespace {

// Fixture that listens for the length of a test and records every utterance in spoken_. A test
// drives the screen, then compares Said() with the words it expects. Said() empties the record, so
// each check covers just what came since the last one, and words left uncollected turn up in the
// next check.
class SpeechTest : public TuiHarnessTest {
  protected:
    void SetUp() override {
        TuiHarnessTest::SetUp();
        // The listener keeps writing through this address, so it is registered for a member that
        // lives as long as the fixture.
        TUI_SetSpeechListener(Record, &spoken_);
    }
    void TearDown() override {
        // Taken out before the base class tears down, so closing the screen cannot add words to a
        // record that is about to go.
        TUI_SetSpeechListener(nullptr, nullptr);
        TuiHarnessTest::TearDown();
    }
    // Words that wait for what is being said are marked "+ ", a stop "<stop>".
    static void Record(const char *utterance, tui_speech_mode_t mode, void *data) {
        // The cast has to match what SetUp registered: a pointer to a vector of strings.
        auto *said = static_cast<std::vector<std::string> *>(data);
        // Cut words are stored unmarked, so a plain string in an expectation also asserts that the
        // utterance interrupts. The stop case does not read the utterance.
        switch (mode) {
        case TUI_SPEECH_CUT:
            said->push_back(utterance);
            break;
        case TUI_SPEECH_QUEUE:
            said->push_back(std::string("+ ") + utterance);
            break;
        case TUI_SPEECH_STOP:
            said->push_back("<stop>");
            break;
        }
    }
    // What the turns since the last call said.
    std::vector<std::string> Said() {
        // Settling first lets changes the test made without a key, such as a new label text, be
        // said before the words are taken.
        TT_Settle();
        std::vector<std::string> said;
        // The swap empties spoken_ in place, so the address the listener holds stays good.
        said.swap(spoken_);
        return said;
    }
    using Words = std::vector<std::string>;
    std::vector<std::string> spoken_;
};

TEST_F(SpeechTest, WindowTitleThenSelectedWidgetThenMoves) {
    int fullscreen = 1;
    // Value 1 belongs to "800x600", so "640x480" is reported as not selected until Space on it
    // writes 0.
    int size = 1;
    tui_window_t *window = TUI_CreateWindow("Display Configuration");
    tui_table_t *sizes = TUI_CreateTable(2);
    // The separator takes no selection and is not counted: the buttons below it are 1 of 2 and 2
    // of 2, and its text is their heading.
    TUI_AppendWidgets(sizes, TUI_CreateSeparator("Window size"),
                      TUI_CreateRadioButton("640x480", &size, 0),
                      TUI_CreateRadioButton("800x600", &size, 1), nullptr);
    TUI_AppendWidgets(window, TUI_CreateCheckBox("Full screen", &fullscreen), sizes, nullptr);
    EXPECT_EQ(Said(), Words{"Display Configuration. Full screen, check box, checked"});

    TT_Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(Said(), Words{"not checked"}) << "a changed value is said alone";
    TT_Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Said(), Words{"Window size. 640x480, radio button, not selected, 1 of 2"})
        << "the heading the selection enters comes first, the place in the group last";
    TT_Press(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(Said(), Words{"800x600, radio button, selected, 2 of 2"})
        << "same heading: not again";
    TT_Press(SDL_SCANCODE_LEFT);
    TT_Press(SDL_SCANCODE_SPACE);
    // Two presses without a check between them give two utterances in order. The extra parentheses
    // keep the comma between the braces from splitting the macro's arguments; lists of one word
    // need none.
    EXPECT_EQ(Said(), (Words{"640x480, radio button, not selected, 1 of 2", "selected"}));
    EXPECT_EQ(size, 0);
    // Said() has already settled, so these further turns have no input and no change behind them.
    TT_Settle();
    EXPECT_EQ(Said(), Words{}) << "nothing changed, nothing said";
    (void)window;
}

// Two groups of radio buttons in one table: each counts its own.
TEST_F(SpeechTest, RadioButtonsCountWithinTheirGroup) {
    // Value 2 is "Digital", yet the window opens on "Disabled": the selection starts on the first
    // button, not on the chosen one.
    int effects = 2;
    int music = 1;
    tui_window_t *window = TUI_CreateWindow("Sound configuration");
    TUI_AppendWidgets(window, TUI_CreateSeparator("Sound effects"),
                      TUI_CreateRadioButton("Disabled", &effects, 0),
                      TUI_CreateRadioButton("PC speaker", &effects, 1),
                      TUI_CreateRadioButton("Digital", &effects, 2), TUI_CreateSeparator("Music"),
                      TUI_CreateRadioButton("Disabled", &music, 0),
                      TUI_CreateRadioButton("OPL", &music, 1), nullptr);
    EXPECT_EQ(Said(), Words{"Sound configuration. Sound effects. Disabled, radio button, not "
                            "selected, 1 of 3"});
    TT_Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Said(), Words{"PC speaker, radio button, not selected, 2 of 3"});
    TT_Press(SDL_SCANCODE_DOWN);
    TT_Press(SDL_SCANCODE_DOWN);
    // The second press crosses the "Music" separator, so the new heading is said and the count
    // starts again: 3 of 3 is followed by 1 of 2, not 4 of 5.
    EXPECT_EQ(Said(), (Words{"Digital, radio button, selected, 3 of 3",
                             "Music. Disabled, radio button, not selected, 1 of 2"}));
    TT_Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Said(), Words{"OPL, radio button, selected, 2 of 2"});
    (void)window;
}

TEST_F(SpeechTest, RowLabelsKindsAndValues) {
    int speed = 5;
    float acceleration = 2.0f;
    int skill = 2;
    int minutes = 10;
    tui_string_t name = std::string("Doomguy");
    const char *skills[] = {"I'm too young to die.", "Hey, not too rough.", "Hurt me plenty."};
    tui_window_t *window = TUI_CreateWindow("Settings");
    // With two columns the widgets pair up in the order they are appended, and the label on the
    // left names the control on its right. Appending a single widget in the middle would shift
    // each later pair.
    TUI_SetTableColumns(window, 2);
    // The rows cover one kind of control each. A label after the box is said as its unit ("10
    // minutes"), the blank at the end of "Player name " is dropped, and a button with a row label
    // says that label first and its own text last.
    TUI_AppendWidgets(
        window, TUI_CreateLabel("Speed"), TUI_CreateSpinControl(&speed, 1, 256),
        TUI_CreateLabel("Acceleration"), TUI_CreateFloatSpinControl(&acceleration, 1.0f, 5.0f),
        TUI_CreateLabel("Skill"), TUI_CreateDropdownList(&skill, skills, 3),
        TUI_CreateLabel("Time limit"),
        TUI_CreateHorizBox(TUI_CreateIntInputBox(&minutes, 2), TUI_CreateLabel("minutes"), nullptr),
        TUI_CreateLabel("Player name "), TUI_CreateInputBox(&name, 20),
        TUI_CreateLabel("Level warp"), TUI_CreateButton("?"), nullptr);
    (void)window;
    EXPECT_EQ(Said(), Words{"Settings. Speed, number, 5"});
    // Right raises the spin control from 5 to 6 without leaving it, so the number is said without
    // its label.
    TT_Press(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(Said(), Words{"6"});
    // One entry for each row after "Speed", in screen order, as the loop moves down one row per
    // entry.
    const Words expected[] = {
        {"Acceleration, number, 2.0"},      {"Skill, list, Hurt me plenty."},
        {"Time limit, number, 10 minutes"}, {"Player name, text, Doomguy"},
        {"Level warp, button, ?"},
    };
    for (const Words &words : expected) {
        TT_Press(SDL_SCANCODE_DOWN);
        EXPECT_EQ(Said(), words);
    }
}

TEST_F(SpeechTest, TypingEchoesAndTheStoredTextIsSaid) {
    tui_string_t name = std::string("Doom");
    // With no title the first utterance begins at the widget itself.
    tui_window_t *window = TUI_CreateWindow(nullptr);
    TUI_SetTableColumns(window, 2);
    TUI_AppendWidgets(window, TUI_CreateLabel("Name"), TUI_CreateInputBox(&name, 20), nullptr);
    (void)window;
    EXPECT_EQ(Said(), Words{"Name, text, Doom"});
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Said(), Words{"Editing, Doom"}) << "entering the box says so, and what it holds";
    TT_Type("g");
    TT_Type("u");
    EXPECT_EQ(Said(), (Words{"g", "u"})) << "each character as it is typed";
    // Erases the "u", leaving "Doomg"; the blank typed next goes on the end of that, and the words
    // said on leaving do not show it.
    TT_Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(Said(), Words{"u"}) << "what was erased";
    TT_Type(" ");
    EXPECT_EQ(Said(), Words{"space"});
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Said(), Words{"Done, Doomg"}) << "leaving says so";

    // This window opens on top of the first, and the keys that follow go to its box.
    int port = 2342;
    tui_window_t *numbers = TUI_CreateWindow(nullptr);
    TUI_SetTableColumns(numbers, 2);
    TUI_AppendWidgets(numbers, TUI_CreateLabel("UDP port"), TUI_CreateIntInputBox(&port, 5),
                      nullptr);
    EXPECT_EQ(Said(), Words{"UDP port, number, 2342"});
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Said(), Words{"Editing, blank"}) << "a number is typed afresh";
    TT_Type("7");
    EXPECT_EQ(Said(), Words{"7"});
    TT_Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Said(), Words{"Done, 2342"}) << "abandoned: the old value again";

    // A full box says so with the character that filled it.
    tui_string_t code = std::string("ab");
    // Never appended to a window, which is why the test destroys it by hand at the end.
    tui_fileselector_t *slot = TUI_CreateFileSelector(&code, 10, "A file", nullptr);
    tui_string_t none;
    tui_fileselector_t *empty = TUI_CreateFileSelector(&none, 10, "A file", nullptr);
    // Stands in for the row label this slot does not have; without a stored name the value is said
    // as "empty".
    TUI_SetWidgetSpeechLabel(empty, "WAD 2 of 2");
    tui_window_t *slots = TUI_CreateWindow(nullptr);
    // The limit of 3 leaves room for one character after "ab": "c" fills the box and "d" is
    // refused, so "abc" is what gets stored.
    TUI_AppendWidgets(slots, TUI_CreateInputBox(&code, 3), empty, nullptr);
    (void)slot;
    // Drops the words of the opening window, which are not at issue here.
    Said();
    TT_Press(SDL_SCANCODE_RETURN);
    TT_Type("c");
    TT_Type("d");
    EXPECT_EQ(Said(), (Words{"Editing, ab", "c, full", "Full"}))
        << "what is typed next is not taken, and says so";
    TT_Press(SDL_SCANCODE_RETURN);
    TT_Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Said(), (Words{"Done, abc", "WAD 2 of 2, file, empty"})) << "a named empty slot";
    TUI_DestroyWidget(slot);
}

TEST_F(SpeechTest, MessageBoxesAndPromptsSayTheirText) {
    int key = 'w';
    tui_window_t *window = TUI_CreateWindow("Main Menu");
    tui_button_t *button = TUI_CreateButton("Configure Display");
    TUI_AppendWidgets(window, button, TUI_CreateButton("Configure Sound"), nullptr);
    EXPECT_EQ(Said(), Words{"Main Menu. Configure Display, button, 1 of 2"});

    // Line breaks and runs of blanks are said as one space, so "saved.\n\n  disk full" becomes
    // "saved. disk full".
    TUI_MessageBox("Settings not saved", "The settings could not be saved.\n\n  disk full");
    EXPECT_EQ(Said(), Words{"Settings not saved. The settings could not be saved. disk full"});
    TT_Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Said(), Words{"Main Menu. Configure Display, button, 1 of 2"})
        << "back where the selection was, in the window named again";

    tui_window_t *quit = TUI_CreateWindow(nullptr);
    // The label comes before the selected button in the same utterance and is not counted with the
    // buttons. The padding inside the button texts is dropped.
    TUI_AppendWidgets(quit, TUI_CreateLabel("Exiting setup.\nSave settings?"),
                      TUI_CreateButton("  Yes  "), TUI_CreateButton("  No   "), nullptr);
    EXPECT_EQ(Said(), Words{"Exiting setup. Save settings? Yes, button, 1 of 2"});
    // This prompt had no title, so on return "Main Menu" is left out, whereas closing the titled
    // message box above named the window again.
    TT_Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Said(), Words{"Configure Display, button, 1 of 2"}) << "from an untitled prompt";

    // A prompt whose text moves on while it stays open.
    tui_window_t *prompt = TUI_CreateWindow("Calibration");
    tui_label_t *step = TUI_CreateLabel("Center the stick.");
    TUI_AppendWidget(prompt, step);
    EXPECT_EQ(Said(), Words{"Calibration. Center the stick."});
    // No key was pressed since the last check, so the new text is queued, which Record marks with
    // "+ ".
    TUI_SetLabelText(step, "Push the stick up.");
    EXPECT_EQ(Said(), Words{"+ Push the stick up."})
        << "changed by the program alone: waits for what is being said";
    // Releasing Shift counts as input but moves no selection and edits nothing, so the only thing
    // left to say is the label. The event is pushed before the text changes and both wait for the
    // turns that Said() runs.
    SDL_Event input = {};
    input.type = SDL_KEYUP;
    input.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    SDL_PushEvent(&input);
    TUI_SetLabelText(step, "Push the stick left.");
    EXPECT_EQ(Said(), Words{"Push the stick left."}) << "after input it cuts what is being said";
    (void)key;
}

TEST_F(SpeechTest, DropDownPopupAndChoice) {
    int skill = 0;
    const char *skills[] = {"Easy", "Hard", "Nightmare!"};
    tui_window_t *window = TUI_CreateWindow("Start");
    TUI_SetTableColumns(window, 2);
    // The row label names the list when closed and its popup when open.
    TUI_AppendWidgets(window, TUI_CreateLabel("Skill"), TUI_CreateDropdownList(&skill, skills, 3),
                      nullptr);
    (void)window;
    EXPECT_EQ(Said(), Words{"Start. Skill, list, Easy"});
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Said(), Words{"Skill, list, open, 3 items. Easy, 1 of 3"})
        << "open, with its count; its items are not buttons";
    TT_Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Said(), Words{"Hard, 2 of 3"});
    TT_Press(SDL_SCANCODE_DOWN);
    // Already on the last of three items, so the selection stays there and the end is said instead
    // of going round to "Easy".
    TT_Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Said(), (Words{"Nightmare!, 3 of 3", "End of list"}));
    TT_Press(SDL_SCANCODE_UP);
    // Enter takes "Hard" and closes the popup; the list is then said in full with its new value,
    // not with the value alone.
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Said(), (Words{"Hard, 2 of 3", "Skill, list, Hard"}));
}

TEST_F(SpeechTest, ActionLineOnRequestAndSpokenTexts) {
    int on = 0;
    tui_window_t *window = TUI_CreateWindow("Keys");
    TUI_SetWindowHelpPage(window, "setup-keyboard");
    // Only this centre action is added by the test; Close and Select are in the line without it.
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, TUI_CreateWindowAction('t', "Test"));
    TUI_AppendWidget(window, TUI_CreateCheckBox("Always run", &on));
    Said();
    TT_Press(SDL_SCANCODE_F12);
    EXPECT_EQ(Said(), Words{"ESC, Close. T, Test. ENTER, Select. F1, Help."});
    TT_Press(SDL_SCANCODE_F11);
    EXPECT_EQ(Said(), Words{"Keys. Always run, check box, not checked"}) << "where one is, again";

    TUI_Speak("3 servers found.");
    TUI_SetWidgetSpeechLabel(window, nullptr); // harmless on any widget
    EXPECT_EQ(Said(), Words{"+ 3 servers found."}) << "the program's own words wait their turn";

    // With one control in the window this gives the same words as F11; the difference shows where
    // a window has several controls.
    TT_Press(SDL_SCANCODE_F9);
    EXPECT_EQ(Said(), Words{"Keys. Always run, check box, not checked"}) << "the whole window";
    TT_Press(SDL_SCANCODE_LCTRL);
    EXPECT_EQ(Said(), Words{"<stop>"});

    // Without a listener the key is not taken, and nothing is built.
    TUI_SetSpeechListener(nullptr, nullptr);
    TT_Press(SDL_SCANCODE_F12);
    TUI_Speak("unheard");
    // Listening resumes before the check, so words held back in between would show up in it. The
    // open window is not announced again either.
    TUI_SetSpeechListener(Record, &spoken_);
    EXPECT_EQ(Said(), Words{});
}

TEST_F(SpeechTest, LabelSetForAWidgetWithoutOne) {
    int value = 3;
    tui_window_t *window = TUI_CreateWindow(nullptr);
    tui_spincontrol_t *spin = TUI_CreateSpinControl(&value, 0, 9);
    TUI_SetWidgetSpeechLabel(spin, "Dead zone");
    // The label was set before the widget had a window, and still applies once it is in one.
    TUI_AppendWidget(window, spin);
    (void)window;
    EXPECT_EQ(Said(), Words{"Dead zone, number, 3"});
    // The same description can be had directly, without a listener or a turn.
    EXPECT_EQ(TUI_DescribeWidget(spin), "Dead zone, number, 3");
}

// Words set for a widget before anyone listened go with the widget all the
// same: a widget made later at its address must not be said with them (the
// browser's list line was said as the key hints once).
class SpeechBeforeListening : public TuiHarnessTest {};

TEST_F(SpeechBeforeListening, AWidgetsWordsGoWithItWhenNoOneListens) {
    // Clears the listener outright, so the test does not depend on what ran before it.
    TUI_SetSpeechListener(nullptr, nullptr);
    tui_button_t *old_button = TUI_CreateButton("Old");
    TUI_SetWidgetSpeechText(old_button, "Old words");
    TUI_SetWidgetSpeechLabel(old_button, "Old label");
    // Kept only as a key for the lookups below; it is not dereferenced once the widget is gone.
    const tui_widget_t *gone = old_button;
    TUI_DestroyWidget(old_button);
    // The whole text and the label are set by separate calls and kept in separate tables, so each
    // is checked for a leftover entry.
    const tui_speech_widget_words_t &words = TUI_WidgetSpeechWords();
    EXPECT_EQ(words.whole_texts.count(gone), 0u);
    EXPECT_EQ(words.labels.count(gone), 0u);
}

TEST_F(SpeechTest, AGroupAChoiceHidesIsToldWithItAndWhenItAppears) {
    int fullscreen = 1;
    int size = 0;
    tui_window_t *window = TUI_CreateWindow("Display Configuration");
    tui_table_t *sizes = TUI_CreateTable(1);
    TUI_AppendWidgets(sizes, TUI_CreateSeparator("Window size"),
                      TUI_CreateRadioButton("640x480", &size, 0),
                      TUI_CreateRadioButton("800x600", &size, 1), nullptr);
    // The table shows only while fullscreen equals 0. It starts at 1, so the group is hidden at
    // first and is announced with the check box that hides it. The count of 2 choices leaves out
    // the separator.
    TUI_AppendWidgets(window, TUI_CreateCheckBox("Full screen", &fullscreen),
                      TUI_CreateConditional(&fullscreen, 0, sizes), nullptr);
    (void)window;
    EXPECT_EQ(Said(), Words{"Display Configuration. Full screen, check box, checked. Window "
                            "size, 2 choices, unavailable while Full screen is checked"});
    // Writes 0 to fullscreen: the new value comes first, then what it did to the group, in one
    // utterance.
    TT_Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(Said(), Words{"not checked. Window size, 2 choices, shown"});
    TT_Press(SDL_SCANCODE_F9);
    EXPECT_EQ(Said(), Words{"Display Configuration. Full screen, check box, not checked. "
                            "Window size. 640x480, radio button, selected, 1 of 2. 800x600, "
                            "radio button, not selected, 2 of 2"})
        << "every control in order, with its heading";
    TT_Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(Said(), Words{"checked. Window size, 2 choices, hidden"});
}

TEST_F(SpeechTest, AColumnTheArrowsDoNotReachIsPointedOut) {
    tui_window_t *window = TUI_CreateWindow("Keyboard");
    tui_table_t *columns = TUI_CreateTable(2);
    // Two one-column tables side by side. Places are counted inside each: "Forward" is 1 of 2,
    // while "Strafe", alone in its column, has no count.
    TUI_AppendWidgets(
        columns,
        TUI_CreateTableOf(1, TUI_CreateButton("Forward"), TUI_CreateButton("Back"), nullptr),
        TUI_CreateTableOf(1, TUI_CreateButton("Strafe"), nullptr), nullptr);
    TUI_AppendWidget(window, columns);
    (void)window;
    EXPECT_EQ(Said(), Words{"Keyboard. Forward, button, 1 of 2. Another column with Right"});
    TT_Press(SDL_SCANCODE_DOWN);
    // "Back" is the last of its column, so Down stays there instead of crossing to "Strafe", and
    // the hint names the key that does cross.
    TT_Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Said(), (Words{"Back, button, 2 of 2", "End of list. Another column with Right"}));
    TT_Press(SDL_SCANCODE_RIGHT);
    // "Strafe" is at the top of its column already; the other column now lies to the left, so the
    // hint changes with it.
    TT_Press(SDL_SCANCODE_UP);
    EXPECT_EQ(Said(), (Words{"Strafe, button", "Top of list. Another column with Left"}));
}

// Left, Right, Home and End say where the cursor is; what is typed, erased
// or cleared anywhere in the text is said; Control stops speech mid-edit.
TEST_F(SpeechTest, ABoxIsEditedByEar) {
    tui_string_t name = std::string("ab");
    tui_window_t *window = TUI_CreateWindow(nullptr);
    TUI_SetTableColumns(window, 2);
    // The limit of 4 leaves room for two more characters after "ab", which the steps below use up.
    TUI_AppendWidgets(window, TUI_CreateLabel("Name"), TUI_CreateInputBox(&name, 4), nullptr);
    EXPECT_EQ(Said(), Words{"Name, text, ab"});
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Said(), Words{"Editing, ab"});

    struct step_t {
        SDL_Scancode key;
        const char *typed; // typed instead of the key, when set
        const char *said;  // null: nothing
    };
    // The steps share one box, so their order matters. Typing at the start turns "ab" into ",ab"
    // and then ", ab", which is full, so "x" is refused. Delete takes the "a" under the cursor,
    // leaving ", b"; Backspace takes the blank before it, leaving ",b" for the clearing after the
    // loop.
    const step_t steps[] = {
        {SDL_SCANCODE_LEFT, nullptr, "b"}, // the character now under the cursor
        {SDL_SCANCODE_LEFT, nullptr, "a"},          {SDL_SCANCODE_LEFT, nullptr, "Start"},
        {SDL_SCANCODE_RIGHT, nullptr, "b"},         {SDL_SCANCODE_END, nullptr, "End"},
        {SDL_SCANCODE_RIGHT, nullptr, "End"},       {SDL_SCANCODE_HOME, nullptr, "Start"},
        {SDL_SCANCODE_UNKNOWN, ",", "comma"}, // inserted before "a"
        {SDL_SCANCODE_UNKNOWN, " ", "space, full"}, {SDL_SCANCODE_UNKNOWN, "x", "Full"},
        {SDL_SCANCODE_DELETE, nullptr, "a"}, // ", b"
        {SDL_SCANCODE_BACKSPACE, nullptr, "space"}, {SDL_SCANCODE_HOME, nullptr, "Start"},
        {SDL_SCANCODE_BACKSPACE, nullptr, nullptr}, // nothing before the cursor
        {SDL_SCANCODE_LCTRL, nullptr, "<stop>"},    {SDL_SCANCODE_END, nullptr, "End"},
        {SDL_SCANCODE_DELETE, nullptr, nullptr}, // nothing after it
    };
    for (const step_t &step : steps) {
        // Rows that type text carry an unknown scancode, which is never pressed.
        if (step.typed != nullptr) {
            TT_Type(step.typed);
        } else {
            TT_Press(step.key);
        }
        // A null cannot be made into a string, so silence is expected as an empty list.
        EXPECT_EQ(Said(), step.said != nullptr ? Words{step.said} : Words{})
            << "after " << (step.typed != nullptr ? step.typed : SDL_GetScancodeName(step.key));
    }
    // Held for just this press: left set, it would turn the later keys into Control combinations.
    // The whole text goes at once and is not read out character by character.
    TH_SetModState(KMOD_LCTRL);
    TT_Press(SDL_SCANCODE_BACKSPACE);
    TH_SetModState(KMOD_NONE);
    EXPECT_EQ(Said(), Words{"Cleared"});
    // In an empty box there is neither a character nor a start to name, so it says "blank".
    TT_Press(SDL_SCANCODE_LEFT);
    EXPECT_EQ(Said(), Words{"blank"});
    TT_Type("z");
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Said(), (Words{"z", "Done, z"}));
    TT_Press(SDL_SCANCODE_DELETE);
    EXPECT_EQ(Said(), Words{"Cleared"}) << "Delete outside an edit empties the box";

    // Several keys read in one turn are told by what changed.
    TT_Press(SDL_SCANCODE_RETURN);
    Said();
    // Unlike the TT_ helpers used above, these calls leave the keys waiting until the settle, so
    // both characters are read together and give one utterance, not "c" and "d".
    TH_TypeText("cd");
    TT_Settle();
    EXPECT_EQ(Said(), Words{"cd"});
    // The first press erases "d", the second "c", and the third finds nothing to erase.
    TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    TT_Settle();
    EXPECT_EQ(Said(), Words{"c, blank"}) << "the last character erased, as one key says it";
    // Ends the edit, so the box is no longer working on `name` when the test returns.
    TT_Press(SDL_SCANCODE_RETURN);
}

TEST_F(SpeechTest, SingleMarksAreSaidAsWords) {
    const struct {
        const char *text;
        const char *said;
    } cases[] = {
        {",", "comma"},      {".", "period"}, {"/", "slash"}, {"\\", "backslash"},
        {"'", "apostrophe"}, {"W", "W"},      {"..", ".."},   {"", ""},
    };
    // Only a lone mark is turned into a word: a letter, a pair of marks and an empty text come
    // back as they are.
    for (const auto &c : cases) {
        EXPECT_EQ(TUI_SpokenMark(c.text), c.said) << "for \"" << c.text << "\"";
    }
    tui_string_t name = std::string("a");
    tui_window_t *window = TUI_CreateWindow(nullptr);
    TUI_AppendWidget(window, TUI_CreateInputBox(&name, 20));
    Said();
    TT_Press(SDL_SCANCODE_RETURN);
    TT_Type(",");
    EXPECT_EQ(Said(), (Words{"Editing, a", "comma"})) << "typed";
    // The first press takes the comma and leaves "a"; the second takes "a" and empties the box,
    // which adds "blank" to that character.
    TT_Press(SDL_SCANCODE_BACKSPACE);
    TT_Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(Said(), (Words{"comma", "a, blank"})) << "the character erased, then empty";
    // Closed while the box still edits `name`, which ends with this test.
    TUI_CloseWindow(window);
}

TEST_F(SpeechTest, KeyHintsOnScreenAreSaidInWords) {
    const struct {
        const char *shown;
        const char *said;
    } cases[] = {
        {"ENTER=Join F2=Favourite Type to filter Click a heading to sort",
         "Enter, join. F2, favourite. Type to filter."},
        {"ESC=Cancel", "Escape, cancel."},
        {"Press the new key...", "Press the new key..."},
        {"x=1 is no hint", "x=1 is no hint"},
    };
    // Pairs of a key name and an action are said as words, and "Type to filter" is kept while the
    // advice about clicking is left out. "x=1" does not count as a key hint, so its text is said
    // unchanged.
    for (const auto &c : cases) {
        tui_window_t *window = TUI_CreateWindow(nullptr);
        TUI_AppendWidget(window, TUI_CreateLabel(c.shown));
        EXPECT_EQ(Said(), Words{c.said}) << "for \"" << c.shown << "\"";
        // Closed on each pass so that the next label is said from a window of its own; with no
        // window beneath, closing adds nothing to the next check.
        TUI_CloseWindow(window);
    }
}

} // namespace
