// bx_viewport.cpp: setting, using and freeing viewports, and the current
// viewport the projection reads.
//
// The derived figures are computed in double from the integer corners and
// stored as float: half extents first (0.6 added), then the centre from the
// stored half extent (0.3 added), so 639 gives 320.1 and 320.4 rounded once. Setting a viewport sets the device's clip
// window through the device table; it never makes the viewport current.
#include "render/bx_viewport.h"

#include <cstdlib>

#include "device/bx_device.h"

Viewport BX_CurrentViewport = {};

void BX_SetViewport(Viewport* vp, std::int32_t left, std::int32_t top, std::int32_t right,
                    std::int32_t bottom, std::int32_t flags)
{
    vp->left = left;
    vp->top = top;
    vp->right = right;
    vp->bottom = bottom;
    vp->width = static_cast<float>(right - left + 1);
    vp->height = static_cast<float>(bottom - top + 1);
    vp->halfWidth = static_cast<float>((right - left) * 0.5 + 0.6);
    vp->halfHeight = static_cast<float>((bottom - top) * 0.5 + 0.6);
    vp->centreX = static_cast<float>(left + static_cast<double>(vp->halfWidth) + 0.3);
    vp->centreY = static_cast<float>(top + static_cast<double>(vp->halfHeight) + 0.3);
    vp->flags = flags;
    vp->auxBytes = flags & BX_VIEWPORT_AUX_BYTES_MASK;
    vp->auxBuffer = nullptr;
    if (vp->auxBytes != 0 && right >= left && bottom >= top) {
        const std::size_t bytes = static_cast<std::size_t>(right - left + 1) *
                                  static_cast<std::size_t>(bottom - top + 1) *
                                  static_cast<std::size_t>(vp->auxBytes);
        vp->auxBuffer = std::malloc(bytes);
    }
    BX_Device.setClipWindow(left, top, right, bottom);
}

void BX_UseViewport(const Viewport* vp)
{
    BX_CurrentViewport = *vp;
}

void BX_FreeViewport(Viewport* vp)
{
    if ((vp->flags & BX_VIEWPORT_SURFACES_NOT_OWNED) == 0) {
        std::free(vp->surface0);
        std::free(vp->surface1);
        vp->surface0 = nullptr;
        vp->surface1 = nullptr;
    }
    std::free(vp->auxBuffer);
    vp->auxBuffer = nullptr;
}
