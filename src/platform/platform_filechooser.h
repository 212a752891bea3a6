// The desktop's own file chooser, for the toolkit's file selectors: the XDG
// desktop portal on the session bus (or zenity or kdialog when no portal
// answers) on Linux, the common item dialog on Windows. The chooser runs
// beside the caller, never blocking it; its answer comes back through a
// callback on another thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform_chooser_types.h"

// Opens the chooser and returns at once with an id for
// PLAT_AbandonFileChooser. `done` runs exactly once, on another thread,
// unless the chooser is abandoned first (only when no thread can be started
// does it run, with a failure, before this returns).
std::uint64_t PLAT_OpenFileChooser(const plat_file_chooser_request_t &request,
                                   plat_file_chooser_done_t done);

// Stops waiting for the chooser and asks it to close; its answer, if one
// still comes, is dropped (`done` is not called after this returns).
void PLAT_AbandonFileChooser(std::uint64_t id);

// The local path of a file:// address (percent escapes decoded; no host or
// "localhost"), or no value for another scheme, a remote host or a malformed
// escape.
std::optional<std::string> PLAT_FileUriToPath(const std::string &uri);

// The rule every chooser's answer goes through, whichever chooser gave it:
// a name is taken when it is a full path that names an existing file (an
// existing folder when `directory`) and holds no line break, which the
// game's response file could not carry. Any other name is refused by name
// with its reason, and the rest are kept. No name at all, or only empty
// ones (a helper that printed a bare line break), is a cancel.
plat_file_chooser_result_t PLAT_ChooserResultFromNames(const std::vector<std::string> &names,
                                                       bool directory);

// The names in a helper's output, which prints them one a line. A single
// choice is the whole output but its last line break. Of several, a line
// that is no full path, or one that names an existing file only together
// with the line before it, belongs to the name before it: such a name holds
// a line break, and the rule above refuses it by name instead of taking its
// pieces as other files.
std::vector<std::string> PLAT_ChooserNamesFromOutput(const std::string &output, bool multiple);

// The result from the names a native dialog gave in UTF-16: each converted
// to UTF-8 and put to the rule; a name that does not convert is refused.
plat_file_chooser_result_t PLAT_ChooserResultFromUtf16(const std::vector<std::u16string> &names,
                                                       bool directory);

// The result from the addresses a portal gave: file:// ones become paths
// and are put to the rule; the others are refused.
plat_file_chooser_result_t PLAT_ChooserResultFromUris(const std::vector<std::string> &uris,
                                                      bool directory);

// Replaces the system's chooser for tests (the callback runs where the real
// chooser would); null gives the system's back.
using plat_file_chooser_fake_t = std::function<void(const plat_file_chooser_request_t &,
                                                    std::uint64_t id, plat_file_chooser_done_t)>;
void PLAT_SetFileChooserForTest(plat_file_chooser_fake_t fake);
