// host_window.h: winhost's main window, which stands for Winamp's: the
// plug-in's hwndParent, the owner of its window and message boxes, the
// target of its key releases and of the WM_USER (WM_WA_IPC) messages a
// plug-in sends Winamp. It answers IPC_GETVERSION (0) with 0x5092,
// IPC_GETINIFILE (334) with "<settings folder>\winamp.ini" and
// IPC_GETINIDIRECTORY (335) with the settings folder, as strings that stay
// valid while the window lives; every other command with 0. Main thread.
#pragma once

#include <windows.h>

#include <string>

// Makes and shows the window; null when it cannot be made. settingsFolder:
// the folder IPC_GETINIDIRECTORY names (no trailing backslash).
HWND MakeHostWindow(HINSTANCE instance, const std::string& settingsFolder);

// Key releases the window received (WM_KEYUP), and IPC_GETINIDIRECTORY
// questions it answered.
unsigned HostKeyReleases();
unsigned HostIniDirectoryQuestions();
