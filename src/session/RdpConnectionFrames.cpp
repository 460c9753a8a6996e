// The picture side of RdpConnection: the engine's picture shown to the GUI, and the pointer shapes.
#include "session/RdpConnection.h"

#include "session/RdpHooks.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <freerdp/codec/color.h>
#include <freerdp/gdi/gdi.h>
#include <freerdp/gdi/gfx.h>
#include <freerdp/client/rdpgfx.h>
#include <freerdp/codec/region.h>
#include <freerdp/update.h>
#include <winpr/synch.h>

bool RdpConnection::onPostConnect()
{
    rdpGdi* gdi = m_context->gdi;
    if (!gdi || !gdi->primary_buffer)
        return false;
    {
        std::lock_guard lock(m_frameMutex);
        m_shown = m_context;
    }
    markDirty(QRect(0, 0, gdi->width, gdi->height));
    forgetPassword();
    return true;
}

void RdpConnection::onPostDisconnect()
{
    hidePicture();
    detachPipeline();
}

namespace {

// The surfaces mapped to the output. Under the pipeline's lock.
std::vector<gdiGfxSurface*> MappedSurfaces(RdpgfxClientContext* pipeline)
{
    std::vector<gdiGfxSurface*> mapped;
    UINT16* ids = nullptr;
    UINT16 count = 0;
    if (pipeline->GetSurfaceIds(pipeline, &ids, &count) != CHANNEL_RC_OK)
        return mapped;
    for (UINT16 i = 0; i < count; ++i)
        if (auto* surface = static_cast<gdiGfxSurface*>(pipeline->GetSurfaceData(pipeline, ids[i]));
            surface && surface->outputMapped)
            mapped.push_back(surface);
    free(ids);
    return mapped;
}

// The one surface mapped to the output, when it covers the desktop one to one in a format the GUI
// reads as it is; null otherwise (several monitors, scaling, a window of its own). Under the
// pipeline's lock.
gdiGfxSurface* DesktopSurface(RdpgfxClientContext* pipeline, const rdpGdi& gdi)
{
    const std::vector<gdiGfxSurface*> mapped = MappedSurfaces(pipeline);
    if (mapped.size() != 1)
        return nullptr;
    gdiGfxSurface* surface = mapped.front();
    const bool wholeDesktop =
        surface->outputOriginX == 0 && surface->outputOriginY == 0 && surface->windowId == 0 &&
        surface->mappedWidth == UINT32(gdi.width) && surface->mappedHeight == UINT32(gdi.height) &&
        surface->outputTargetWidth == surface->mappedWidth &&
        surface->outputTargetHeight == surface->mappedHeight &&
        (surface->format == PIXEL_FORMAT_BGRX32 || surface->format == PIXEL_FORMAT_BGRA32);
    return wholeDesktop ? surface : nullptr;
}

// Hands the whole pages inside [data, data + size) back to the system; they read as zeros after.
void DiscardPages(void* data, size_t size)
{
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + size) & ~(page - 1);
    if (data && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// Every mapped surface is to be copied whole into the frame buffer at the next frame's end.
void InvalidateMappedSurfaces(RdpgfxClientContext* pipeline)
{
    for (gdiGfxSurface* surface : MappedSurfaces(pipeline)) {
        const RECTANGLE_16 whole{0, 0, UINT16(surface->mappedWidth), UINT16(surface->mappedHeight)};
        region16_union_rect(&surface->invalidRegion, &surface->invalidRegion, &whole);
    }
}

} // namespace

unsigned RdpConnection::updateSurfacesHook(RdpgfxClientContext* pipeline)
{
    const auto* gdi = static_cast<const rdpGdi*>(pipeline->custom);
    RdpConnection* connection =
        gdi && gdi->context ? reinterpret_cast<RdpClientContext*>(gdi->context)->connection : nullptr;
    return connection ? connection->onUpdateSurfaces(pipeline) : UINT(CHANNEL_RC_OK);
}

void RdpConnection::attachPipeline(RdpgfxClientContext* pipeline)
{
    if (!pipeline || !m_context->gdi || !gdi_graphics_pipeline_init(m_context->gdi, pipeline))
        return;
    m_engineUpdateSurfaces = pipeline->UpdateSurfaces;
    pipeline->UpdateSurfaces = updateSurfacesHook;
    std::lock_guard lock(m_frameMutex);
    m_graphicsPipeline = pipeline;
}

void RdpConnection::detachPipeline()
{
    RdpgfxClientContext* pipeline = nullptr;
    {
        // From here on the GUI reads the frame buffer, never the pipeline's surfaces.
        std::lock_guard lock(m_frameMutex);
        pipeline = std::exchange(m_graphicsPipeline, nullptr);
    }
    if (pipeline && m_context->gdi)
        gdi_graphics_pipeline_uninit(m_context->gdi, pipeline);
    m_surfaceShown = -1;
}

unsigned RdpConnection::onUpdateSurfaces(RdpgfxClientContext* pipeline)
{
    rdpGdi* gdi = m_context->gdi;
    if (!gdi)
        return CHANNEL_RC_OK;
    // The GUI reads the frame buffer under the pipeline's lock too, so it never sees it while the
    // pages are handed back below, nor before the engine has filled it again. The lock is
    // recursive: the engine's own end of frame takes it once more.
    EnterCriticalSection(&pipeline->mux);
    gdiGfxSurface* desktop = DesktopSurface(pipeline, *gdi);
    if (!desktop) {
        // The engine copies into its frame buffer again; what it skipped is copied whole first.
        const bool wasShown = std::exchange(m_surfaceShown, -1) >= 0;
        if (wasShown)
            InvalidateMappedSurfaces(pipeline);
        const UINT result = m_engineUpdateSurfaces ? m_engineUpdateSurfaces(pipeline) : UINT(CHANNEL_RC_OK);
        LeaveCriticalSection(&pipeline->mux);
        return result;
    }
    const int before = std::exchange(m_surfaceShown, int(desktop->surfaceId));
    if (before < 0) {
        // Nobody reads the frame buffer while the surface is shown: its pages go back to the
        // system, a desktop's worth a session, and are filled whole again on the way back.
        EnterCriticalSection(&m_context->update->mux);
        DiscardPages(gdi->primary_buffer, size_t(gdi->stride) * size_t(gdi->height));
        LeaveCriticalSection(&m_context->update->mux);
    }
    QRegion changed;
    UINT32 count = 0;
    if (const RECTANGLE_16* rects = region16_rects(&desktop->invalidRegion, &count))
        for (UINT32 i = 0; i < count; ++i)
            changed += QRect(rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                             rects[i].bottom - rects[i].top);
    region16_clear(&desktop->invalidRegion);
    LeaveCriticalSection(&pipeline->mux);
    if (before < 0) {
        // The first picture is in: what the handshake and the codecs' set-up freed goes back too.
        malloc_trim(0);
    }

    const QRect whole(0, 0, int(gdi->width), int(gdi->height));
    changed = before != int(desktop->surfaceId) ? QRegion(whole) : changed & whole;
    if (changed.isEmpty())
        return CHANNEL_RC_OK;
    markDirty(changed);
    if (!m_flushPending.exchange(true))
        post([](RdpConnectionListener& l) { l.connectionFrameChanged(); });
    return CHANNEL_RC_OK;
}

void RdpConnection::hidePicture()
{
    // The GUI reads the engine's picture only while it is shown; once this returns it never
    // touches it again, so the engine may free it.
    std::lock_guard lock(m_frameMutex);
    m_shown = nullptr;
}

void RdpConnection::onBeginPaint()
{
    rdpGdi* gdi = m_context->gdi;
    if (!gdi || !gdi->primary || !gdi->primary->hdc || !gdi->primary->hdc->hwnd)
        return;
    gdi->primary->hdc->hwnd->invalid->null = TRUE;
    gdi->primary->hdc->hwnd->ninvalid = 0;
}

void RdpConnection::markDirty(const QRegion& area)
{
    std::lock_guard lock(m_dirtyMutex);
    m_dirty += area;
}

void RdpConnection::onEndPaint()
{
    // The engine holds its paint lock here: the GUI reads the picture only under that lock, so
    // telling it which parts changed is enough; nothing is copied.
    rdpGdi* gdi = m_context->gdi;
    if (!gdi || !gdi->primary || !gdi->primary->hdc || !gdi->primary->hdc->hwnd || !gdi->primary_buffer)
        return;
    HGDI_WND hwnd = gdi->primary->hdc->hwnd;
    if (!hwnd->invalid || hwnd->invalid->null)
        return;
    const QRect desktop(0, 0, gdi->width, gdi->height);
    QRegion changed;
    if (hwnd->ninvalid > 0 && hwnd->cinvalid) {
        for (INT32 i = 0; i < hwnd->ninvalid; ++i) {
            const GDI_RGN& r = hwnd->cinvalid[i];
            changed += QRect(r.x, r.y, r.w, r.h) & desktop;
        }
    } else {
        changed = QRect(hwnd->invalid->x, hwnd->invalid->y, hwnd->invalid->w, hwnd->invalid->h) & desktop;
    }
    hwnd->invalid->null = TRUE;
    hwnd->ninvalid = 0;
    if (changed.isEmpty())
        return;
    markDirty(changed);
    // One flush in flight at a time, so a fast server cannot flood the GUI's queue.
    if (!m_flushPending.exchange(true))
        post([](RdpConnectionListener& l) { l.connectionFrameChanged(); });
}

bool RdpConnection::onDesktopResize()
{
    rdpGdi* gdi = m_context->gdi;
    const rdpSettings* s = m_context->settings;
    if (!gdi)
        return false;
    QSize size;
    {
        // The picture moves: under the engine's paint lock, which the GUI holds while it reads it.
        EnterCriticalSection(&m_context->update->mux);
        const bool resized = gdi_resize(gdi, s->DesktopWidth, s->DesktopHeight);
        size = QSize(gdi->width, gdi->height);
        LeaveCriticalSection(&m_context->update->mux);
        if (!resized)
            return false;
    }
    {
        std::lock_guard lock(m_dirtyMutex);
        m_dirty = QRect(QPoint(0, 0), size);
    }
    post([size](RdpConnectionListener& l) { l.connectionDesktopResized(size); });
    if (!m_flushPending.exchange(true))
        post([](RdpConnectionListener& l) { l.connectionFrameChanged(); });
    return true;
}

bool RdpConnection::onPointerNew(rdpPointer* pointer)
{
    auto* shape = reinterpret_cast<RdpPointerShape*>(pointer);
    shape->image = nullptr;
    if (pointer->width == 0 || pointer->height == 0 || !m_context->gdi)
        return TRUE;
    auto image = std::make_unique<QImage>(int(pointer->width), int(pointer->height), QImage::Format_ARGB32);
    if (image->isNull())
        return false;
    if (!freerdp_image_copy_from_pointer_data(
            image->bits(), PIXEL_FORMAT_BGRA32, UINT32(image->bytesPerLine()), 0, 0, pointer->width,
            pointer->height, pointer->xorMaskData, pointer->lengthXorMask, pointer->andMaskData,
            pointer->lengthAndMask, pointer->xorBpp, &m_context->gdi->palette))
        return false;
    shape->image = image.release();
    return true;
}

void RdpConnection::onPointerFree(rdpPointer* pointer)
{
    auto* shape = reinterpret_cast<RdpPointerShape*>(pointer);
    delete shape->image;
    shape->image = nullptr;
}

void RdpConnection::onPointerSet(const rdpPointer* pointer)
{
    const auto* shape = reinterpret_cast<const RdpPointerShape*>(pointer);
    const QImage image = shape->image ? *shape->image : QImage();
    const QPoint hotSpot(int(pointer->xPos), int(pointer->yPos));
    post([image, hotSpot](RdpConnectionListener& l) {
        l.connectionCursorChanged(image, hotSpot, image.isNull());
    });
}

void RdpConnection::onPointerSetNull()
{
    post([](RdpConnectionListener& l) { l.connectionCursorChanged({}, {}, true); });
}

void RdpConnection::onPointerSetDefault()
{
    post([](RdpConnectionListener& l) { l.connectionCursorChanged({}, {}, false); });
}

void RdpConnection::readFrame(const std::function<void(const QImage&)>& reader) const
{
    // The engine's own picture, read in place under the lock its writers take: no second copy.
    std::lock_guard lock(m_frameMutex);
    if (!m_shown || !m_shown->gdi || !m_shown->gdi->primary_buffer) {
        reader(QImage());
        return;
    }
    // The pipeline's lock first, as the engine takes them: it guards the surface and the choice
    // between surface and frame buffer.
    RdpgfxClientContext* pipeline = m_graphicsPipeline;
    if (pipeline)
        EnterCriticalSection(&pipeline->mux);
    const auto* surface =
        pipeline && m_surfaceShown >= 0
            ? static_cast<const gdiGfxSurface*>(pipeline->GetSurfaceData(pipeline, UINT16(m_surfaceShown)))
            : nullptr;
    if (surface) {
        reader(QImage(surface->data, int(surface->mappedWidth), int(surface->mappedHeight),
                      qsizetype(surface->scanline), QImage::Format_RGB32));
    } else {
        EnterCriticalSection(&m_shown->update->mux);
        const rdpGdi* gdi = m_shown->gdi;
        reader(QImage(gdi->primary_buffer, int(gdi->width), int(gdi->height), qsizetype(gdi->stride),
                      QImage::Format_RGB32));
        LeaveCriticalSection(&m_shown->update->mux);
    }
    if (pipeline)
        LeaveCriticalSection(&pipeline->mux);
}

QRegion RdpConnection::takeDirtyRegion()
{
    m_flushPending = false;
    std::lock_guard lock(m_dirtyMutex);
    QRegion dirty;
    dirty.swap(m_dirty);
    return dirty;
}
