// The picture side of RdpConnection: the engine's picture shown to the GUI, and the pointer shapes.
#include "session/RdpConnection.h"

#include "session/RdpHooks.h"

#include <cstring>

#include <freerdp/codec/color.h>
#include <freerdp/gdi/gdi.h>
#include <freerdp/gdi/gfx.h>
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
    if (m_graphicsPipeline && m_context->gdi)
        gdi_graphics_pipeline_uninit(m_context->gdi, static_cast<RdpgfxClientContext*>(m_graphicsPipeline));
    m_graphicsPipeline = nullptr;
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
    // The engine's own picture, read in place under its paint lock: no second copy of the desktop.
    std::lock_guard lock(m_frameMutex);
    if (!m_shown || !m_shown->gdi || !m_shown->gdi->primary_buffer) {
        reader(QImage());
        return;
    }
    EnterCriticalSection(&m_shown->update->mux);
    const rdpGdi* gdi = m_shown->gdi;
    const QImage picture(gdi->primary_buffer, int(gdi->width), int(gdi->height), qsizetype(gdi->stride),
                         QImage::Format_RGB32);
    reader(picture);
    LeaveCriticalSection(&m_shown->update->mux);
}

QRegion RdpConnection::takeDirtyRegion()
{
    m_flushPending = false;
    std::lock_guard lock(m_dirtyMutex);
    QRegion dirty;
    dirty.swap(m_dirty);
    return dirty;
}
