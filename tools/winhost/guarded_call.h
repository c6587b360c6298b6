// guarded_call.h: a call into the plug-in that cannot take the host down
// with it, as Winamp guards its calls of a module's functions.
//
// A structured exception that nothing in the call handles (an access
// violation, an illegal instruction, a division by zero ...) reaches the
// process's unhandled-exception filter, which returns to the guarded call's
// starting point; a C++ exception thrown out of the call is caught. Either
// is reported as a plug-in error. (A C++ exception that the plug-in's own
// run-time cannot unwind ends the process before anything here sees it.)
#pragma once

#include <functional>
#include <string>

// Runs call; true when it returned. False, with what went wrong in `what`
// (for example "exception 0xC0000005 at 0x10001234"), when it did not.
bool GuardedCall(const std::function<void()>& call, std::string& what);
