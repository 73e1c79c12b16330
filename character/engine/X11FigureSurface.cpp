// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/X11FigureSurface.h"

#include "base/X11Connection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace vellori {

namespace {

// Keeps the latest frame in a pixmap on the X server that is also the window's background, and
// sends only the rectangle that changed. A surface comes from forWindow, which turns down windows
// whose pixels are laid out unlike the image's. Each present compares the frame with the last one
// uploaded, puts the changed rows into the pixmap, then clears the same area so that the server
// paints it from the background. The pixmap, its graphics context and the remembered image are
// dropped and renewed together when the window or the frame size changes.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// Takes over a reply that xcb allocated with malloc, so each return path frees it; a null reply
// stays null and is not passed to free.
template <typename Reply>
ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

// A premultiplied ARGB pixel lies in memory as the X server reads a 24- or 32-bit pixel
// of a red-green-blue visual on a little-endian server: only such windows are taken.
bool takesArgbPixels(xcb_connection_t* connection, xcb_visualid_t visual, std::uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32))
        return false;
    // Depth does not settle storage: pixels of depth 24 may take three bytes or four, and the
    // upload sends four.
    bool packed = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        packed = packed || (formats.data->depth == depth && formats.data->bits_per_pixel == 32);
    if (!packed)
        return false;
    // The window gives only a visual id, so its colour masks are looked up through the screens and
    // their depths; an id that is not found counts as unsuitable.
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t& type = *visuals.data;
                if (type.visual_id == visual)
                    return type.red_mask == 0xff0000 && type.green_mask == 0xff00 && type.blue_mask == 0xff;
            }
        }
    }
    return false;
}

// Waits for a round trip to the server. A failed request gives 0, which takesArgbPixels refuses.
std::uint8_t depthOf(xcb_connection_t* connection, xcb_window_t window)
{
    const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return geometry ? geometry->depth : 0;
}

// The first and one past the last pixel of a row that differ; equal rows give {0, 0}.
std::pair<int, int> differingSpan(const QRgb* before, const QRgb* after, int width)
{
    int first = 0;
    while (first < width && before[first] == after[first])
        ++first;
    if (first == width)
        return {0, 0};
    // Needs no bounds check, as the pixel at `first` differs and stops the walk at the latest. For
    // a width of 8 with differences at 2 and 5, the result is {2, 6}.
    int last = width;
    while (before[last - 1] == after[last - 1])
        --last;
    return {first, last};
}

} // namespace

QRect changedRect(const QImage& before, const QImage& after)
{
    // The first frame after bind lands here, because releasePixmap emptied the remembered image.
    // Rows are read as QRgb below, so other depths are not compared.
    if (before.isNull() || before.size() != after.size() || before.format() != after.format() || after.depth() != 32)
        return after.rect();
    int top = -1, bottom = -1, left = after.width(), right = 0;
    for (int y = 0; y < after.height(); ++y) {
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* now = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        const auto [first, last] = differingSpan(was, now, after.width());
        if (first == last)
            continue;
        top = top < 0 ? y : top;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // `right` is one past the last column but `bottom` is the last row itself, so only the height
    // adds 1. Rows 3 and 5 with spans {2, 6} and {4, 9} give a rectangle at (2, 3), 7 wide and 3
    // high.
    return top < 0 ? QRect() : QRect(left, top, right - left, bottom - top + 1);
}

std::unique_ptr<X11FigureSurface> X11FigureSurface::forWindow(std::uint32_t window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window)
        return nullptr;
    // your_event_mask is what this connection has selected, so it has to be read before
    // setExposeEvents changes it.
    const auto attributes = owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    const std::uint8_t depth = depthOf(connection, window);
    if (!attributes || !takesArgbPixels(connection, attributes->visual, depth))
        return nullptr;
    // std::make_unique could not reach the private constructor.
    return std::unique_ptr<X11FigureSurface>(new X11FigureSurface(connection, window, depth, attributes->your_event_mask));
}

X11FigureSurface::X11FigureSurface(xcb_connection_t* connection, std::uint32_t window, std::uint8_t depth, std::uint32_t eventMask)
    : connection_(connection)
    , window_(window)
    , depth_(depth)
    , eventMask_(eventMask)
{
}

X11FigureSurface::~X11FigureSurface()
{
    // After the application the connection is gone, and the server frees what it held.
    if (x11Connection() == connection_)
        releasePixmap();
}

