// box_checker.h: the tests' side of message boxes. winhost itself never
// closes a dialog; when a test asks for checking, a thread of its own looks
// for the process's message boxes (dialog class "#32770") and, for each,
// writes
//   message box: CAPTION: TEXT            (line breaks as "\n")
//   message box owner: host window|plug-in thread window|none|other; card window: none|behind it|in front of it
// on standard output. A box whose "CAPTION: TEXT" holds one of the expected
// texts is then closed with IDOK, as the test's answer (answerAfterMs after
// it was first seen, so a test can keep a box open while the host works on);
// any other box is a failure ("unexpected message box: ..."), closed too so
// that the run can end.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Starts the thread. host: the host's window (for the owner line).
void StartCheckingBoxes(HWND host, const std::vector<std::string>& expected, DWORD answerAfterMs);

// Stops it; true when every box was expected and every expected text seen.
bool StopCheckingBoxes();
