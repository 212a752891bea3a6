// Speech as the toolkit's observer: the listener, the words asked for with
// keys, and each turn compared with the last to say what changed.
#include "tallowmere/tui_speech.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tallowmere/tui_input.h"
#include "tallowmere/tui_observer.h"
#include "tallowmere/tui_scrollpane.h"
#include "tallowmere/tui_speech_text.h"
#include "tallowmere/tui_speech_widget.h"
#include "tallowmere/tui_speech_window.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

namespace {

constexpr size_t kKeyNameBytes = 20;

struct tui_speech_state_t {
    tui_speech_listener_t listener = nullptr;
    void *listener_data = nullptr;
    bool observing = false;
    bool listened = false;                    // a listener has been set at least once
    std::vector<tui_window_t *> opened;       // since the last turn, still open
    std::vector<std::string> requested;       // TUI_Speak texts of this turn
    std::optional<std::string> desktop_title; // set since the last turn
    // Which groups each open window showed at the last turn.
    std::unordered_map<const tui_window_t *, tui_group_states_t> groups;
    std::string keyed;          // asked for with a key this turn: cuts off
    bool closed_titled = false; // a window with a title closed this turn
    unsigned long events = 0;   // input events read by the last turn

    // What the last turn found; the pointers are compared, never followed.
    const tui_window_t *top = nullptr;
    const tui_widget_t *leaf = nullptr;
    std::string identity; // the words before the value
    std::string value;
    std::string heading;
    std::string texts;
    std::string kind;
    bool editing = false;
    bool full = false;
    unsigned long edit_serial = 0;
};

tui_speech_state_t &State() {
    static tui_speech_state_t state;
    return state;
}

int TUI_SpeechObserver(const tui_notice_t *notice, void *);

// Speech observes from the first words kept for a widget, listener or not:
// a destroyed widget's words must go with it, or a new widget made at the
// same address would be said with them.
void TUI_SpeechObserve() {
    tui_speech_state_t &state = State();
    if (!state.observing) {
        TUI_AddObserver(TUI_SpeechObserver, nullptr);
        state.observing = true;
    }
}

// Sets the words for a widget, or (null) forgets them.
void TUI_SetWidgetWords(std::unordered_map<const tui_widget_t *, std::string> &words,
                        tui_widget_t *widget, const char *text) {
    if (widget == nullptr) {
        return;
    }
    if (text == nullptr) {
        words.erase(widget);
    } else {
        TUI_SpeechObserve();
        words[widget] = TUI_CleanText(text);
    }
}

// Forgets what the toolkit told of this turn, once the turn is said (or,
// with no listener, not).
void TUI_ForgetTurnNews(tui_speech_state_t &state) {
    state.opened.clear();
    state.requested.clear();
    state.desktop_title.reset();
    state.keyed.clear();
    state.closed_titled = false;
}

tui_widget_t *TUI_ChildOf(tui_widget_t *widget) {
    if (TUI_IsScrollPane(widget)) {
        return static_cast<tui_scrollpane_t *>(widget)->child;
    }
    if (TUI_IsConditional(widget)) {
        auto *conditional = static_cast<tui_conditional_t *>(widget);
        return TUI_ConditionShown(conditional) ? conditional->child : nullptr;
    }
    return nullptr;
}

} // namespace

void TUI_SetSpeechListener(tui_speech_listener_t listener, void *user_data) {
    tui_speech_state_t &state = State();
    state.listener = listener;
    state.listener_data = user_data;
    // Once it has listened, speech keeps observing, so the last turn it
    // knows stays true while the listener is away; without one a turn only
    // forgets what it was told.
    if (listener != nullptr && !state.listened) {
        state.listened = true;
        TUI_SpeechObserve();
        // A window opened before speech listened is new to it all the same.
        tui_window_t *top = TUI_GetTopWindow();
        if (top != nullptr &&
            std::find(state.opened.begin(), state.opened.end(), top) == state.opened.end()) {
            state.opened.push_back(top);
        }
    }
}

bool TUI_SpeechEnabled() {
    return State().listener != nullptr;
}

