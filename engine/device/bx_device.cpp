// bx_device.cpp: the device table and hooks in their start state, the device
// record, the 2D target, the video-mode list and the backend-independent
// operations (BX_NoDevice, BX_MakeColour, BX_AddVideoMode).
//
// Before the start-up each slot holds a stand-in of the slot's own signature
// that calls BX_NoDevice, so calling any slot with any arguments ends the
// process with exit code 1 and no message (unless BX_FatalHandler unwinds). The hooks start null. Filling the
// table is the start-up's business (bx_glide_start.cpp).
#include "device/bx_device.h"

#include <cstdlib>

#include "world/bx_status.h"

namespace {

// A function of the slot's signature that ends the process.
template <typename Slot>
struct NoDeviceSlot;

template <typename Result, typename... Args>
struct NoDeviceSlot<Result (*)(Args...)> {
    static Result Call(Args...) { BX_NoDevice(); }
};

template <typename Slot>
constexpr Slot NoDevice(Slot DeviceTable::*)
{
    return &NoDeviceSlot<Slot>::Call;
}

} // namespace

DeviceTable BX_Device = {
    NoDevice(&DeviceTable::setVideoMode),
    NoDevice(&DeviceTable::beginScreen),
    NoDevice(&DeviceTable::endScreen),
    NoDevice(&DeviceTable::flushRenderList),
    NoDevice(&DeviceTable::setClipWindow),
    NoDevice(&DeviceTable::setColour),
    NoDevice(&DeviceTable::fillRect),
    NoDevice(&DeviceTable::drawBox),
    NoDevice(&DeviceTable::drawLine),
    NoDevice(&DeviceTable::drawVLine),
    NoDevice(&DeviceTable::drawHLine),
    NoDevice(&DeviceTable::drawText),
    NoDevice(&DeviceTable::makeColour),
    NoDevice(&DeviceTable::readRegion),
    NoDevice(&DeviceTable::writeRegion),
    NoDevice(&DeviceTable::drawImage),
    NoDevice(&DeviceTable::clearScreen),
    NoDevice(&DeviceTable::setRenderBuffer),
    NoDevice(&DeviceTable::swapBuffers),
    NoDevice(&DeviceTable::addTexture),
    NoDevice(&DeviceTable::setTextureCount),
    NoDevice(&DeviceTable::freeTextures),
    NoDevice(&DeviceTable::loadTexture),
    NoDevice(&DeviceTable::drawSprite),
    NoDevice(&DeviceTable::drawScaledSprite),
    NoDevice(&DeviceTable::drawPolygons),
};
static_assert(sizeof(DeviceTable) == 26 * sizeof(void (*)()), "the device table has 26 slots");

DeviceHooks BX_Hooks = {};
static_assert(sizeof(DeviceHooks) == 7 * sizeof(void (*)()), "there are seven device hooks");

std::int32_t BX_DeviceKind = BX_DEVICE_DETECT;
DeviceRecord BX_DeviceRecord = {};
Target2D BX_Target2D = {};
VideoMode BX_VideoModes[BX_MAX_VIDEO_MODES + 1] = {{-1, 0, 0, 0}};

void BX_NoDevice()
{
    if (BX_FatalHandler != nullptr) BX_FatalHandler("No 3Dfx accelerator was found", "BX_NoDevice");
    std::exit(1);
}

ColourWord BX_MakeColour(std::int32_t r, std::int32_t g, std::int32_t b)
{
    const auto ur = static_cast<std::uint32_t>(r);
    const auto ug = static_cast<std::uint32_t>(g);
    const auto ub = static_cast<std::uint32_t>(b);
    return (((ur * 256u + ug) * 256u) + ub) * 1024u + 255u;
}

void BX_AddVideoMode(std::int32_t number, std::int32_t width, std::int32_t height, std::int32_t bits)
{
    std::int32_t count = 0;
    while (count < BX_MAX_VIDEO_MODES && BX_VideoModes[count].number != -1) {
        ++count;
    }
    if (count == BX_MAX_VIDEO_MODES) {
        return;
    }
    BX_VideoModes[count] = VideoMode{number, width, height, bits & 0xFF};
    BX_VideoModes[count + 1].number = -1;
}
