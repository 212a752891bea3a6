// Input boxes and spin controls: display, UTF-8 editing in text-input mode,
// committing on Enter and on focus loss, stepping, clamping and typed values.
#include "harness/tui_harness.h"
#include "tui_test_util.h"

#include <climits>
#include <string>
#include <utility>

#include "tallowmere/tui_inputbox.h"
#include "tallowmere/tui_table.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

namespace {

class InputBoxTest : public TuiHarnessTest {};

// Handler for the "changed" signal. The data pointer is the test's own int, so a test can tell
// from the count exactly when a box emitted and how often.
void CountChange(tui_widget_t *, void *data) {
    ++*static_cast<int *>(data);
}

TEST_F(InputBoxTest, LongValueShowsItsTail) {
    tui_string_t value = std::string("abcdefghijklmno"); // 15 characters
    // Locals are destroyed in reverse order, so a value declared before closer is still alive
    // while closer's destructor runs. Widgets keep a pointer to the value, so the tests in this
    // file keep this order.
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Box");
    tui_inputbox_t *box = TT_Natural(window, TUI_CreateInputBox(&value, 10));
    TH_Step();
    EXPECT_EQ(box->w, 11);
    // The 11 cells are one « standing for the hidden "abcdef", the last 9 characters "ghijklmno",
    // and a blank cell at the end. An edit draws its cursor in that last cell, which is why a box
    // made for 10 characters is 11 wide.
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "«ghijklmno "));
    EXPECT_TRUE(TH_ColorsAt(box->x, box->y, 11, -1, TUI_COLOR_GREY)) << "focused";
}

TEST_F(InputBoxTest, EditingUTF8InTextMode) {
    tui_string_t value = std::string("ab");
    int changes = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Edit");
    tui_inputbox_t *box = TUI_CreateInputBox(&value, 10);
    TUI_Connect(box, "changed", CountChange, &changes);
    TUI_AppendWidget(window, box);
    TH_Step();

    TT_Press(SDL_SCANCODE_RETURN);
    // Enter on the focused box opens the edit. The test stops here if it did not, because the keys
    // below mean something else outside an edit.
    ASSERT_EQ(box->editing, 1);
    EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_TEXT);
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "ab_"));
    EXPECT_TRUE(TH_ColorsAt(box->x, box->y, 2, -1, TUI_COLOR_BLACK));
    EXPECT_TRUE(TH_Cell(box->x + 2, box->y).blink) << "the cursor blinks";

    TT_Type("é");
    TT_Type("中");              // no glyph, but printable: kept, drawn as ¿
    TT_Press(SDL_SCANCODE_TAB); // consumed by the edit
    TT_Press(SDL_SCANCODE_UP);  // so is Up
    // Focus has not moved although Tab and Up were pressed. A spin control treats Tab differently:
    // there it commits and moves on, as TabCommitsASpinEdit shows.
    EXPECT_TRUE(box->focused);
    EXPECT_EQ(box->buffer, "ab\xC3\xA9\xE4\xB8\xAD");
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "abé¿_"));

    TT_Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(box->buffer, "ab\xC3\xA9") << "Backspace removes a whole character";
    // Three characters are left after the Backspace, so of these nine digits the first seven fit
    // and "8" and "9" are dropped.
    for (const char *c : {"1", "2", "3", "4", "5", "6", "7", "8", "9"}) {
        TT_Type(c);
    }
    // The limit counts characters, not bytes: this text is 10 characters but 11 bytes. The literal
    // is split after \xA9 because a hex escape takes in all hex digits that follow it, and
    // "1234567" would become part of the escape.
    EXPECT_EQ(box->buffer, "ab\xC3\xA9"
                           "1234567")
        << "at most 10 characters";
    // Typing changes the buffer alone. The signal and the write to value both wait for the commit.
    EXPECT_EQ(changes, 0);

    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(box->editing, 0);
    EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_NORMAL);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, "ab\xC3\xA9"
                      "1234567");
    EXPECT_EQ(changes, 1);
}