void TUI_Speak(const char *text) {
    tui_speech_state_t &state = State();
    if (state.listener != nullptr && text != nullptr) {
        state.requested.push_back(TUI_CleanText(text));
    }
}

void TUI_SetWidgetSpeechLabel(tui_widget_t *widget, const char *label) {
    TUI_SetWidgetWords(TUI_WidgetSpeechWords().labels, widget, label);
}

void TUI_SetWidgetSpeechText(tui_widget_t *widget, const char *text) {
    TUI_SetWidgetWords(TUI_WidgetSpeechWords().whole_texts, widget, text);
}

std::string TUI_DescribeWidget(tui_widget_t *widget) {
    return widget != nullptr ? TUI_JoinSpoken(TUI_SpokenWidget(widget)) : std::string();
}

std::string TUI_DescribeWindow(tui_window_t *window) {
    std::string out;
    if (window == nullptr) {
        return out;
    }
    TUI_TableSelectable(window);
    tui_widget_t *leaf = TUI_GetFocusedLeaf(window);
    std::string texts = TUI_StandaloneTexts(window);
    if (window->title) {
        TUI_AppendSentence(out, TUI_CleanText(*window->title));
    }
    TUI_AppendSentence(out, texts);
    if (leaf != nullptr) {
        std::string heading;
        tui_spoken_widget_t spoken = TUI_SpokenLeaf(leaf, window, &heading);
        // A heading that is one of the texts just said is not said twice.
        if (texts.find(heading) == std::string::npos) {
            TUI_AppendSentence(out, heading);
        }
        TUI_AppendSentence(out, TUI_JoinSpoken(spoken));
        TUI_AppendSentence(out, TUI_HiddenGroups(leaf, window));
        TUI_AppendSentence(out, TUI_ColumnHint(leaf, window));
    }
    return out;
}

std::string TUI_DescribeWholeWindow(tui_window_t *window) {
    std::string out;
    if (window == nullptr) {
        return out;
    }
    if (window->title) {
        TUI_AppendSentence(out, TUI_CleanText(*window->title));
    }
    TUI_ReadWhole(window, window, &out);
    return out;
}

std::string TUI_DescribeActions(tui_window_t *window) {
    std::string out;
    if (window == nullptr) {
        return out;
    }
    char name[kKeyNameBytes];
    for (const tui_window_action_t *action : window->actions) {
        if (action != nullptr) {
            TUI_GetKeyDescription(action->key, name, sizeof(name));
            TUI_AppendSentence(out, std::string(name) + ", " + TUI_CleanText(action->label));
        }
    }
    if (window->help_url != nullptr) {
        TUI_GetKeyDescription(TUI_KEY_F1, name, sizeof(name));
        TUI_AppendSentence(out, std::string(name) + ", Help");
    }
    if (!out.empty() && !TUI_EndsSentence(out)) {
        out += ".";
    }
    return out;
}

tui_widget_t *TUI_GetFocusedLeaf(tui_window_t *window) {
    if (window == nullptr) {
        return nullptr;
    }
    tui_widget_t *node = window;
    for (;;) {
        if (TUI_IsTableOrWindow(node, window)) {
            auto *table = static_cast<tui_table_t *>(node);
            tui_widget_t *entry = TUI_Entry(table, table->selected_x, table->selected_y);
            if (!TUI_IsSelectableEntry(entry)) {
                return nullptr;
            }
            node = entry;
        } else if (TUI_IsScrollPane(node)) {
            // A pane with nothing to select in it is itself what is selected.
            tui_widget_t *child = TUI_ChildOf(node);
            if (!TUI_IsSelectableEntry(child)) {
                return node;
            }
            node = child;
        } else if (TUI_IsConditional(node)) {
            node = TUI_ChildOf(node);
            if (node == nullptr) {
                return nullptr;
            }
        } else {
            return node;
        }
    }
}

