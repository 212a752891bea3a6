// Text and integer input boxes, int and float spin controls.
#include "tallowmere/tui_inputbox.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_input.h"

namespace {

// Code point of a typed character above 127 as a key code.
constexpr int kTypedCharOffset = TUI_UNICODE_BASE - 128;
// Size of the array a spin value is printed into, terminator included; TUI_NewSpinControl also
// stores it as buffer_len.
constexpr int kSpinBufferBytes = 25;
// Byte cap on what may be typed into a spin control, applied beside the display-width limit.
constexpr int kSpinMaxTypedBytes = 23;
constexpr float kFloatStep = 0.1f;

// Counts characters, not bytes, because the drawing and size limits below work in screen cells:
// "é" is two bytes but one character.
int TUI_CharCount(const std::string &text) {
    return static_cast<int>(TUI_UTF8_Strlen(text.c_str()));
}

// Printable beyond ASCII: not a C1 control, surrogate or non-character.
bool TUI_IsPrintableCodePoint(unsigned int cp) {
    if (cp < 0x80) {
        return cp >= 0x20 && cp != 0x7F;
    }
    if (cp < 0xA0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return false;
    }
    // The mask catches the last two code points of every plane: 0x1FFFE and 0x1FFFF both give
    // 0xFFFE.
    return (cp & 0xFFFE) != 0xFFFE && !(cp >= 0xFDD0 && cp <= 0xFDEF);
}

// atoi's reading (blanks, a sign, the digits; 0 without digits), but a
// number beyond int's range saturates instead of overflowing.
int TUI_ParseInt(const std::string &text) {
    // strtoll itself saturates at the ends of long long, so the clamp sees a usable number however
    // many digits there are: "99999999999" gives 2147483647.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Byte offset of the character at index chars (the end when beyond it).
size_t TUI_ByteOffset(const std::string &text, int chars) {
    const char *start = text.c_str();
    return static_cast<size_t>(TUI_UTF8_SkipChars(start, static_cast<unsigned int>(chars)) - start);
}

// The character at index chars, as UTF-8 (empty past the end).
std::string TUI_CharAt(const std::string &text, int chars) {
    size_t begin = TUI_ByteOffset(text, chars);
    size_t end = TUI_ByteOffset(text, chars + 1);
    return text.substr(begin, end - begin);
}

// At most max_bytes bytes of text, cut at a character boundary.
std::string TUI_TruncateUTF8(const std::string &text, size_t max_bytes) {
    if (text.size() <= max_bytes) {
        return text;
    }
    // text[end] is the first byte to be dropped. If it is a continuation byte the cut would split
    // a character, so the cut moves back to that character's lead. "aé" (61 C3 A9) with a limit of
    // 2 steps from A9 back to C3 and leaves "a".
    size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// ---------------------------------------------------------------- input box

bool TUI_IsTextBox(const tui_inputbox_t *box);

// Copies the variable into the buffer, cut to capacity - 1 bytes. A string variable that holds no
// value loads as empty text.
void TUI_LoadInputBuffer(tui_inputbox_t *box) {
    if (TUI_IsTextBox(box)) {
        const tui_string_t &value = *box->value.text;
        box->buffer = value ? TUI_TruncateUTF8(*value, box->capacity - 1) : std::string();
    } else {
        char text[32];
        TUI_snprintf(text, sizeof(text), "%i", *box->value.integer);
        box->buffer = TUI_TruncateUTF8(text, box->capacity - 1);
    }
}

// The old text stays and the cursor starts after it: typing adds to it
// (Ctrl+Backspace erases it first).
void TUI_StartInputEdit(tui_inputbox_t *box) {
    if (TUI_IsTextBox(box)) {
        TUI_LoadInputBuffer(box);
    } else {
        box->buffer.clear(); // a number is typed afresh
    }
    box->cursor = TUI_CharCount(box->buffer);
    box->scroll = 0;
    TUI_SetInputMode(TUI_INPUT_TEXT);
    box->editing = 1;
}

void TUI_SetEditNews(tui_inputbox_t *box, tui_edit_news_t news, std::string text = {}) {
    box->news = news;
    box->news_text = std::move(text);
    ++box->news_serial;
}

// Stores the buffer and emits "changed" (also when nothing changed). The
// edit is closed first: a callback may close the window holding the box.
void TUI_FinishInputEdit(tui_inputbox_t *box) {
    if (TUI_IsTextBox(box)) {
        *box->value.text = box->buffer;
    } else {
        *box->value.integer = TUI_ParseInt(box->buffer);
    }
    TUI_SetInputMode(TUI_INPUT_NORMAL);
    box->editing = 0;
    TUI_EmitSignal(box, "changed");
}

void TUI_InsertInputChar(tui_inputbox_t *box, unsigned int cp) {
    char bytes[5] = {};
    char *end = TUI_UTF8_Encode(bytes, cp);
    if (TUI_CharCount(box->buffer) >= box->size ||
        box->buffer.size() + (end - bytes) > static_cast<size_t>(box->capacity - 1)) {
        TUI_SetEditNews(box, TUI_EDIT_NEWS_FULL);
        return;
    }
    box->buffer.insert(TUI_ByteOffset(box->buffer, box->cursor), bytes,
                       static_cast<size_t>(end - bytes));
    ++box->cursor;
    TUI_SetEditNews(box, TUI_EDIT_NEWS_TYPED, std::string(bytes, end));
}

// Erases the character at index chars; false when there is none.
bool TUI_EraseInputChar(tui_inputbox_t *box, int chars) {
    std::string erased = TUI_CharAt(box->buffer, chars);
    if (chars < 0 || erased.empty()) {
        return false;
    }
    box->buffer.erase(TUI_ByteOffset(box->buffer, chars), erased.size());
    TUI_SetEditNews(box, TUI_EDIT_NEWS_ERASED, std::move(erased));
    return true;
}

// Moves the cursor to index to (kept within the text) and tells where it
// is: the character it is on, or the end; the start for Home, or for Left
// when it is there already.
void TUI_MoveInputCursor(tui_inputbox_t *box, int to, bool home = false) {
    int chars = TUI_CharCount(box->buffer);
    box->cursor = std::clamp(to, 0, chars);
    if (box->cursor == chars) {
        TUI_SetEditNews(box, TUI_EDIT_NEWS_END);
    } else if (to < 0 || home) {
        TUI_SetEditNews(box, TUI_EDIT_NEWS_START, TUI_CharAt(box->buffer, 0));
    } else {
        TUI_SetEditNews(box, TUI_EDIT_NEWS_MOVED, TUI_CharAt(box->buffer, box->cursor));
    }
}

// Whether the cursor shows when the view starts `first` characters in: «
// takes the first cell when text is out of view on the left, » the last
// when text is out of view on the right.
struct tui_input_view_t {
    int first;  // characters out of view on the left
    int last;   // index after the last character shown
    bool left;  // « shown
    bool right; // » shown
};

tui_input_view_t TUI_InputView(int chars, int width, int first) {
    tui_input_view_t view{first, chars, first > 0, false};
    int cells = width - (view.left ? 1 : 0);
    // The text from first on, and the cursor's cell after it.
    if (chars - first + 1 > cells) {
        view.right = true;
        view.last = first + std::max(cells - 1, 0);
    }
    return view;
}

bool TUI_CursorInView(const tui_input_view_t &view, int cursor, int chars) {
    if (cursor < view.first) {
        return false;
    }
    return view.right ? cursor < view.last : cursor <= chars;
}

// The view of an open edit: it scrolls only as far as the cursor needs,
// and takes in text on the left when room is left on the right.
tui_input_view_t TUI_EditView(tui_inputbox_t *box) {
    int chars = TUI_CharCount(box->buffer);
    int first = std::clamp(box->scroll, 0, box->cursor);
    while (first < box->cursor &&
           !TUI_CursorInView(TUI_InputView(chars, box->w, first), box->cursor, chars)) {
        ++first;
    }
    while (first > 0) {
        tui_input_view_t wider = TUI_InputView(chars, box->w, first - 1);
        if (wider.right || !TUI_CursorInView(wider, box->cursor, chars)) {
            break;
        }
        --first;
    }
    box->scroll = first;
    return TUI_InputView(chars, box->w, first);
}

void TUI_InputBoxSize(tui_widget_t *widget) {
    auto *box = static_cast<tui_inputbox_t *>(widget);
    // The extra cell leaves room for the cursor after a full box.
    box->w = box->size + 1;
    box->h = 1;
}

// Draws the open edit of a focused box: the view of the text with the
// cursor on its cell, padded with spaces to the box's width.
void TUI_DrawEditView(tui_inputbox_t *box) {
    tui_input_view_t view = TUI_EditView(box);
    int cells = 0;
    auto put_mark = [&cells](int glyph) {
        const char mark[2] = {static_cast<char>(glyph), '\0'};
        TUI_DrawCodePageString(mark);
        ++cells;
    };
    if (view.left && cells < box->w) {
        put_mark(TUI_GLYPH_GUILLEMET);
    }
    const int room = box->w - (view.right ? 1 : 0);
    const char *p = TUI_UTF8_SkipChars(box->buffer.c_str(), static_cast<unsigned int>(view.first));
    for (int i = view.first; i < view.last && cells < room; ++i) {
        const char *start = p;
        p = TUI_UTF8_SkipChars(p, 1);
        std::string one(start, p);
        if (i == box->cursor) {
            // The character under the cursor blinks in grey, as a block.
            tui_saved_colors_t colors;
            TUI_SaveColors(&colors);
            TUI_BGColor(TUI_COLOR_GREY, 1);
            TUI_FGColor(TUI_COLOR_BLACK);
            TUI_DrawString(one.c_str());
            TUI_RestoreColors(&colors);
        } else {
            TUI_DrawString(one.c_str());
        }
        ++cells;
    }
    if (view.right) {
        if (cells < box->w) {
            put_mark(TUI_GLYPH_GUILLEMET_RIGHT);
        }
    } else if (box->cursor >= view.last && cells < box->w) {
        TUI_BGColor(TUI_COLOR_BLACK, 1);
        TUI_DrawString("_");
        ++cells;
    }
    for (; cells < box->w; ++cells) {
        TUI_DrawString(" ");
    }
}

// Black while editing, with the cursor; otherwise the value, its tail after
// « when it does not fit.
void TUI_InputBoxDraw(tui_widget_t *widget) {
    auto *box = static_cast<tui_inputbox_t *>(widget);
    bool editing_here = box->editing && box->focused;
    if (editing_here) {
        TUI_BGColor(TUI_COLOR_BLACK, 0);
        TUI_DrawEditView(box);
        return;
    }
    TUI_SetWidgetBG(box);
    if (!box->editing) {
        TUI_LoadInputBuffer(box);
    }

    int chars = TUI_CharCount(box->buffer);
    int used;
    if (chars > box->w - 1) {
        const char mark[2] = {static_cast<char>(TUI_GLYPH_GUILLEMET), '\0'};
        TUI_DrawCodePageString(mark);
        int tail = box->w - 2 > 0 ? box->w - 2 : 0;
        TUI_DrawString(TUI_UTF8_SkipChars(box->buffer.c_str(), chars - tail));
        used = box->w - 1;
    } else {
        TUI_DrawString(box->buffer.c_str());
        used = chars;
    }
    for (int remaining = box->w - used; remaining > 0; --remaining) {
        TUI_DrawString(" ");
    }
}

int TUI_InputBoxKeyPress(tui_widget_t *widget, int key) {
    auto *box = static_cast<tui_inputbox_t *>(widget);
    if (!box->editing) {
        if (key == TUI_KEY_ENTER) {
            TUI_StartInputEdit(box);
            return 1;
        }
        if ((key == TUI_KEY_DEL || key == TUI_KEY_BACKSPACE) && TUI_IsTextBox(box)) {
            *box->value.text = std::string(); // emptied, and left unhandled
            TUI_SetEditNews(box, TUI_EDIT_NEWS_CLEARED);
        }
        return 0;
    }

    switch (key) {
    case TUI_KEY_ENTER:
        TUI_FinishInputEdit(box);
        return 1;
    case TUI_KEY_ESCAPE:
        TUI_SetInputMode(TUI_INPUT_NORMAL);
        box->editing = 0;
        return 1;
    case TUI_KEY_CTRL:
        return 0; // stops speech, and is no character
    case TUI_KEY_LEFT:
        TUI_MoveInputCursor(box, box->cursor - 1);
        return 1;
    case TUI_KEY_RIGHT:
        TUI_MoveInputCursor(box, box->cursor + 1);
        return 1;
    case TUI_KEY_HOME:
        TUI_MoveInputCursor(box, 0, true);
        return 1;
    case TUI_KEY_END:
        TUI_MoveInputCursor(box, TUI_CharCount(box->buffer));
        return 1;
    case TUI_KEY_BACKSPACE:
        if (TUI_GetModifierState(TUI_MOD_CTRL)) {
            box->buffer.clear();
            box->cursor = 0;
            TUI_SetEditNews(box, TUI_EDIT_NEWS_CLEARED);
        } else if (TUI_EraseInputChar(box, box->cursor - 1)) {
            --box->cursor;
        }
        return 1;
    case TUI_KEY_DEL:
        TUI_EraseInputChar(box, box->cursor);
        return 1;
    default:
        break;
    }
    if (key >= 0 && key < 127) {
        if (TUI_IsPrintableCodePoint(static_cast<unsigned int>(key))) {
            TUI_InsertInputChar(box, static_cast<unsigned int>(key));
        }
    } else if (key >= TUI_UNICODE_BASE) {
        auto cp = static_cast<unsigned int>(key - kTypedCharOffset);
        if (TUI_IsPrintableCodePoint(cp) || TUI_UnicodeToCP437(cp) >= 0) {
            TUI_InsertInputChar(box, cp);
        }
    }
    return 1; // the other keys are swallowed while editing
}

// A click starts an edit; in an open edit it puts the cursor on the
// character clicked (on « or », the one just out of view, so the text
// scrolls; beyond the text, at its end).
void TUI_InputBoxMousePress(tui_widget_t *widget, int column, int, int button) {
    auto *box = static_cast<tui_inputbox_t *>(widget);
    if (button != TUI_MOUSE_LEFT) {
        return;
    }
    if (!box->editing) {
        TUI_StartInputEdit(box);
        return;
    }
    tui_input_view_t view = TUI_EditView(box);
    int index = view.first + (column - box->x) - (view.left ? 1 : 0);
    TUI_MoveInputCursor(box, std::max(index, 0));
}

void TUI_InputBoxFocusChange(tui_widget_t *widget, int focused) {
    auto *box = static_cast<tui_inputbox_t *>(widget);
    // Leaving the box stores the edit just as Enter does, "changed" signal included.
    if (!focused && box->editing) {
        TUI_FinishInputEdit(box);
    }
}

// A pending edit is dropped with the box.
void TUI_InputBoxDestroy(tui_widget_t *widget) {
    auto *box = static_cast<tui_inputbox_t *>(widget);
    // Without this the program would stay in text mode after the box is gone. It must come before
    // the members are destroyed, because it reads the box.
    if (box->editing) {
        TUI_SetInputMode(TUI_INPUT_NORMAL);
    }
    TUI_DestroyWidgetMembers<tui_inputbox_t>(widget);
}

// What the box shows: the edit while one is open, else the variable.
std::string TUI_InputBoxShownText(const tui_inputbox_t *box) {
    if (box->editing) {
        return box->buffer;
    }
    // Reads the variable directly and leaves the buffer untouched, so describing a box has no
    // effect on it.
    if (TUI_IsTextBox(box)) {
        const tui_string_t &value = *box->value.text;
        return value ? TUI_TruncateUTF8(*value, box->capacity - 1) : std::string();
    }
    char text[32];
    TUI_snprintf(text, sizeof(text), "%i", *box->value.integer);
    return text;
}

void TUI_InputBoxDescribeEdit(const tui_inputbox_t *box, tui_widget_description_t *out) {
    out->editing = box->editing != 0;
    out->full =
        box->editing != 0 && static_cast<int>(TUI_UTF8_Strlen(box->buffer.c_str())) >= box->size;
    out->edit_news = box->news;
    out->edit_text = box->news_text;
    out->edit_serial = box->news_serial;
}

void TUI_TextBoxDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    out->kind = "text";
    out->value = TUI_InputBoxShownText(static_cast<tui_inputbox_t *>(widget));
    TUI_InputBoxDescribeEdit(static_cast<tui_inputbox_t *>(widget), out);
}

void TUI_IntBoxDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    out->kind = "number";
    out->value = TUI_InputBoxShownText(static_cast<tui_inputbox_t *>(widget));
    TUI_InputBoxDescribeEdit(static_cast<tui_inputbox_t *>(widget), out);
}

// The two input box classes differ only in their describe function, but the address of this table
// also marks a box as holding text.
const tui_widget_class_t tui_inputbox_class = {
    TUI_AlwaysSelectable, TUI_InputBoxSize,       TUI_InputBoxDraw, TUI_InputBoxKeyPress,
    TUI_InputBoxDestroy,  TUI_InputBoxMousePress, nullptr,          TUI_InputBoxFocusChange,
    TUI_TextBoxDescribe,
};

const tui_widget_class_t tui_int_inputbox_class = {
    TUI_AlwaysSelectable, TUI_InputBoxSize,       TUI_InputBoxDraw, TUI_InputBoxKeyPress,
    TUI_InputBoxDestroy,  TUI_InputBoxMousePress, nullptr,          TUI_InputBoxFocusChange,
    TUI_IntBoxDescribe,
};

// Tells which member of value is in use, so the class given at creation must match the kind of
// variable stored.
bool TUI_IsTextBox(const tui_inputbox_t *box) {
    return box->widget_class == &tui_inputbox_class;
}

tui_inputbox_t *TUI_NewInputBox(const tui_widget_class_t *widget_class, int size) {
    auto *box = TUI_AllocWidget<tui_inputbox_t>(widget_class);
    box->size = size < 1 ? 1 : size;
    // UTF-8 needs at most four bytes per character, plus one for a terminator: size 10 gives 41,
    // enough for ten characters of the longest kind.
    box->capacity = 4 * box->size + 1;
    return box;
}

// ---------------------------------------------------------------- spin control

// Decimals shown for a float step: ceil(-log10(step)).
int TUI_SpinDecimals(const tui_spincontrol_t *spin) {
    // The step must be above zero for the logarithm to be finite. A step of 0.1 gives 1 decimal
    // and 0.05 gives 2; a step of 1 gives 0.
    return static_cast<int>(std::ceil(-std::log10(static_cast<double>(spin->step.f))));
}

void TUI_FormatSpinValue(const tui_spincontrol_t *spin, char *out, size_t size) {
    if (spin->type == TUI_SPINCONTROL_INT) {
        TUI_snprintf(out, size, "%i", *spin->value.i);
        return;
    }
    int decimals = TUI_SpinDecimals(spin);
    // A float is shown with at least one decimal, even with a whole-number step: 2 appears as
    // "2.0".
    if (decimals <= 0) {
        decimals = 1;
    }
    TUI_snprintf(out, size, "%.*f", decimals, static_cast<double>(*spin->value.f));
}

void TUI_RefreshSpinBuffer(tui_spincontrol_t *spin) {
    char text[kSpinBufferBytes];
    TUI_FormatSpinValue(spin, text, sizeof(text));
    spin->buffer = text;
}

int TUI_PrintedLength(int value) {
    char text[16];
    return TUI_snprintf(text, sizeof(text), "%i", value);
}

// Characters of the widest value.
int TUI_SpinDisplayWidth(const tui_spincontrol_t *spin) {
    // The two ends are enough: a negative value in range prints no longer than min, a positive one
    // no longer than max.
    if (spin->type == TUI_SPINCONTROL_INT) {
        return std::max(TUI_PrintedLength(spin->min.i), TUI_PrintedLength(spin->max.i));
    }
    int decimals = TUI_SpinDecimals(spin);
    // Room for the decimal point and the decimals: a maximum of 10 with step 0.1 needs 2 + 2 = 4
    // characters.
    int extra = decimals != 0 ? decimals + 1 : 0;
    int min_w = TUI_PrintedLength(static_cast<int>(spin->min.f)) + extra;
    int max_w = TUI_PrintedLength(static_cast<int>(spin->max.f)) + extra;
    return std::max(min_w, max_w);
}

void TUI_ClampSpin(tui_spincontrol_t *spin) {
    if (spin->type == TUI_SPINCONTROL_INT) {
        if (*spin->value.i > spin->max.i) {
            *spin->value.i = spin->max.i;
        } else if (*spin->value.i < spin->min.i) {
            *spin->value.i = spin->min.i;
        }
    } else {
        if (*spin->value.f > spin->max.f) {
            *spin->value.f = spin->max.f;
        } else if (*spin->value.f < spin->min.f) {
            *spin->value.f = spin->min.f;
        }
    }
}

// Stores the buffer into the variable, closes any edit and clamps.
void TUI_CommitSpin(tui_spincontrol_t *spin) {
    // An empty buffer reads as 0, which the clamp then moves into range: with limits 1 to 8, Enter
    // without typing stores 1.
    if (spin->type == TUI_SPINCONTROL_INT) {
        *spin->value.i = TUI_ParseInt(spin->buffer);
    } else {
        *spin->value.f = static_cast<float>(std::atof(spin->buffer.c_str()));
    }
    spin->editing = 0;
    TUI_ClampSpin(spin);
}

void TUI_StepSpin(tui_spincontrol_t *spin, int direction) {
    if (spin->type == TUI_SPINCONTROL_INT) {
        // Stepped in a wider type: a range that ends at INT_MAX cannot overflow.
        long long stepped = static_cast<long long>(*spin->value.i) + direction * spin->step.i;
        *spin->value.i = static_cast<int>(std::clamp<long long>(stepped, INT_MIN, INT_MAX));
    } else {
        *spin->value.f += static_cast<float>(direction) * spin->step.f;
    }
    // A step past either end stops at the limit and does not wrap round.
    TUI_ClampSpin(spin);
}

void TUI_SpinSize(tui_widget_t *widget) {
    auto *spin = static_cast<tui_spincontrol_t *>(widget);
    // Two cells for each arrow and one spare in the value field: a range of 1 to 100 is 3
    // characters wide, so w is 8 and the field 4.
    spin->w = TUI_SpinDisplayWidth(spin) + 5;
    spin->h = 1;
}

// "← " and " →" in bright cyan around the value, right-aligned.
void TUI_SpinDraw(tui_widget_t *widget) {
    auto *spin = static_cast<tui_spincontrol_t *>(widget);
    // The saved colours are restored twice: before the value, to drop the arrow's cyan, and before
    // the right arrow, to drop the value's background.
    tui_saved_colors_t colors;
    TUI_SaveColors(&colors);
    TUI_FGColor(TUI_COLOR_BRIGHT_CYAN);
    const char left[3] = {static_cast<char>(TUI_GLYPH_ARROW_LEFT), ' ', '\0'};
    TUI_DrawCodePageString(left);
    TUI_RestoreColors(&colors);

    if (spin->focused && spin->editing) {
        TUI_BGColor(TUI_COLOR_BLACK, 0);
    } else {
        TUI_SetWidgetBG(spin);
    }
    if (!spin->editing) {
        TUI_RefreshSpinBuffer(spin);
    }
    int field = spin->w - 4;
    for (int pad = field - TUI_CharCount(spin->buffer); pad > 0; --pad) {
        TUI_DrawString(" ");
    }
    TUI_DrawString(spin->buffer.c_str());

    TUI_RestoreColors(&colors);
    TUI_FGColor(TUI_COLOR_BRIGHT_CYAN);
    const char right[3] = {' ', static_cast<char>(TUI_GLYPH_ARROW_RIGHT), '\0'};
    TUI_DrawCodePageString(right);
}

// Unlike the input boxes, an edit here stays in the current input mode: digits, "-" and "." arrive
// as ordinary key codes.
int TUI_SpinKeyPress(tui_widget_t *widget, int key) {
    auto *spin = static_cast<tui_spincontrol_t *>(widget);
    if (!spin->editing) {
        switch (key) {
        case TUI_KEY_ENTER:
            spin->editing = 1;
            spin->buffer.clear();
            return 1;
        case TUI_KEY_LEFT:
            TUI_StepSpin(spin, -1);
            return 1;
        case TUI_KEY_RIGHT:
            TUI_StepSpin(spin, 1);
            return 1;
        default:
            return 0;
        }
    }

    if (key == TUI_KEY_ENTER) {
        TUI_CommitSpin(spin);
        return 1;
    }
    if (key == TUI_KEY_ESCAPE) {
        // The variable was not touched while typing, so closing the edit is enough to cancel it;
        // the next redraw formats the value again.
        spin->editing = 0;
        return 1;
    }
    if ((key >= '0' && key <= '9') || key == '-' || key == '.') {
        // No more characters than the widest value has: a range of 1 to 100 takes three digits.
        // Whether the number is in range is settled by the clamp on commit.
        int limit = std::min(TUI_SpinDisplayWidth(spin), spin->buffer_len - 1);
        if (TUI_CharCount(spin->buffer) < limit &&
            static_cast<int>(spin->buffer.size()) < kSpinMaxTypedBytes) {
            spin->buffer.push_back(static_cast<char>(key));
        }
        return 1;
    }
    if (key == TUI_KEY_BACKSPACE) {
        if (!spin->buffer.empty()) {
            // One byte is one character here, as only ASCII is typed into this buffer.
            spin->buffer.pop_back();
        }
        return 1;
    }
    return 0; // Tab and the arrows still move the selection
}

void TUI_SpinMousePress(tui_widget_t *widget, int column, int, int) {
    auto *spin = static_cast<tui_spincontrol_t *>(widget);
    // With w = 8, offsets 0 and 1 step down, 6 and 7 step up, and the value between them ignores
    // clicks. Going through the key handler means the arrows do nothing during an edit.
    int d = column - spin->x;
    if (d == 0 || d == 1) {
        TUI_SpinKeyPress(spin, TUI_KEY_LEFT);
    } else if (d >= spin->w - 2) {
        TUI_SpinKeyPress(spin, TUI_KEY_RIGHT);
    }
}

// Gaining or losing focus commits an open edit; without one the variable
// takes the value as displayed, read afresh so that a change made elsewhere
// since the last redraw is not undone.
void TUI_SpinFocusChange(tui_widget_t *widget, int) {
    auto *spin = static_cast<tui_spincontrol_t *>(widget);
    if (!spin->editing) {
        // The commit parses this text, so a float is rounded to the decimals shown: 0.46 with step
        // 0.1 is stored as 0.5.
        TUI_RefreshSpinBuffer(spin);
    }
    TUI_CommitSpin(spin);
}

void TUI_SpinDestroy(tui_widget_t *widget) {
    TUI_DestroyWidgetMembers<tui_spincontrol_t>(widget);
}

void TUI_SpinDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    auto *spin = static_cast<tui_spincontrol_t *>(widget);
    out->kind = "number";
    out->editing = spin->editing != 0;
    if (spin->editing) {
        out->value = spin->buffer;
    } else {
        char text[kSpinBufferBytes];
        TUI_FormatSpinValue(spin, text, sizeof(text));
        out->value = text;
    }
}

