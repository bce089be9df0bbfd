#pragma once

#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/Palette.h"
#include "platform/ui/Window.h"

#include <QString>
#include <QWidget>

/// The start-up picture with the program's version, shown while start-up
/// runs and the owner of its messages. A frameless window sized to the
/// bitmap and centred on the screen; never above other windows, so that the
/// start-up's message boxes show over it. Without the bitmap it is an empty
/// window and start-up goes on.
class CSplashWindow : public plat::ui::Window<QWidget>
{
public:
    /// Creates and shows the window with the bitmap of the program's
    /// resources of that name.
    explicit CSplashWindow(const QString& versionText,
                           const QString& bitmapName = QStringLiteral("LOADINGBITMAP"));
    ~CSplashWindow() override;

    [[nodiscard]] const plat::BitmapHandle& GetBitmap() const { return m_bitmap; }
    [[nodiscard]] const plat::PaletteHandle& GetPalette() const { return m_palette; }
    [[nodiscard]] int GetBitmapWidth() const { return m_width; }
    [[nodiscard]] int GetBitmapHeight() const { return m_height; }
    /// The line drawn over the bitmap.
    [[nodiscard]] QString GetVersionLine() const;
    /// The font of that line: 8-point Arial (Liberation Sans).
    [[nodiscard]] QFont GetVersionFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadBitmap(const QString& name);

    QString m_versionText;
    plat::BitmapHandle m_bitmap;
    plat::PaletteHandle m_palette;
    int m_width = 0;
    int m_height = 0;
};
