// The picture side of RdpConnection: the back buffer, painting and the pointer shapes.
#include "session/RdpConnection.h"

#include "session/RdpHooks.h"

#include <cstring>

#include <freerdp/codec/color.h>
#include <freerdp/gdi/gdi.h>
#include <freerdp/gdi/gfx.h>

bool RdpConnection::onPostConnect()
{
    rdpGdi* gdi = m_context->gdi;
    if (!gdi)
        return false;
    std::lock_guard lock(m_frameMutex);
    m_frame = QImage(gdi->width, gdi->height, QImage::Format_RGB32);
    if (m_frame.isNull())
        return false;
    m_frame.fill(Qt::black);
    m_dirty = QRegion(m_frame.rect());
    forgetPassword();
    return true;
}

void RdpConnection::onPostDisconnect()
{
    if (m_graphicsPipeline && m_context->gdi)
        gdi_graphics_pipeline_uninit(m_context->gdi, static_cast<RdpgfxClientContext*>(m_graphicsPipeline));
    m_graphicsPipeline = nullptr;
}

void RdpConnection::onBeginPaint()
{
    rdpGdi* gdi = m_context->gdi;
    if (!gdi || !gdi->primary || !gdi->primary->hdc || !gdi->primary->hdc->hwnd)
        return;
    gdi->primary->hdc->hwnd->invalid->null = TRUE;
    gdi->primary->hdc->hwnd->ninvalid = 0;
}

void RdpConnection::copyToFrame(int x, int y, int width, int height)
{
    const rdpGdi* gdi = m_context->gdi;
    const QRect area = QRect(x, y, width, height) & m_frame.rect() & QRect(0, 0, gdi->width, gdi->height);
    if (area.isEmpty())
        return;
    const size_t bytes = size_t(area.width()) * 4;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const BYTE* source = gdi->primary_buffer + size_t(row) * gdi->stride + size_t(area.left()) * 4;
        std::memcpy(m_frame.scanLine(row) + size_t(area.left()) * 4, source, bytes);
    }
    m_dirty += area;
}

void RdpConnection::onEndPaint()
{
    rdpGdi* gdi = m_context->gdi;
    if (!gdi || !gdi->primary || !gdi->primary->hdc || !gdi->primary->hdc->hwnd || !gdi->primary_buffer)
        return;
    HGDI_WND hwnd = gdi->primary->hdc->hwnd;
    if (!hwnd->invalid || hwnd->invalid->null)
        return;
    {
        std::lock_guard lock(m_frameMutex);
        if (hwnd->ninvalid > 0 && hwnd->cinvalid) {
            for (INT32 i = 0; i < hwnd->ninvalid; ++i) {
                const GDI_RGN& r = hwnd->cinvalid[i];
                copyToFrame(r.x, r.y, r.w, r.h);
            }
        } else {
            copyToFrame(hwnd->invalid->x, hwnd->invalid->y, hwnd->invalid->w, hwnd->invalid->h);
        }
    }
    hwnd->invalid->null = TRUE;
    hwnd->ninvalid = 0;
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
        std::lock_guard lock(m_frameMutex);
        if (!gdi_resize(gdi, s->DesktopWidth, s->DesktopHeight))
            return false;
        QImage frame(gdi->width, gdi->height, QImage::Format_RGB32);
        if (frame.isNull())
            return false;
        m_frame = std::move(frame);
        m_dirty = QRegion();
        copyToFrame(0, 0, gdi->width, gdi->height);
        size = m_frame.size();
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
    std::lock_guard lock(m_frameMutex);
    reader(m_frame);
}

QRegion RdpConnection::takeDirtyRegion()
{
    m_flushPending = false;
    std::lock_guard lock(m_frameMutex);
    QRegion dirty;
    dirty.swap(m_dirty);
    return dirty;
}
