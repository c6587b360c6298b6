// bx_context.cpp: the engine-wide polygon context and the render-method table.
//
// Owns BX_Context and BX_MethodTable (zero-initialised: every method has no
// state function and is not deferred until the device start-up registers the
// render methods). Nothing here calls a state function; the dispatcher, the
// clipper and the flush do, by the protocol in bx_context.h.
#include "render/bx_context.h"

#include "world/bx_material.h"

PolygonContext BX_Context = {};
RenderMethodEntry BX_MethodTable[BX_METHOD_COUNT] = {};

std::int32_t BX_SetRenderMethod(std::int32_t number, RenderStateFunction state, std::int32_t deferred)
{
    if (static_cast<std::uint32_t>(number) < static_cast<std::uint32_t>(BX_METHOD_COUNT)) {
        BX_MethodTable[number].state = state;
        BX_MethodTable[number].deferred = deferred;
    }
    return number;
}

const RenderMethodEntry* BX_MethodOf(const Material* material)
{
    const std::int32_t method = material->rendermethod;
    if (static_cast<std::uint32_t>(method) >= static_cast<std::uint32_t>(BX_METHOD_COUNT)) {
        return nullptr;
    }
    return &BX_MethodTable[method];
}
