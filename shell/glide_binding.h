// glide_binding.h: Glide 2.x bound when the plug-in starts, so that a missing
// or unfit glide2x.dll is a message and a failed start, not a plug-in the
// host cannot load at all.
//
// On Windows the plug-in does not import glide2x.dll: BindGlide loads it by
// name (LoadLibrary's search, which finds it beside the host's program, in
// the system folder or wherever a Glide wrapper put it) and looks up each
// entry point the engine calls under its Glide 2.x export name; ReleaseGlide
// unloads it again. Elsewhere the board is linked in and both do nothing.
// Visualisation thread only.
#pragma once

#include <cstddef>

// True once every entry point is bound (also when it already was). False
// with the text to show the user in why (at most size characters), with
// nothing loaded.
bool BindGlide(char* why, std::size_t size);

// Unloads what BindGlide loaded; nothing when nothing is bound.
void ReleaseGlide();
