// libFuzzer target: keys typed into the integer and text input boxes and the
// int and float spin controls, as a user (or a stuck key) could type them.
// The integer box stores what atoi would read, saturated at int's range; a
// spin control's stored value stays within its range; a text box keeps
// whole UTF-8 characters within its size; drawing any state stays inside the
// screen.
//
// Input: byte 0 the boxes' size, bytes 1-8 the int spin's range, then key
// codes of 3 bytes each.
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_toolkit.h"
#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_input.h"
#include "tallowmere/tui_inputbox.h"
#include "tallowmere/tui_screen.h"
#include "tallowmere/tui_widget.h"

namespace {

// atoi's reading, saturated: blanks, one sign, then digits.
int ReferenceInt(const std::string &text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    value = negative ? -value : value;
    return static_cast<int>(value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : value));
}

bool WholeCharacters(const std::string &text, int max_chars) {
    int count = 0;
    const char *p = text.c_str();
    while (*p != '\0') {
        const char *before = p;
        if (TUI_UTF8_Decode(&p) == 0 || p == before) {
            return false;
        }
        ++count;
    }
    return count <= max_chars;
}

void Draw(tui_widget_t *widget) {
    TUI_CalcWidgetSize(widget);
    TUI_DrawWidget(widget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool ready = (FuzzStartToolkit(), true);
    (void)ready;
    if (size < 9) {
        return 0;
    }
    const int box_size = 1 + data[0] % 40;
    int low = static_cast<int>(static_cast<std::uint32_t>(data[1]) << 24 | data[2] << 16 |
                               data[3] << 8 | data[4]);
    int high = static_cast<int>(static_cast<std::uint32_t>(data[5]) << 24 | data[6] << 16 |
                                data[7] << 8 | data[8]);
    if (low > high) {
        std::swap(low, high);
    }

    int number = 0;
    tui_string_t text = std::string("start");
    int spin_int = low;
    float spin_float = 0.5f;
    tui_inputbox_t *int_box = TUI_CreateIntInputBox(&number, box_size);
    tui_inputbox_t *text_box = TUI_CreateInputBox(&text, box_size);
    tui_spincontrol_t *int_spin = TUI_CreateSpinControl(&spin_int, low, high);
    tui_spincontrol_t *float_spin = TUI_CreateFloatSpinControl(&spin_float, -10.0f, 100.0f);
    tui_widget_t *widgets[] = {int_box, text_box, int_spin, float_spin};

    for (std::size_t pos = 9; pos + 3 <= size; pos += 3) {
        const int key = static_cast<int>((data[pos] << 16 | data[pos + 1] << 8 | data[pos + 2]) %
                                         (TUI_UNICODE_BASE + 0x110000));
        const bool commits_number = int_box->editing && key == TUI_KEY_ENTER;
        const int expected = ReferenceInt(int_box->buffer);
        for (tui_widget_t *widget : widgets) {
            TUI_WidgetKeyPress(widget, key);
        }
        if (commits_number && number != expected) {
            std::abort();
        }
        // A longer value loaded into a text box is kept whole up to the
        // box's byte capacity; typing never goes past its size.
        const std::size_t capacity = static_cast<std::size_t>(text_box->capacity - 1);
        if (!WholeCharacters(int_box->buffer, box_size) ||
            !WholeCharacters(text_box->buffer, text_box->capacity) ||
            int_box->buffer.size() > capacity || text_box->buffer.size() > capacity ||
            (text && text->size() > std::max(capacity, std::string("start").size()))) {
            std::abort();
        }
        if (!int_spin->editing && (spin_int < low || spin_int > high)) {
            std::abort();
        }
        if (!float_spin->editing &&
            (!std::isfinite(spin_float) || spin_float < -10.0f || spin_float > 100.0f)) {
            std::abort();
        }
        if (pos % 16 == 0) {
            for (tui_widget_t *widget : widgets) {
                Draw(widget);
            }
        }
    }
    for (tui_widget_t *widget : widgets) {
        Draw(widget);
        TUI_DestroyWidget(widget);
    }
    return 0;
}
