// scene.h: the visualisation scene's three entry points, called by the host
// interface (shell/plugin.cpp) at the points of its lifecycle.
#pragma once

#include "vis.h"

// Called once by Init after the window is shown; does not return on a fatal
// set-up error (the message is shown and the process ends with exit code 1).
void SetUpScene();

// Called by Render once per frame with the host's module record; draws one
// frame from channel 0 of its spectrum and returns 0.
int RenderScene(winampVisModule* module);

// Called by Quit after the settings are written and before the window is
// destroyed; releases everything SetUpScene made.
void TearDownScene();
