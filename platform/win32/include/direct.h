// direct.h: the C runtime's drive and directory helpers and its path splitter,
// as the Microsoft C runtime declares them, for our Linux stand-in.
//
// Linux has no drives: the current drive is always 3 (C:); changing to drive 3
// succeeds and to any other drive fails. _getcwd/_chdir work on the real
// working directory. _splitpath accepts Windows-style paths ("c:\dir\x.dll")
// and POSIX paths ("/dir/x.so"), both '\' and '/' separating components.
// Implemented in platform/win32/direct.cpp.
#pragma once

// Buffer sizes _splitpath assumes for each part, terminator included.
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

extern "C" {

// Current drive, 1 = A:, 2 = B:, 3 = C:.
int _getdrive(void);

// Makes drive current; 0 on success, -1 on failure.
int _chdrive(int drive);

// Copies the working directory into buffer (maxlen characters with the
// terminator) and returns buffer; null when it does not fit or on error. A null
// buffer allocates one with malloc of at least maxlen characters.
char* _getcwd(char* buffer, int maxlen);

// Changes the working directory; 0 on success, -1 on failure.
int _chdir(const char* dirname);

// Splits path into drive ("c:" or empty), directory (with its trailing
// separator), file name and extension (from the last '.', dot included). Any
// output may be null. Each part is cut to its _MAX_* size, never written past.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

}  // extern "C"