const tui_widget_class_t tui_spincontrol_class = {
    TUI_AlwaysSelectable, TUI_SpinSize, TUI_SpinDraw,        TUI_SpinKeyPress, TUI_SpinDestroy,
    TUI_SpinMousePress,   nullptr,      TUI_SpinFocusChange, TUI_SpinDescribe,
};

// Leaves limits, step and variable to the caller, which must set them before anything formats or
// draws the value.
tui_spincontrol_t *TUI_NewSpinControl(int type) {
    auto *spin = TUI_AllocWidget<tui_spincontrol_t>(&tui_spincontrol_class);
    spin->type = type;
    spin->buffer_len = kSpinBufferBytes;
    return spin;
}

} // namespace

tui_inputbox_t *TUI_CreateInputBox(tui_string_t *variable, int size) {
    tui_inputbox_t *box = TUI_NewInputBox(&tui_inputbox_class, size);
    // The box keeps the pointer and reads through it at each redraw, so the variable must outlive
    // the box.
    box->value.text = variable;
    return box;
}

tui_inputbox_t *TUI_CreateIntInputBox(int *variable, int size) {
    tui_inputbox_t *box = TUI_NewInputBox(&tui_int_inputbox_class, size);
    box->value.integer = variable;
    return box;
}

tui_spincontrol_t *TUI_CreateSpinControl(int *variable, int min, int max) {
    tui_spincontrol_t *spin = TUI_NewSpinControl(TUI_SPINCONTROL_INT);
    spin->min.i = min;
    spin->max.i = max;
    spin->step.i = 1;
    spin->value.i = variable;
    // Must follow the assignments above, as it prints through value. The variable is not clamped
    // here; that happens at the first step, commit or focus change.
    TUI_RefreshSpinBuffer(spin);
    return spin;
}

tui_spincontrol_t *TUI_CreateFloatSpinControl(float *variable, float min, float max) {
    tui_spincontrol_t *spin = TUI_NewSpinControl(TUI_SPINCONTROL_FLOAT);
    spin->min.f = min;
    spin->max.f = max;
    // Needed before the refresh below, because the number of decimals is worked out from the step.
    spin->step.f = kFloatStep;
    spin->value.f = variable;
    TUI_RefreshSpinBuffer(spin);
    return spin;
}