// The cell the cursor is on: a character in black on grey, blinking.
testing::AssertionResult CursorOn(const tui_inputbox_t *box, int offset, const char *character) {
    // Looks at the whole width of the box, so a second blinking cell fails just as a missing
    // cursor does. The offset counts cells from the left edge of the box, not characters of the
    // text: once the text has scrolled, cell 0 holds « and the two differ.
    for (int i = 0; i < box->w; ++i) {
        th_cell_t cell = TH_Cell(box->x + i, box->y);
        bool cursor = i == offset;
        if (cell.blink != cursor || (cursor && cell.bg != TUI_COLOR_GREY) ||
            (!cursor && cell.bg != TUI_COLOR_BLACK)) {
            return testing::AssertionFailure()
                   << "cell " << i << " of \"" << TH_Rect(box->x, box->y, box->w, 1) << "\": blink "
                   << cell.blink << ", background " << cell.bg;
        }
    }
    th_cell_t cell = TH_Cell(box->x + offset, box->y);
    if (cell.text() != character || cell.fg != TUI_COLOR_BLACK) {
        return testing::AssertionFailure() << "cursor on \"" << cell.text() << "\" in colour "
                                           << cell.fg << ", not \"" << character << "\"";
    }
    return testing::AssertionSuccess();
}

TEST_F(InputBoxTest, CursorMovesAndTheTextChangesWhereItIs) {
    tui_string_t value = std::string("abc");
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Cursor");
    tui_inputbox_t *box = TT_Natural(window, TUI_CreateInputBox(&value, 6));
    TH_Step();
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "abc_   "));
    EXPECT_TRUE(TH_Cell(box->x + 3, box->y).blink) << "the cursor after the text, as before";

    // One input and the full state expected after it. The steps run in order on the same box, so
    // each row starts from the text and cursor that the row before left, and a row cannot be moved
    // or removed alone.
    struct step_t {
        SDL_Scancode key; // or typed text, when text is set
        const char *text;
        const char *shown;
        // Counted in characters: in "abéc" the cursor 3 is on "c", although "c" is at byte 4 of
        // the buffer.
        int cursor;
        const char *under; // the character the cursor is on, or null for "_"
    };
    const step_t steps[] = {
        {SDL_SCANCODE_LEFT, nullptr, "abc", 2, "c"},
        {SDL_SCANCODE_UNKNOWN, "\xC3\xA9",
         "ab\xC3\xA9"
         "c",
         3, "c"}, // inserted before the cursor, which stays on "c"
        {SDL_SCANCODE_LEFT, nullptr,
         "ab\xC3\xA9"
         "c",
         2, "é"},
        {SDL_SCANCODE_HOME, nullptr,
         "ab\xC3\xA9"
         "c",
         0, "a"},
        {SDL_SCANCODE_LEFT, nullptr,
         "ab\xC3\xA9"
         "c",
         0, "a"}, // stays at the start
        {SDL_SCANCODE_BACKSPACE, nullptr,
         "ab\xC3\xA9"
         "c",
         0, "a"}, // nothing before it
        {SDL_SCANCODE_DELETE, nullptr,
         "b\xC3\xA9"
         "c",
         0, "b"},
        {SDL_SCANCODE_RIGHT, nullptr,
         "b\xC3\xA9"
         "c",
         1, "é"},
        {SDL_SCANCODE_DELETE, nullptr, "bc", 1, "c"}, // a whole character
        {SDL_SCANCODE_END, nullptr, "bc", 2, nullptr},
        {SDL_SCANCODE_RIGHT, nullptr, "bc", 2, nullptr},  // stays at the end
        {SDL_SCANCODE_DELETE, nullptr, "bc", 2, nullptr}, // nothing after it
        {SDL_SCANCODE_BACKSPACE, nullptr, "b", 1, nullptr},
    };
    for (const step_t &step : steps) {
        if (step.text != nullptr) {
            TT_Type(step.text);
        } else {
            TT_Press(step.key);
        }
        SCOPED_TRACE(std::string("after ") +
                     (step.text != nullptr ? step.text : SDL_GetScancodeName(step.key)));
        EXPECT_EQ(box->buffer, step.shown);
        EXPECT_EQ(box->cursor, step.cursor);
        // On a character the cursor recolours that cell and adds nothing to the text. After the
        // last character there is no cell to recolour, so a "_" is drawn there.
        if (step.under != nullptr) {
            EXPECT_TRUE(TH_TextAt(box->x, box->y, step.shown));
            EXPECT_TRUE(CursorOn(box, step.cursor, step.under));
        } else {
            EXPECT_TRUE(TH_TextAt(box->x, box->y, std::string(step.shown) + "_"));
        }
    }

    // Full: a character typed in the middle is refused like one at the end.
    TT_Type("12345");
    // The steps left "b" with the cursor behind it, so the five digits make "b12345", exactly the
    // 6 characters this box takes.
    TT_Press(SDL_SCANCODE_HOME);
    TT_Type("x");
    EXPECT_EQ(box->buffer, "b12345");
    // Ctrl+Backspace erases the old text; typing then starts afresh.
    TH_SetModState(KMOD_LCTRL);
    // The cursor is still at the start from Home, where a plain Backspace has nothing to remove.
    // With Ctrl the whole text goes, including what stands after the cursor.
    TT_Press(SDL_SCANCODE_BACKSPACE);
    // The modifier is cleared before more input is sent, so that the keys below are not taken as
    // Ctrl combinations.
    TH_SetModState(KMOD_NONE);
    EXPECT_EQ(box->buffer, "");
    TT_Type("new");
    TT_Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, "new");
    // The last Enter committed, so this one opens a new edit. The cursor is then behind "new", at
    // 3, and Escape closes the edit again without a commit.
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(box->cursor, 3) << "each edit starts at the end of the text";
    TT_Press(SDL_SCANCODE_ESCAPE);
}