namespace {

void TUI_SpeechWidgetDestroyed(tui_widget_t *widget) {
    tui_speech_widget_words_t &words = TUI_WidgetSpeechWords();
    if (!words.labels.empty()) {
        words.labels.erase(widget);
    }
    if (!words.whole_texts.empty()) {
        words.whole_texts.erase(widget);
    }
}

// Compares with the last turn and hands the utterance to the listener.
void TUI_SpeechEndTurn() {
    tui_speech_state_t &state = State();
    if (state.listener == nullptr) {
        TUI_ForgetTurnNews(state);
        return;
    }

    tui_window_t *top = TUI_GetTopWindow();
    std::string utterance;
    // A turn without input that changed the window already being said (a
    // search's result selected, say): the program's own news, queued.
    const bool own_news = TUI_EventCount() == state.events && top != nullptr && top == state.top &&
                          state.opened.empty();
    state.events = TUI_EventCount();
    if (top != nullptr) {
        bool opened =
            std::find(state.opened.begin(), state.opened.end(), top) != state.opened.end();
        // The table's own rule puts a selection that rests on nothing
        // selectable on the first widget (drawing would, right after).
        TUI_TableSelectable(top);
        tui_widget_t *leaf = TUI_GetFocusedLeaf(top);
        std::string heading;
        tui_spoken_widget_t spoken =
            leaf != nullptr ? TUI_SpokenLeaf(leaf, top, &heading) : tui_spoken_widget_t{};
        std::string texts = TUI_StandaloneTexts(top);

        if (state.desktop_title && !state.desktop_title->empty()) {
            TUI_AppendSentence(utterance, *state.desktop_title);
        }
        if (opened) {
            // A drop-down's pop-up, opened over the list: the list says it
            // is open and how many items it holds.
            if (spoken.kind == kListItemKind && state.kind == "list") {
                std::string count = spoken.position.substr(spoken.position.find(" of ") + 4);
                TUI_AppendSentence(utterance, state.identity + ", open, " + count + " items");
            }
            TUI_AppendSentence(utterance, TUI_DescribeWindow(top));
        } else if (top != state.top) {
            // Back in a window after the one above closed: named again when
            // that one was a window of its own (not a pop-up or a prompt).
            if (state.closed_titled && top->title) {
                TUI_AppendSentence(utterance, TUI_CleanText(*top->title));
            }
            if (leaf != nullptr) {
                TUI_AppendSentence(utterance, TUI_JoinSpoken(spoken));
            }
            TUI_AppendSentence(utterance, TUI_GroupChanges(top, state.groups[top]));
        } else {
            if (texts != state.texts) {
                TUI_AppendSentence(utterance, texts);
            }
            if (leaf != nullptr && (leaf != state.leaf || spoken.identity != state.identity)) {
                if (heading != state.heading) {
                    TUI_AppendSentence(utterance, heading);
                }
                TUI_AppendSentence(utterance, TUI_JoinSpoken(spoken));
                TUI_AppendSentence(utterance, TUI_HiddenGroups(leaf, top));
            } else if (leaf != nullptr && spoken.editing != state.editing) {
                // An edit opened or closed: said, with what the box holds.
                std::string value = TUI_CleanText(spoken.value);
                TUI_AppendSentence(utterance, std::string(spoken.editing ? "Editing" : "Done") +
                                                  ", " + (value.empty() ? "blank" : value));
            } else if (leaf != nullptr && spoken.edit_serial != state.edit_serial &&
                       !spoken.edit_words.empty() &&
                       (spoken.edit_serial == state.edit_serial + 1 ||
                        spoken.value == state.value || TUI_CleanText(spoken.value).empty())) {
                // A key of an edit: what it typed or erased, or where the
                // cursor is. Several keys in one turn are told by the change,
                // unless they emptied the box: the last one erased is said.
                std::string change = spoken.edit_words;
                if (spoken.full && !state.full) {
                    change += ", full";
                }
                TUI_AppendSentence(utterance, change);
            } else if (leaf != nullptr && spoken.value != state.value) {
                std::string change = TUI_ValueChange(state.value, spoken.value, spoken.typed_into);
                if (spoken.full && !state.full) {
                    change += ", full"; // what is typed next is not taken
                }
                TUI_AppendSentence(utterance, change);
            }
            TUI_AppendSentence(utterance, TUI_GroupChanges(top, state.groups[top]));
        }
        state.groups[top] = TUI_GroupStates(top);
        state.top = top;
        state.leaf = leaf;
        state.identity = spoken.identity;
        state.value = spoken.value;
        state.heading = heading;
        state.texts = texts;
        state.kind = spoken.kind;
        state.editing = spoken.editing;
        state.full = spoken.full;
        state.edit_serial = spoken.edit_serial;
    } else {
        state.top = nullptr;
        state.leaf = nullptr;
    }
    // What the screen tells cuts off what was being said; words the program
    // adds alone wait for it (a window's title is never cut off by them).
    tui_speech_mode_t mode = TUI_SPEECH_CUT;
    if (!state.keyed.empty()) {
        TUI_AppendSentence(utterance, state.keyed);
    } else if (utterance.empty() || own_news) {
        mode = TUI_SPEECH_QUEUE;
    }
    for (const std::string &text : state.requested) {
        TUI_AppendSentence(utterance, text);
    }
    TUI_ForgetTurnNews(state);
    if (!utterance.empty()) {
        state.listener(utterance.c_str(), mode, state.listener_data);
    }
}

// Up or Down that found nothing further: the list ends here, and a column
// beside it is reached with Right (or Left).
std::string TUI_EndOfList(int key) {
    tui_window_t *top = TUI_GetTopWindow();
    tui_widget_t *leaf = TUI_GetFocusedLeaf(top);
    if (leaf == nullptr) {
        return "";
    }
    std::string out = key == TUI_KEY_DOWN ? "End of list" : "Top of list";
    std::string beside = TUI_ColumnHint(leaf, top);
    if (!beside.empty()) {
        TUI_AppendSentence(out, beside);
    }
    return out;
}

// Forgets the last turn (the toolkit shuts down).
void TUI_SpeechReset() {
    tui_speech_state_t &state = State();
    TUI_ForgetTurnNews(state);
    state.top = nullptr;
    state.leaf = nullptr;
    state.identity.clear();
    state.value.clear();
    state.heading.clear();
    state.texts.clear();
    state.kind.clear();
    state.groups.clear();
}

int TUI_SpeechObserver(const tui_notice_t *notice, void *) {
    tui_speech_state_t &state = State();
    switch (notice->kind) {
    case TUI_NOTICE_WINDOW_OPENED:
        state.opened.push_back(static_cast<tui_window_t *>(notice->widget));
        return 0;
    case TUI_NOTICE_WINDOW_CLOSED: {
        state.closed_titled = static_cast<tui_window_t *>(notice->widget)->title.has_value();
        state.groups.erase(static_cast<tui_window_t *>(notice->widget));
        std::vector<tui_window_t *> &opened = state.opened;
        opened.erase(std::remove(opened.begin(), opened.end(), notice->widget), opened.end());
        return 0;
    }
    case TUI_NOTICE_WIDGET_DESTROYED:
        TUI_SpeechWidgetDestroyed(notice->widget);
        return 0;
    case TUI_NOTICE_DESKTOP_TITLE:
        state.desktop_title = TUI_CleanText(notice->text != nullptr ? notice->text : "");
        return 0;
    case TUI_NOTICE_KEY_UNHANDLED:
        if (state.listener == nullptr) {
            return 0;
        }
        switch (notice->key) {
        case TUI_KEY_SPEAK_ACTIONS:
            state.keyed = TUI_DescribeActions(TUI_GetTopWindow());
            return 1;
        case TUI_KEY_SPEAK_WHERE:
            state.keyed = TUI_DescribeWindow(TUI_GetTopWindow());
            return 1;
        case TUI_KEY_SPEAK_ALL:
            state.keyed = TUI_DescribeWholeWindow(TUI_GetTopWindow());
            return 1;
        case TUI_KEY_SPEAK_STOP:
            state.listener("", TUI_SPEECH_STOP, state.listener_data);
            return 1;
        case TUI_KEY_UP:
        case TUI_KEY_DOWN:
            // Not taken: the key did nothing else, and is told as well.
            state.keyed = TUI_EndOfList(notice->key);
            return 0;
        default:
            return 0;
        }
    case TUI_NOTICE_TURN_ENDED:
        TUI_SpeechEndTurn();
        return 0;
    case TUI_NOTICE_SHUTDOWN:
        TUI_SpeechReset();
        return 0;
    }
    return 0;
}

} // namespace
