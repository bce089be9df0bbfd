#pragma once

#include "graphics/paint/BitmapPort.h"
#include "graphics/paint/FontMetrics.h"
#include "platform/gdi/Rect.h"

#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>

class QTransform;

/// A picture that plays its drawing commands into a device context: the
/// print layout's pictures.
class tMetafilePicture
{
public:
    virtual ~tMetafilePicture() = default;

    /// The picture's frame in its own units.
    [[nodiscard]] virtual QRect GetFrame() const = 0;
    /// Plays the picture, its units mapped to device pixels by `mapping`.
    virtual bool Play(plat::DeviceContext& dc, const QTransform& mapping) const = 0;
};

/// How much larger than the screen's a printer's pixels are per axis: the
/// printer's pixels per inch over 96.
struct tPrintScale
{
    double x = 1.0;
    double y = 1.0;
};

/// The port of a print job: it draws into the printer's (or print
/// preview's) device context, clipped to a print area, and adds wrapped
/// text, picture playback and a plain rectangle fill. Print and preview
/// draw through the same painter path, so both see one set of pixels.
/// Lives for one print job; not owned: the device context.
class tPrintPort : public tBitmapPort
{
public:
    explicit tPrintPort(plat::DeviceContext* printerDC);

    /// The context is the port's device context and its attribute context.
    void SetPrinterDC(plat::DeviceContext* printerDC);
    [[nodiscard]] plat::DeviceContext* GetPrinterDC() const { return m_printerDC; }

    /// In printer pixels; all zero removes the clipping.
    void SetPrintArea(const plat::RECT& area);
    [[nodiscard]] const plat::RECT& GetPrintArea() const { return m_printArea; }

    /// The rectangle filled in the fill colour (the attribute context's text
    /// colour), its right and bottom edges outside; no outline.
    void FillRectangle(int left, int top, int right, int bottom);

    /// (printable area's left offset, paper height − printable area's top
    /// offset) in printer pixels.
    [[nodiscard]] QPointF GetPhysicalOffset() const;

    /// Word-wrapped text from (left, top) within right − left pixels, aligned
    /// by the context's horizontal alignment. A line is never empty: a word
    /// wider than the limit is split, and a limit below one character gives
    /// one character a line. Spaces inside a line are kept, those at a break
    /// dropped.
    void DrawWrappedText(const QString& text, int left, int top, int right);

    /// Plays the picture into the rectangle; with `keepAspect` both axes take
    /// the smaller scale, from the rectangle's top left.
    bool PlayMetafileInRect(const tMetafilePicture& picture,
                            int left,
                            int top,
                            int right,
                            int bottom,
                            bool keepAspect);

    /// The current font of the context: face, angle 0, height, average and
    /// maximum width, descent and ascent.
    [[nodiscard]] tFontMetrics GetFontMetrics() const;

    /// The printer's pixels per inch over 96 per axis.
    [[nodiscard]] tPrintScale GetPrintScale() const;

private:
    plat::DeviceContext* m_printerDC = nullptr;
    plat::RECT m_printArea{};
};

/// The print scale of a print port; none on any other port, which draws in
/// screen pixels.
[[nodiscard]] std::optional<tPrintScale> GetPrintScale(const tPort& port);

/// The mapping of PlayMetafileInRect: the frame onto the rectangle, with
/// `keepAspect` by the smaller of the two scales.
[[nodiscard]] QTransform MetafileMapping(const QRect& frame,
                                         const plat::RECT& rect,
                                         bool keepAspect);