TEST_F(InputBoxTest, ATextWiderThanTheBoxScrollsWithTheCursor) {
    // The size limits what can be typed, not what is already there: the edit opens on all 15
    // characters, and the test later erases five of them to reach 10.
    tui_string_t value = std::string("abcdefghijklmno"); // 15 characters in a box of 10
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Scroll");
    tui_inputbox_t *box = TT_Natural(window, TUI_CreateInputBox(&value, 10));
    TH_Step();
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "«ghijklmno_")) << "the tail, as shown before";

    TT_Press(SDL_SCANCODE_HOME);
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "abcdefghij»"));
    EXPECT_TRUE(CursorOn(box, 0, "a"));
    // Nine steps take the cursor from "a" to "j", the last character before the ». The view does
    // not move, since each of these cells was already visible.
    for (int i = 0; i < 9; ++i) {
        TT_Press(SDL_SCANCODE_RIGHT);
    }
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "abcdefghij»")) << "no scrolling within the view";
    EXPECT_TRUE(CursorOn(box, 9, "j"));
    // The first step reaches "k", which » was covering, and the second reaches "l". Each scrolls
    // by one, so the view now starts at "d" (character 3), and the cursor is in cell 11 - 3 + 1 =
    // 9, where the 1 is the cell of the «.
    TT_Press(SDL_SCANCODE_RIGHT);
    TT_Press(SDL_SCANCODE_RIGHT);
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "«defghijkl»")) << "as far as the cursor needs";
    EXPECT_TRUE(CursorOn(box, 9, "l"));
    // From "l" eight steps lead back to "d", the leftmost character in view. The ninth, below,
    // needs "c", which lies under the «, so only that one scrolls.
    for (int i = 0; i < 8; ++i) {
        TT_Press(SDL_SCANCODE_LEFT);
    }
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "«defghijkl»"));
    EXPECT_TRUE(CursorOn(box, 1, "d"));
    TT_Press(SDL_SCANCODE_LEFT);
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "«cdefghijk»"));
    EXPECT_TRUE(CursorOn(box, 1, "c"));

    // A click puts the cursor on the character clicked; on » the text scrolls.
    TT_Click(box->x + 4, box->y);
    EXPECT_TRUE(CursorOn(box, 4, "f"));
    // Cell 10 is the », which covers "l". The cursor goes to that character, and the view moves
    // one to the right to uncover it.
    TT_Click(box->x + 10, box->y);
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "«defghijkl»"));
    EXPECT_TRUE(CursorOn(box, 9, "l"));

    // Erasing at the end takes the text on the left back into view.
    TT_Press(SDL_SCANCODE_END);
    // With 13 characters left the view is «, the last nine ("e" to "m") and the cursor. After
    // three more there are 10, which fit beside the cursor in 11 cells, so the « goes away.
    TT_Press(SDL_SCANCODE_BACKSPACE);
    TT_Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "«efghijklm_"));
    for (int i = 0; i < 3; ++i) {
        TT_Press(SDL_SCANCODE_BACKSPACE);
    }
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "abcdefghij_")) << "all of it fits again";
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(*value, "abcdefghij");
}

