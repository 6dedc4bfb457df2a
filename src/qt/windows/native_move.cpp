/*
 * Sends the X server a position-only request for a window, after checking that it is a shown
 * top-level one on X11 at scale 1.
 */
#include "qt/windows/native_move.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdint>

#ifdef KAMIBA_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace kamiba {

bool MoveShownWindowNatively([[maybe_unused]] QWidget& window, [[maybe_unused]] const QPoint& topLeft) {
#ifdef KAMIBA_HAVE_XCB
    // The native window must exist already, as winId() below would otherwise create one.
    if (!window.isWindow() || !window.isVisible() || !window.testAttribute(Qt::WA_WState_Created))
        return false;
    const QWindow* handle = window.windowHandle();
    if (handle == nullptr || handle->devicePixelRatio() != 1.0) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return false;
    xcb_connection_t* connection = x11->connection();
    // Values are CARD32 on the wire; a negative position travels as its two's complement.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(topLeft.x()),
                                    static_cast<std::uint32_t>(topLeft.y())};
    // The values must follow the order of the mask bits, x before y.
    xcb_configure_window(connection, static_cast<xcb_window_t>(window.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    // xcb buffers requests; without the flush the move could wait there.
    xcb_flush(connection);
    return true;
#else
    return false;
#endif
}

}  // namespace kamiba
