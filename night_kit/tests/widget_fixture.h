#pragma once

// Helpers for the night kit's widget tests.

#include <QApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace velmora::night::test {

// Deletes every top-level window a test left behind (a parent takes its child windows with it),
// so that no test meets the windows, pop-ups or dialogs of another.
inline void delete_top_level_windows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget> &w : windows) {
        if (w && !w->parentWidget())
            delete w.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Pixels a night-adapted eye would call bright: green or blue above `threshold`.
inline int bright_pixels(const QImage &image, int threshold = 80)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            count += (qGreen(line[x]) > threshold || qBlue(line[x]) > threshold) ? 1 : 0;
    }
    return count;
}

// Pixels with any red at all inside `rect` of the image.
inline int lit_pixels(const QImage &image, const QRect &rect)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += qRed(rgb.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

} // namespace velmora::night::test