TEST_F(InputBoxTest, MultiCharacterTextEventIsTypedWhole) {
    tui_string_t value = std::string("");
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Commit");
    tui_inputbox_t *box = TT_Natural(window, TUI_CreateInputBox(&value, 20));
    TH_Step();
    TT_Press(SDL_SCANCODE_RETURN);
    ASSERT_EQ(box->editing, 1);

    // An input method commits several characters in one event; Enter follows
    // in the same batch and must see all of them.
    TH_TextInput("Caf\xC3\xA9 \xC3\xBC\xE2\x82\xAC!"); // Café ü€!
    TH_KeyPress(SDL_SCANCODE_RETURN);
    TT_Settle();
    EXPECT_EQ(box->editing, 0);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, "Caf\xC3\xA9 \xC3\xBC\xE2\x82\xAC!");
    // The euro sign has no glyph and is drawn as ¿, yet the value keeps its three bytes. Eight
    // characters, twelve bytes, eight cells.
    EXPECT_TRUE(TH_TextAt(box->x, box->y, "Café ü¿!"));
}

TEST_F(InputBoxTest, EscapeAbandonsAndEnterAlwaysSignals) {
    tui_string_t value = std::string("keep");
    int number = 42;
    int changes = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Escape");
    tui_inputbox_t *text = TUI_CreateInputBox(&value, 10);
    tui_inputbox_t *integer = TUI_CreateIntInputBox(&number, 5);
    TUI_Connect(text, "changed", CountChange, &changes);
    // Both boxes count into the same variable, so the expected totals below run on from the text
    // box to the integer box.
    TUI_Connect(integer, "changed", CountChange, &changes);
    TUI_AppendWidgets(window, text, integer, nullptr);
    TH_Step();

    TT_Press(SDL_SCANCODE_RETURN);
    TT_Type("x");
    TT_Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(*value, "keep");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(TUI_WindowCount(), 1) << "Escape ends the edit, not the window";
    EXPECT_TRUE(TH_TextAt(text->x, text->y, "keep "));

    // The first Enter opens the edit and the second commits it with nothing typed between.
    TT_Press(SDL_SCANCODE_RETURN);
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(*value, "keep");
    EXPECT_EQ(changes, 1) << "an unchanged edit still emits";

    TT_Press(SDL_SCANCODE_DOWN);
    EXPECT_TRUE(TH_TextAt(integer->x, integer->y, "42"));
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(TH_TextAt(integer->x, integer->y, "_")) << "an integer edit starts empty";
    TT_Press(SDL_SCANCODE_RETURN);
    // An empty integer edit commits 0. The old 42 is not kept; Escape is the way to leave the
    // number alone.
    EXPECT_EQ(number, 0);
    EXPECT_EQ(changes, 2);
    TT_Press(SDL_SCANCODE_RETURN);
    // The box takes the letter into its buffer, and the number is read at the commit: "7x3" gives
    // 7 because reading stops at the "x".
    TT_Type("7");
    TT_Type("x");
    TT_Type("3");
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(number, 7) << "text after the digits is ignored";
}

TEST_F(InputBoxTest, FocusLossCommits) {
    tui_string_t value = std::string("old");
    int other = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Commit");
    tui_inputbox_t *box = TUI_CreateInputBox(&value, 10);
    tui_checkbox_t *check = TUI_CreateCheckBox("Other", &other);
    TUI_AppendWidgets(window, box, check, nullptr);
    TH_Step();
    TT_Press(SDL_SCANCODE_RETURN);
    TT_Press(SDL_SCANCODE_BACKSPACE);
    TT_Type("d");
    // One click does two things: it takes the focus from the box, which commits the edit, and it
    // still reaches the check box and switches it on.
    TT_Click(check->x + 5, check->y);
    EXPECT_EQ(*value, "old") << "ol + d";
    EXPECT_EQ(box->editing, 0);
    EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_NORMAL);
    EXPECT_EQ(other, 1);

    // The click is on the first cell, but the edit it opens has its cursor at the end, as "old!"
    // proves below. A click places the cursor only once an edit is open.
    TT_Click(box->x, box->y);
    ASSERT_EQ(box->editing, 1) << "a click starts an edit";
    TT_Type("!");
    // Clicking an action goes through a focus round trip first.
    TT_Click(window->actions[TUI_WINDOW_RIGHT]->x + 1, window->actions[TUI_WINDOW_RIGHT]->y);
    EXPECT_EQ(*value, "old!");
}

