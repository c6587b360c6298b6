// scene.cpp: a scene that shows nothing, until the real one is written: set-up
// and teardown do nothing and every frame succeeds.
#include "scene.h"

void SetUpScene() {}

int RenderScene(winampVisModule*) { return 0; }

void TearDownScene() {}
