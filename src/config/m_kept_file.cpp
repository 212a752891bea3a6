// The small files of the setup's own and the rule they are kept by.
#include "config/m_kept_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/m_misc.h"

namespace {

// The problems named in a message; the rest are counted.
constexpr std::size_t kProblemsNamed = 3;

std::string DescribeProblems(const std::vector<kept_file_problem_t> &problems) {
    std::string what;
    for (std::size_t i = 0; i < problems.size() && i < kProblemsNamed; ++i) {
        what += (i == 0 ? "" : "; ") + std::string("line ") + std::to_string(problems[i].line) +
                ": " + problems[i].reason;
    }
    if (problems.size() > kProblemsNamed) {
        what += "; and " + std::to_string(problems.size() - kProblemsNamed) + " more";
    }
    return what;
}

// Only records the refusal; telling the user is left to the caller. The reason is a clause without
// capital or full stop, since M_KeptFileMaySave sets it after a colon and adds the stop.
void Refuse(kept_file_t &file, std::string reason) {
    file.writable = false;
    file.not_writable_reason = std::move(reason);
}

} // namespace

// Messages not yet taken pile up in the file's state, one per line, so a later one does not
// replace an earlier one.
void M_NoteKeptFile(kept_file_t &file, const std::string &message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    file.message += (file.message.empty() ? "" : "\n") + message;
}

// The swap leaves the stored message empty, so each message is handed out once.
std::string M_TakeKeptFileMessage(kept_file_t &file) {
    std::string message;
    message.swap(file.message);
    return message;
}

std::optional<std::string> M_ReadKeptFile(kept_file_t &file, const std::string &path,
                                          const std::string &subject, std::size_t limit) {
    // This also drops a message not yet taken and an earlier refusal. `path` and `subject` are
    // read after it, so they must not refer to the members of `file`.
    file = kept_file_t{};
    file.path = path;
    file.subject = subject;
    const std::string named = subject + " " + path;
    m_read_failure_t failure;
    std::optional<std::string> text = M_ReadFileBounded(path.c_str(), limit, &failure);
    if (failure.too_long) {
        // Nothing of it is taken, so nothing may be written over it.
        Refuse(file, "it is too long to be read");
        M_NoteKeptFile(file, named + " is larger than " + std::to_string(limit / 1024) +
                                 " KiB, so it was not read; it is left as it is and changes are "
                                 "not saved.");
        return std::nullopt;
    }
    if (!text) {
        // A file that does not exist holds nothing a later save could destroy, so it brings
        // neither a refusal nor a message.
        if (failure.error != ENOENT) {
            Refuse(file, "it could not be read");
            M_NoteKeptFile(file, named + " could not be read (" + std::strerror(failure.error) +
                                     "); it is left as it is and changes are not saved.");
        }
        return std::nullopt;
    }
    // The text is still returned and used; the user hears of the protection only when
    // M_KeptFileMaySave is asked.
    if (M_IsWriteProtected(path.c_str())) {
        Refuse(file, "it is read-only");
    }
    return text;
}

// Gives either a copy that already holds this text or the first free name, so the caller must
// check which. The search goes on past a free name: with ".damaged" gone and the same text in
// ".damaged.2", the latter is returned and no second copy is made.
std::optional<std::string> M_DamagedCopyPath(const std::string &path, const std::string &text) {
    std::optional<std::string> free_name;
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        const std::string name = path + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
        m_read_failure_t failure;
        const std::optional<std::string> kept =
            M_ReadFileBounded(name.c_str(), text.size(), &failure);
        if (kept == text) {
            return name; // kept at an earlier start
        }
        // Only a name with no file behind it is free; one that fails to be read for another reason
        // may hold an older copy.
        if (!kept && failure.error == ENOENT && !free_name) {
            free_name = name;
        }
    }
    return free_name;
}

// Call it after M_ReadKeptFile and with the text as read, since that text is what is compared and
// copied. Unless a copy is kept, saving is turned off.
void M_KeepDamagedFile(kept_file_t &file, const std::string &text,
                       const std::vector<kept_file_problem_t> &problems) {
    const std::string damaged =
        file.subject + " " + file.path + " was damaged (" + DescribeProblems(problems) + ")";
    if (!file.writable) {
        // Never replaced, so nothing is lost: no copy is needed.
        M_NoteKeptFile(file,
                       damaged + "; those lines are left out, and the file is left as it is.");
        return;
    }
    const std::optional<std::string> aside = M_DamagedCopyPath(file.path, text);
    if (!aside) {
        Refuse(file, "it was damaged and could not be copied aside");
        M_NoteKeptFile(file, damaged + ", and " + std::to_string(kMaxDamagedCopies) +
                                 " earlier damaged copies of it are kept beside it already, so "
                                 "it is left as it is and changes are not saved.");
        return;
    }
    // A path that exists here was returned because its content equals `text`, so it is not written
    // again.
    if (!M_PathExists(aside->c_str()) && !M_SaveFile(aside->c_str(), text.data(), text.size())) {
        Refuse(file, "it was damaged and could not be copied aside");
        M_NoteKeptFile(file, damaged + ", and " + *aside +
                                 " could not be written, so the file is left as it is and "
                                 "changes are not saved.");
        return;
    }
    M_NoteKeptFile(file, damaged +
                             "; those lines are left out, and the file as it was is kept as " +
                             *aside + ".");
}

bool M_KeptFileMaySave(kept_file_t &file) {
    if (file.writable) {
        return true;
    }
    // The reason is given once for each read of the file, however often a save is tried; the
    // answer stays false.
    if (!file.refusal_said) {
        file.refusal_said = true;
        M_NoteKeptFile(file, "Changes were not saved in " + file.path + ": " +
                                 file.not_writable_reason + ".");
    }
    return false;
}
