// The main loop's queue of posted tasks.
#include "tallowmere/tui_post.h"

#include <mutex>
#include <utility>
#include <vector>

#include "tallowmere/tui_input.h"

namespace {

struct tui_posted_tasks_t {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
};

// Never destroyed: a background thread may still post while the program exits.
tui_posted_tasks_t &TUI_PostedTasks() {
    static auto *queue = new tui_posted_tasks_t;
    return *queue;
}

} // namespace

void TUI_PostToMainLoop(std::function<void()> task) {
    {
        tui_posted_tasks_t &queue = TUI_PostedTasks();
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.tasks.push_back(std::move(task));
    }
    TUI_WakeMainLoop();
}

void TUI_RunPostedTasks() {
    std::vector<std::function<void()>> tasks;
    {
        tui_posted_tasks_t &queue = TUI_PostedTasks();
        std::lock_guard<std::mutex> lock(queue.mutex);
        tasks.swap(queue.tasks);
    }
    for (std::function<void()> &task : tasks) {
        task();
    }
}