TEST_F(InputBoxTest, DestroyedMidEditLeavesTextModeAndDiscards) {
    tui_string_t value = std::string("kept");
    int changes = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Refill");
    tui_table_t *inner = TUI_CreateTable(1);
    tui_inputbox_t *box = TUI_CreateInputBox(&value, 10);
    TUI_Connect(box, "changed", CountChange, &changes);
    TUI_AppendWidget(inner, box);
    TUI_AppendWidget(window, inner);
    TH_Step();
    TT_Press(SDL_SCANCODE_RETURN);
    TT_Type("xy");
    ASSERT_EQ(TUI_GetInputMode(), TUI_INPUT_TEXT);

    // A window refilling its table while the user types.
    TUI_ClearTable(inner);
    // The box must give back text mode as it is destroyed, or later keys would still be handled as
    // typed text with no box to take them. Unlike a loss of focus, this drops "xy" and emits
    // nothing. The box pointer is not used from here on.
    EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_NORMAL);
    EXPECT_EQ(SDL_IsTextInputActive(), SDL_FALSE);
    EXPECT_EQ(*value, "kept");
    EXPECT_EQ(changes, 0);
    TH_Step();
}

TEST_F(InputBoxTest, DeleteEmptiesWithoutSignal) {
    tui_string_t value = std::string("something");
    tui_string_t none;
    int changes = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Delete");
    tui_inputbox_t *box = TUI_CreateInputBox(&value, 12);
    TUI_Connect(box, "changed", CountChange, &changes);
    TUI_AppendWidgets(window, box, TUI_CreateInputBox(&none, 12), nullptr);
    TH_Step();
    // No edit is open, so Delete clears the whole text at once and writes it to value. Within an
    // edit the same key removes a single character.
    TT_Press(SDL_SCANCODE_DELETE);
    // The string is emptied, not reset: a value of "" differs from no value at all, which the
    // second box shows.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, "");
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(none.has_value()) << "no text stays no text until edited";
}

