// Work handed to the main loop from other threads: the answer of a file
// chooser, or of any helper that waits in the background, arrives as a task
// that the loop runs between reading input and drawing.
#pragma once

#include <functional>

// Queues the task and wakes the main loop; safe from any thread. Tasks run
// in the order they were posted.
void TUI_PostToMainLoop(std::function<void()> task);

// Runs the tasks posted so far (the main loop does this every turn); tasks
// posted while they run wait for the next call.
void TUI_RunPostedTasks();
