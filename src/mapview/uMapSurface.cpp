/*
 * Connects the abstract map surface to the drawing code and gives image surfaces a QImage back
 * buffer.
 */
#include "mapview/uMapSurface.h"

#include "mapview/uMapDraw.h"

void TMapSurface::RedrawGalaxy(TGalaxy& galaxy)
{
    Redraw(galaxy);
}

TMapSurface::TMapSurface()
    : m_renderer(std::make_unique<TMapRenderer>())
{
}

TMapSurface::~TMapSurface() = default;

TImageSurface::TImageSurface(QSize size)
{
    Resize(size);
}

void TImageSurface::Resize(QSize size)
{
    // An empty size gives a null image, so CanDraw() stays false until a real size arrives.
    m_image = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
}