void X11FigureSurface::releasePixmap()
{
    if (gc_)
        xcb_free_gc(connection_, gc_);
    if (pixmap_)
        xcb_free_pixmap(connection_, pixmap_);  // a window's background keeps its own reference
    // Zero ids mean there is nothing to free, so a second call does nothing.
    gc_ = pixmap_ = 0;
    uploaded_ = QImage();
}

void X11FigureSurface::bind(std::uint32_t window, QSize size)
{
    releasePixmap();
    // Asking for the depth costs a round trip, so a mere change of size keeps the known one. A
    // background pixmap must have its window's depth.
    if (window != window_)
        depth_ = depthOf(connection_, window);
    window_ = window;
    pixmapSize_ = size;
    pixmap_ = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth_, pixmap_, window, std::uint16_t(size.width()), std::uint16_t(size.height()));
    gc_ = xcb_generate_id(connection_);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection_, gc_, pixmap_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // Setting the background draws nothing by itself; present fills the pixmap and then clears the
    // area to show it.
    xcb_change_window_attributes(connection_, window, XCB_CW_BACK_PIXMAP, &pixmap_);
}

void X11FigureSurface::present(std::uint32_t window, const QImage& frame)
{
    const QImage image = frame.format() == QImage::Format_ARGB32_Premultiplied
        ? frame
        : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    // Has to come before the comparison: bind empties `uploaded_`, so a new pixmap, whose contents
    // start undefined, gets the whole frame.
    if (!pixmap_ || window != window_ || image.size() != pixmapSize_)
        bind(window, image.size());
    const QRect changed = changedRect(uploaded_, image);
    if (changed.isEmpty())
        return;
    upload(image, changed);
    // QImage shares its data until one side is written to, so remembering the frame copies no
    // pixels here.
    uploaded_ = image;
    repaint(changed);
}

void X11FigureSurface::upload(const QImage& frame, const QRect& rect)
{
    // Large frames go in bands that each fit one request.
    constexpr std::size_t requestHeader = 24;
    const std::size_t rowBytes = std::size_t(rect.width()) * 4;
    const std::size_t maxBytes = std::size_t(xcb_get_maximum_request_length(connection_)) * 4 - requestHeader;
    // The request limit is counted in units of four bytes. With 65535 units, 262116 bytes remain
    // after the header; a changed area 300 pixels wide takes 1200 bytes a row, so a band holds 218
    // rows. The minimum of one row keeps the loop moving.
    const int bandRows = int(std::max<std::size_t>(1, maxBytes / rowBytes));
    std::vector<std::uint8_t> band;
    for (int top = rect.top(); top <= rect.bottom(); top += bandRows) {
        const int rows = std::min(bandRows, rect.bottom() + 1 - top);
        band.resize(rowBytes * std::size_t(rows));
        // The image's rows may be longer than the changed part, so that part is gathered into one
        // tight block; at four bytes a pixel no row needs padding.
        for (int row = 0; row < rows; ++row)
            std::memcpy(band.data() + rowBytes * std::size_t(row), frame.constScanLine(top + row) + rect.left() * 4, rowBytes);
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_, std::uint16_t(rect.width()), std::uint16_t(rows),
                      std::int16_t(rect.left()), std::int16_t(top), 0, depth_, std::uint32_t(band.size()), band.data());
    }
}

void X11FigureSurface::repaint(const QRect& deviceRect)
{
    if (!pixmap_ || deviceRect.isEmpty())
        return;
    // The first 0 asks the server not to send exposes for the cleared area.
    xcb_clear_area(connection_, 0, window_, std::int16_t(deviceRect.x()), std::int16_t(deviceRect.y()),
                   std::uint16_t(deviceRect.width()), std::uint16_t(deviceRect.height()));
    // xcb buffers requests; the flush sends the waiting upload together with the clear.
    xcb_flush(connection_);
}

// Acts on the window last given to forWindow or present, so a window made anew is reached only
// after its first present.
void X11FigureSurface::setExposeEvents(bool wanted)
{
    // The request replaces the whole mask, so Qt's other events have to be passed again; only the
    // exposure bit is taken out.
    const std::uint32_t mask = wanted ? eventMask_ : eventMask_ & ~std::uint32_t(XCB_EVENT_MASK_EXPOSURE);
    xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

} // namespace vellori
