#pragma once

#include <QLabel>
#include <QString>

class QFontMetrics;

/// A one-line label whose text, when it does not fit, shows an ellipsis: at
/// its end (mode 1, the default) or, for a path (mode 2), in its middle so
/// that the last part of the path stays whole; any other mode cuts the text
/// off. It asks for little width, so a long path never widens its dialog.
class CEllipsisLabel : public QLabel
{
public:
    static constexpr int kEndEllipsis = 1;
    static constexpr int kPathEllipsis = 2;

    explicit CEllipsisLabel(QWidget* parent = nullptr, int mode = kEndEllipsis);

    void SetMode(int mode);
    [[nodiscard]] int GetMode() const { return m_mode; }

    /// Keeps the text and shows it at once.
    void SetText(const QString& text);

    /// The text as shown in `width` pixels in that mode.
    [[nodiscard]] static QString ElideText(const QString& text,
                                           const QFontMetrics& metrics,
                                           int width,
                                           int mode);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_mode = kEndEllipsis;
};
