#pragma once

// Helpers for the night kit's widget tests.

#include <QApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QTest>

#include <algorithm>

namespace velmora::night::test {

// A wait in a widget test guards against a hang; it never measures speed. Qt's own waits give up
// after five seconds, which a loaded machine under the sanitizers can reach for a step that
// normally takes milliseconds, so the tests use this instead.
inline constexpr int HANG_GUARD_MS = 60000;

// Waits until `window` is exposed (or active), up to the hang guard.
inline bool wait_exposed(QWidget *window)
{
    return QTest::qWaitForWindowExposed(window, HANG_GUARD_MS);
}
inline bool wait_active(QWidget *window)
{
    return QTest::qWaitForWindowActive(window, HANG_GUARD_MS);
}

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

// The first and the last row with any red at all (top past bottom: none).
struct LitRows
{
    int top;
    int bottom;
};
inline LitRows lit_rows(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    LitRows rows { rgb.height(), -1 };
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qRed(line[x]) > 0) {
                rows.top = std::min(rows.top, y);
                rows.bottom = y;
                break;
            }
        }
    }
    return rows;
}

} // namespace velmora::night::test

// The condition waits with the hang guard instead of Qt's five seconds.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, velmora::night::test::HANG_GUARD_MS)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, message) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, message, velmora::night::test::HANG_GUARD_MS)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) \
    QTRY_COMPARE_WITH_TIMEOUT(expr, expected, velmora::night::test::HANG_GUARD_MS)
