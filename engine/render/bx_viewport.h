// bx_viewport.h: the screen rectangle the render pipeline projects into.
//
// A Viewport holds its inclusive pixel corners and, derived from them in
// floating point, the centre and half extents the perspective projection uses:
//   screen x = centreX + halfWidth  * X / Z
//   screen y = centreY - halfHeight * Y / Z
// for a camera-space point whose X and Y carry the field-of-view scaling
// (visible region |X| <= Z, |Y| <= Z). The half extents use 0.6 and the centre
// 0.3 (not 0.5): the frustum edges land on left + 0.3 and right + 1.5.
//
// Owns: the current viewport BX_CurrentViewport, a copy of the record last
// made current; the projection reads only that copy. A Viewport record itself
// belongs to its caller, who zero-initialises it before the first
// BX_SetViewport. The viewport owns its auxBuffer and, unless flags has
// BX_VIEWPORT_SURFACES_NOT_OWNED, its surfaces (released with std::free).
#pragma once

#include <cstddef>
#include <cstdint>

// flags: the low three bits are the bytes per element of the auxiliary
// buffer (0 = none); this bit says surface0 and surface1 are not owned.
constexpr std::int32_t BX_VIEWPORT_AUX_BYTES_MASK = 7;
constexpr std::int32_t BX_VIEWPORT_SURFACES_NOT_OWNED = 0x200;

struct Viewport {
    float width;          // right - left + 1
    float height;         // bottom - top + 1
    float centreX;        // left + halfWidth + 0.3
    float centreY;        // top + halfHeight + 0.3
    std::int32_t left;    // first pixel column (inclusive)
    std::int32_t top;     // first pixel row (inclusive)
    std::int32_t right;   // last pixel column (inclusive)
    std::int32_t bottom;  // last pixel row (inclusive)
    float halfWidth;      // (right - left) * 0.5 + 0.6
    float halfHeight;     // (bottom - top) * 0.5 + 0.6
    void* surface0;       // surfaces a device may attach; the Glide device leaves them null
    void* surface1;
    void* auxBuffer;      // width * height * auxBytes bytes, owned, or null
    std::int32_t auxBytes; // flags & 7
    std::int32_t flags;   // as given to BX_SetViewport
};

static_assert(offsetof(Viewport, left) == 16);
static_assert(offsetof(Viewport, halfWidth) == 32);
static_assert(offsetof(Viewport, surface0) == 40);

// The current viewport (zero until the first BX_UseViewport).
extern Viewport BX_CurrentViewport;

// Fills vp from the corners (inclusive) and flags; allocates an uninitialised
// auxBuffer of width * height * (flags & 7) bytes when flags & 7 is not 0
// (null on failure or otherwise); leaves surface0 and surface1 alone; then
// sets the device's clip window to (left, top, right, bottom) through the
// device table. Does not make vp current. A viewport whose right < left or
// bottom < top gets no auxiliary buffer.
void BX_SetViewport(Viewport* vp, std::int32_t left, std::int32_t top, std::int32_t right,
                    std::int32_t bottom, std::int32_t flags);

// Copies the whole record into BX_CurrentViewport.
void BX_UseViewport(const Viewport* vp);

// Releases surface0 and surface1 unless flags has
// BX_VIEWPORT_SURFACES_NOT_OWNED, then auxBuffer; the released pointers become
// null so a second call is harmless. The record itself stays the caller's.
void BX_FreeViewport(Viewport* vp);
