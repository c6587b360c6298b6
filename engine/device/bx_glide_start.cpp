// bx_glide_start.cpp: hardware detection, the device start-up that fills the
// device table and hooks with the Glide operations, and shutdown.
//
// Owns: the Glide hardware configuration as grSstQueryHardware filled it
// (kept here rather than in the backend-independent DeviceRecord, so that
// bx_device.h names no Glide type). The start-up runs once per process after
// BX_InitRenderList; a start-up that finds no accelerator changes nothing, so
// every slot keeps BX_NoDevice and every hook stays null.
#include "device/bx_glide_start.h"

#include <glide.h>

#include <cstring>

#include "device/bx_device.h"
#include "device/bx_draw2d.h"
#include "device/bx_fog.h"
#include "device/bx_glide_mode.h"
#include "device/bx_glide_screen.h"
#include "device/bx_methods.h"
#include "render/bx_dispatch.h"
#include "render/bx_frame.h"
#include "texture/bx_texmem.h"
#include "texture/bx_texture.h"
#include "world/bx_light.h"
#include "world/bx_modelfile.h"

namespace {

GrHwConfiguration HardwareConfig;

void SetName(char (&field)[16], const char* text)
{
    std::strncpy(field, text, sizeof(field) - 1);
    field[sizeof(field) - 1] = '\0';
}

void InstallOperations()
{
    BX_Device.setVideoMode = BX_SetVideoMode;
    BX_Device.beginScreen = BX_BeginScreen;
    BX_Device.endScreen = BX_EndScreen;
    BX_Device.flushRenderList = BX_FlushRenderList;
    BX_Device.setClipWindow = BX_SetClipWindow;
    BX_Device.setColour = BX_SetColour;
    BX_Device.fillRect = BX_FillRect;
    BX_Device.drawBox = BX_DrawBox;
    BX_Device.drawLine = BX_DrawLine;
    BX_Device.drawVLine = BX_DrawVLine;
    BX_Device.drawHLine = BX_DrawHLine;
    BX_Device.drawText = BX_DrawText;
    BX_Device.makeColour = BX_MakeColour;
    BX_Device.readRegion = BX_ReadRegion;
    BX_Device.writeRegion = BX_WriteRegion;
    BX_Device.drawImage = BX_DrawImage;
    BX_Device.clearScreen = BX_ClearScreen;
    BX_Device.setRenderBuffer = BX_SetRenderBuffer;
    BX_Device.swapBuffers = BX_SwapBuffers;
    BX_Device.addTexture = BX_AddTexture;
    BX_Device.setTextureCount = BX_SetTextureCount;
    BX_Device.freeTextures = BX_FreeTextures;
    BX_Device.loadTexture = BX_LoadTexture;
    BX_Device.drawSprite = BX_DrawSprite;
    BX_Device.drawScaledSprite = BX_DrawScaledSprite;
    BX_Device.drawPolygons = BX_DrawPolygons;

    BX_Hooks.setFogColour = BX_SetFogColour;
    BX_Hooks.setFogMode = BX_SetFogMode;
    BX_Hooks.setFogRange = BX_SetFogRange;
    BX_Hooks.textureMemorySize = BX_TextureMemorySize;
    BX_Hooks.evictTexture = BX_EvictTexture;
    BX_Hooks.downloadTexture = BX_DownloadTexture;
    BX_Hooks.bindTexture = BX_BindTexture;
}

} // namespace

std::int32_t BX_DetectHardware()
{
    BX_VideoModes[0].number = -1;
    grGlideInit();
    if (!grSstQueryHardware(&HardwareConfig)) {
        return BX_DEVICE_DETECT;
    }
    SetName(BX_DeviceRecord.drivername, "Voodoo");
    switch (HardwareConfig.SSTs[0].type) {
    case GR_SSTTYPE_VOODOO:
        SetName(BX_DeviceRecord.boardname, "VOODOO");
        break;
    case GR_SSTTYPE_SST96:
        SetName(BX_DeviceRecord.boardname, "SST96");
        break;
    case GR_SSTTYPE_AT3D:
        SetName(BX_DeviceRecord.boardname, "AT3D");
        break;
    default:
        break;
    }
    BX_DeviceRecord.kind = BX_DEVICE_GLIDE;
    BX_AddVideoMode(GR_RESOLUTION_640x480, 640, 480, 16);
    return BX_DEVICE_GLIDE;
}

void BX_StartDevice()
{
    if (BX_DeviceKind == BX_DEVICE_GLIDE || BX_DeviceKind == BX_DEVICE_DETECT) {
        BX_DeviceKind = BX_DetectHardware();
    }
    if (BX_DeviceKind != BX_DEVICE_GLIDE) {
        return;
    }
    // The engine wants single-precision float arithmetic from here on. On
    // x86-64 every float operation already runs in single precision on SSE
    // registers (the x87 precision-control bits do not affect them), so there
    // is no precision mode to set and this step is left out.
    InstallOperations();

    BX_FloatTexCoords = 1;
    BX_UnitShade = 1;
    BX_TextureMipLevels = -1;
    BX_RenderList.sortMode = BX_SORT_AVERAGE;
    BX_TextureMemory = BX_TextureMemorySize();
    BX_InitRenderMethods();
    BX_AllocRenderListEntries();
}

void BX_ShutdownDevice()
{
    grGlideShutdown();
}
