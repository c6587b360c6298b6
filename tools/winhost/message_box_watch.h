// message_box_watch.h: records and closes every message box a thread opens,
// so that a plug-in's error boxes can be tested without a person to click.
//
// A CBT hook on the thread sees each dialog of the message-box class as it is
// activated, reads its caption and its text (the static control that holds
// words), writes "caption: text" (line breaks as "\n") to standard output
// and, when a log file is named, appends the same line to it at once (the
// plug-in may end the process right after the box closes), then presses OK.
#pragma once

#include <string>

// The log file every watched thread appends to ("" for none).
void SetMessageBoxLog(const std::string& path);

// Starts watching message boxes of the calling thread; Stop ends it.
void WatchMessageBoxes();
void StopWatchingMessageBoxes();