TEST_F(InputBoxTest, IntSpinClampsStepsAndTypes) {
    int value = 5;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Spin");
    tui_spincontrol_t *spin = TT_Natural(window, TUI_CreateSpinControl(&value, 1, 5));
    TH_Step();
    // Two cells for each arrow with its blank, and between them a field of 2, one more than the
    // single digit that 1 to 5 needs. For 0 to 99 the same sum gives 7.
    EXPECT_EQ(spin->w, 6);
    EXPECT_TRUE(TH_TextAt(spin->x, spin->y, "←  5 →"));
    EXPECT_TRUE(TH_ColorsAt(spin->x, spin->y, 2, TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_ColorsAt(spin->x + 2, spin->y, 2, -1, TUI_COLOR_GREY));

    TT_Press(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(value, 5);
    TT_Press(SDL_SCANCODE_LEFT);
    EXPECT_EQ(value, 4);
    TT_Press(SDL_SCANCODE_RETURN);
    TT_Type("9"); // text mode is off: key events deliver the digits
    TT_Press(SDL_SCANCODE_9);
    TT_Press(SDL_SCANCODE_9); // past the display width: ignored
    // Of the three inputs one arrived: the text event was ignored, the first key was taken, and
    // the second key was refused because the range has one digit.
    EXPECT_EQ(spin->buffer, "9");
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(value, 5) << "typed 9 is clamped";

    TT_Press(SDL_SCANCODE_RETURN);
    TT_Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(value, 5);
    TT_Click(spin->x, spin->y);
    EXPECT_EQ(value, 4) << "left arrow";
    TT_Click(spin->x + spin->w - 1, spin->y);
    EXPECT_EQ(value, 5) << "right arrow";
}

TEST_F(InputBoxTest, FloatSpinShowsOneDecimal) {
    float value = 1.0f;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Float");
    tui_spincontrol_t *spin = TT_Natural(window, TUI_CreateFloatSpinControl(&value, 1.0f, 5.0f));
    TH_Step();
    EXPECT_EQ(spin->w, 8);
    EXPECT_TRUE(TH_TextAt(spin->x, spin->y, "←  1.0 →"));
    // A step is 0.1, which a float cannot hold exactly, so the results are compared with a
    // tolerance.
    TT_Press(SDL_SCANCODE_RIGHT);
    TT_Press(SDL_SCANCODE_RIGHT);
    EXPECT_NEAR(value, 1.2f, 1e-5);
    EXPECT_TRUE(TH_TextAt(spin->x, spin->y, "←  1.2 →"));
    // The blank cell beside the arrow belongs to the arrow.
    TT_Click(spin->x + 1, spin->y);
    EXPECT_NEAR(value, 1.1f, 1e-5);
    // The first step reaches 1.0 and the second would give 0.9, below the range.
    TT_Press(SDL_SCANCODE_LEFT);
    TT_Press(SDL_SCANCODE_LEFT);
    EXPECT_FLOAT_EQ(value, 1.0f) << "clamped at the minimum";
}

TEST_F(InputBoxTest, TabCommitsASpinEdit) {
    int value = 3;
    int other = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Tab");
    tui_spincontrol_t *spin = TUI_CreateSpinControl(&value, 0, 99);
    tui_checkbox_t *check = TUI_CreateCheckBox("Next", &other);
    TUI_AppendWidgets(window, spin, check, nullptr);
    TH_Step();
    TT_Press(SDL_SCANCODE_RETURN);
    TT_Press(SDL_SCANCODE_4);
    TT_Press(SDL_SCANCODE_2);
    TT_Press(SDL_SCANCODE_TAB);
    EXPECT_TRUE(check->focused);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(spin->editing, 0);
}

TEST_F(InputBoxTest, SpinKeepsAValueSetBeforeItsFirstDraw) {
    int value = 3;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Late");
    tui_spincontrol_t *spin = TT_Natural(window, TUI_CreateSpinControl(&value, 0, 99));
    value = 17; // the application fills the variable after creating the window
    TH_Step();
    // The control was created when the variable held 3. It must not write that back at the first
    // draw, but show what the variable holds by then.
    EXPECT_EQ(value, 17);
    EXPECT_TRUE(TH_TextAt(spin->x, spin->y, "←  17 →"));
}

TEST_F(InputBoxTest, NumbersBeyondIntSaturate) {
    int number = 0;
    int spun = INT_MAX - 1;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Big");
    // Wide enough for the longest text below, "-99999999999" with its 12 characters, so the
    // results come from reading the number and not from cut input.
    tui_inputbox_t *box = TUI_CreateIntInputBox(&number, 15);
    tui_spincontrol_t *spin = TUI_CreateSpinControl(&spun, INT_MIN, INT_MAX);
    TUI_AppendWidgets(window, box, spin, nullptr);
    TH_Step();

    // Numbers outside the range of int stop at its ends and do not wrap. "2147483647" is INT_MAX
    // itself and is read exactly, and "-42abc" keeps its sign and stops at the letter.
    const std::pair<const char *, int> typed[] = {
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-42abc", -42},
    };
    for (const auto &[text, expected] : typed) {
        TT_Press(SDL_SCANCODE_RETURN);
        TT_Type(text);
        TT_Press(SDL_SCANCODE_RETURN);
        EXPECT_EQ(number, expected) << text;
    }

    TT_Press(SDL_SCANCODE_DOWN);
    ASSERT_TRUE(spin->focused);
    // The first step reaches INT_MAX. The second must be stopped before the addition, because
    // signed overflow is undefined in C++.
    TT_Press(SDL_SCANCODE_RIGHT);
    TT_Press(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(spun, INT_MAX) << "stepping stops at the end of the range";
    TT_Press(SDL_SCANCODE_RETURN); // a spin edit reads key presses: eleven fit
    // A minus and ten nines make eleven keys, the length of "-2147483648", the longest number in
    // this range. The value is far below INT_MIN, so the commit stops there.
    for (SDL_Scancode key : {SDL_SCANCODE_MINUS, SDL_SCANCODE_9, SDL_SCANCODE_9, SDL_SCANCODE_9,
                             SDL_SCANCODE_9, SDL_SCANCODE_9, SDL_SCANCODE_9, SDL_SCANCODE_9,
                             SDL_SCANCODE_9, SDL_SCANCODE_9, SDL_SCANCODE_9}) {
        TT_Press(key);
    }
    EXPECT_EQ(spin->buffer, "-9999999999");
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(spun, INT_MIN);
}

} // namespace
