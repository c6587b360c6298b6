// render_method_states.h: the Glide states of the engine's render methods,
// set on the board by the engine's own state functions, for the board tests
// that need the states the engine really draws with (the device layer's span
// path test, the board's fast-path test). The list is the engine's method
// table: every defined method, by number, with its name.
#pragma once

#include <cstdint>
#include <vector>

#include "device/bx_methods.h"
#include "render/bx_context.h"
#include "world/bx_material.h"

namespace method_states {

struct Method {
    std::int32_t number;
    const char* name;
};

// The defined render methods (1..70), in number order, as the engine's
// start-up installs them in the method table.
inline const std::vector<Method>& Methods()
{
    static const std::vector<Method> methods = [] {
        BX_InitRenderMethods();
        std::vector<Method> list;
        for (std::int32_t m = 1; m < BX_METHOD_NAME_COUNT; ++m) {
            if (BX_MethodTable[m].state) {
                list.push_back({m, BX_RenderMethodNames[m]});
            }
        }
        return list;
    }();
    return methods;
}

// Makes the Glide calls of method's state group over whatever state the
// board has (the engine leaves everything else as the video mode and the
// methods before left it): the method's state function runs for a material
// of that method with drawNow 1 and no attribute work. The texture is bound
// only where a device has installed the bind hook; BX_Context is restored.
inline void Set(std::int32_t method)
{
    Methods();
    static Material material{};
    material.rendermethod = method;
    material.texture = 0;
    material.alpha = 255.0f;
    PolygonContext& c = BX_Context;
    const PolygonContext saved = c;
    c.material = &material;
    c.drawNow = 1;
    c.computeAttributes = 0;
    c.lastStateMaterial = nullptr;
    BX_MethodTable[method].state();
    c = saved;
}

} // namespace method_states
