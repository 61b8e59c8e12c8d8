// Films the X root window of $DISPLAY and counts, in every frame, the "bright" pixels (green or
// blue above the threshold: never seen in red-on-black) and the "red" pixels (red above 100).
// Exits 1 when any frame had a bright pixel, 2 on a setup error, 0 otherwise. SIGTERM ends the
// film early, as its end would: the frame being taken is the last, and the summary follows.
//
//   night_film [--seconds S] [--interval MS] [--threshold N] [--frames] [--out DIR]
//              [--root R,G,B]
//
// --frames prints one line per frame; --out keeps the first bright frames and the last frame as
// PPM pictures; --root paints the root window in that colour first (a dark colour that is not
// black lets a test see when a black window covers the screen). Times are milliseconds of the
// system's monotonic clock, comparable with other processes' readings of the same clock.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t end_requested = 0;

extern "C" void request_end(int)
{
    end_requested = 1;
}

struct Options
{
    long long seconds_ms = 4000;
    int interval_ms = 15;
    int threshold = 80;
    bool frames = false;
    std::string out;
    bool paint_root = false;
    unsigned long root_rgb[3] = { 0, 0, 0 };
};

struct Counts
{
    long long bright = 0;
    long long red = 0;
    long long black = 0;
};

long long now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count();
}

bool parse_int(std::string_view text, long long &value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parse_seconds(std::string_view text, long long &ms)
{
    // Whole or decimal seconds, read without the C library's locale.
    const size_t dot = text.find('.');
    long long whole = 0;
    if (!parse_int(text.substr(0, dot), whole) || whole < 0)
        return false;
    ms = whole * 1000;
    if (dot == std::string_view::npos)
        return true;
    std::string_view frac = text.substr(dot + 1);
    long long scale = 100;
    for (char c : frac) {
        if (c < '0' || c > '9')
            return false;
        ms += (c - '0') * scale;
        scale /= 10;
    }
    return true;
}

bool parse_options(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        long long v = 0;
        if (arg == "--frames") {
            o.frames = true;
        } else if (arg == "--seconds" && has_value) {
            if (!parse_seconds(argv[++i], o.seconds_ms))
                return false;
        } else if (arg == "--interval" && has_value) {
            if (!parse_int(argv[++i], v) || v < 1)
                return false;
            o.interval_ms = int(v);
        } else if (arg == "--threshold" && has_value) {
            if (!parse_int(argv[++i], v) || v < 0 || v > 255)
                return false;
            o.threshold = int(v);
        } else if (arg == "--out" && has_value) {
            o.out = argv[++i];
        } else if (arg == "--root" && has_value) {
            std::string_view rgb = argv[++i];
            for (int c = 0; c < 3; ++c) {
                const size_t comma = rgb.find(',');
                if (!parse_int(rgb.substr(0, comma), v) || v < 0 || v > 255)
                    return false;
                o.root_rgb[c] = static_cast<unsigned long>(v);
                rgb = comma == std::string_view::npos ? std::string_view() : rgb.substr(comma + 1);
            }
            o.paint_root = true;
        } else {
            return false;
        }
    }
    return true;
}

int shift_of(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// One channel scaled to 0..255 whatever the visual's mask width.
unsigned channel(unsigned long pixel, unsigned long mask, int shift)
{
    const unsigned long max = mask >> shift;
    if (max == 0)
        return 0;
    return unsigned(((pixel & mask) >> shift) * 255 / max);
}

// The pixels of one grabbed image (not owned).
class Frame
{
public:
    explicit Frame(const XImage *image)
        : _image(image)
        , _rs(shift_of(image->red_mask))
        , _gs(shift_of(image->green_mask))
        , _bs(shift_of(image->blue_mask))
    { }

    void rgb(int x, int y, unsigned &r, unsigned &g, unsigned &b) const
    {
        unsigned long p;
        if (_image->bits_per_pixel == 32 && _image->byte_order == LSBFirst) {
            std::uint32_t v;
            std::memcpy(&v, _image->data + y * _image->bytes_per_line + x * 4, 4);
            p = v;
        } else {
            p = XGetPixel(const_cast<XImage *>(_image), x, y);
        }
        r = channel(p, _image->red_mask, _rs);
        g = channel(p, _image->green_mask, _gs);
        b = channel(p, _image->blue_mask, _bs);
    }

    Counts count(unsigned threshold) const
    {
        Counts c;
        if (_image->bits_per_pixel == 32 && _image->byte_order == LSBFirst
            && _image->red_mask == 0xff0000 && _image->green_mask == 0xff00
            && _image->blue_mask == 0xff) {
            // The usual 24-bit visual, read straight from the buffer.
            for (int y = 0; y < _image->height; ++y) {
                const char *row = _image->data + y * _image->bytes_per_line;
                for (int x = 0; x < _image->width; ++x) {
                    std::uint32_t p;
                    std::memcpy(&p, row + x * 4, 4);
                    const unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                    c.bright += (g > threshold || b > threshold);
                    c.red += (r > 100);
                    c.black += (r < 16 && g < 16 && b < 16);
                }
            }
            return c;
        }
        for (int y = 0; y < _image->height; ++y) {
            for (int x = 0; x < _image->width; ++x) {
                unsigned r, g, b;
                rgb(x, y, r, g, b);
                if (g > threshold || b > threshold)
                    ++c.bright;
                if (r > 100)
                    ++c.red;
                if (r < 16 && g < 16 && b < 16)
                    ++c.black;
            }
        }
        return c;
    }

    void save_ppm(const std::string &path) const
    {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << _image->width << ' ' << _image->height << "\n255\n";
        std::vector<char> row(size_t(_image->width) * 3);
        for (int y = 0; y < _image->height; ++y) {
            for (int x = 0; x < _image->width; ++x) {
                unsigned r, g, b;
                rgb(x, y, r, g, b);
                row[size_t(x) * 3] = char(r);
                row[size_t(x) * 3 + 1] = char(g);
                row[size_t(x) * 3 + 2] = char(b);
            }
            out.write(row.data(), std::streamsize(row.size()));
        }
    }

private:
    const XImage *_image;
    int _rs, _gs, _bs;
};

// Grabs the root window, into one shared-memory image where the server offers it (a frame then
// costs no copy through the socket, which at 60 frames a second would take most of a core),
// otherwise with XGetImage.
class ScreenGrab
{
public:
    ScreenGrab(Display *display, Window root, unsigned width, unsigned height)
        : _display(display)
        , _root(root)
        , _width(width)
        , _height(height)
    {
        if (XShmQueryExtension(display))
            attach_shared();
    }
    ~ScreenGrab()
    {
        if (_image && !_shared)
            XDestroyImage(_image);
        if (_shared) {
            XShmDetach(_display, &_segment);
            XDestroyImage(_image);
            shmdt(_segment.shmaddr);
        }
    }
    ScreenGrab(const ScreenGrab &) = delete;
    ScreenGrab &operator=(const ScreenGrab &) = delete;

    // The screen now; valid until the next grab. Null when the screen cannot be read.
    const XImage *grab()
    {
        if (_shared)
            return XShmGetImage(_display, _root, _image, 0, 0, AllPlanes) ? _image : nullptr;
        if (_image)
            XDestroyImage(_image);
        _image = XGetImage(_display, _root, 0, 0, _width, _height, AllPlanes, ZPixmap);
        return _image;
    }

    const XImage *last() const { return _image; }

private:
    void attach_shared()
    {
        const int screen = DefaultScreen(_display);
        XImage *image = XShmCreateImage(_display, DefaultVisual(_display, screen),
                                        unsigned(DefaultDepth(_display, screen)), ZPixmap, nullptr,
                                        &_segment, _width, _height);
        if (!image)
            return;
        _segment.shmid
                = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * _height, IPC_CREAT | 0600);
        if (_segment.shmid < 0) {
            XDestroyImage(image);
            return;
        }
        _segment.shmaddr = image->data = static_cast<char *>(shmat(_segment.shmid, nullptr, 0));
        _segment.readOnly = False;
        // Marked for removal at once: the segment goes with the last process that detaches.
        const bool attached = _segment.shmaddr != reinterpret_cast<char *>(-1)
                              && XShmAttach(_display, &_segment);
        if (attached)
            XSync(_display, False);
        shmctl(_segment.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (_segment.shmaddr != reinterpret_cast<char *>(-1))
                shmdt(_segment.shmaddr);
            image->data = nullptr;
            XDestroyImage(image);
            return;
        }
        _image = image;
        _shared = true;
    }

    Display *_display;
    Window _root;
    unsigned _width, _height;
    XShmSegmentInfo _segment {};
    XImage *_image = nullptr;
    bool _shared = false;
};

void paint_root(Display *display, Window root, const unsigned long rgb[3])
{
    XColor colour {};
    colour.red = static_cast<unsigned short>(rgb[0] * 257);
    colour.green = static_cast<unsigned short>(rgb[1] * 257);
    colour.blue = static_cast<unsigned short>(rgb[2] * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
    XSetWindowBackground(display, root, colour.pixel);
    XClearWindow(display, root);
    XSync(display, False);
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    if (!parse_options(argc, argv, o)) {
        std::cerr << "usage: night_film [--seconds S] [--interval MS] [--threshold N] [--frames] "
                     "[--out DIR] [--root R,G,B]\n";
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "night_film: cannot open the display\n";
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    if (o.paint_root)
        paint_root(display, root, o.root_rgb);

    std::signal(SIGTERM, request_end);
    const long long start = now_ms();
    long long frames = 0, bright_frames = 0, first_bright_ms = -1, max_bright = 0;
    long long red_last = 0, red_max = 0;
    int kept = 0;
    auto screen = std::make_unique<ScreenGrab>(display, root, unsigned(attributes.width),
                                               unsigned(attributes.height));
    for (;;) {
        const long long t = now_ms();
        const XImage *image = screen->grab();
        if (!image) {
            std::cerr << "night_film: cannot read the screen\n";
            screen.reset();
            XCloseDisplay(display);
            return 2;
        }
        const Frame frame(image);
        const Counts c = frame.count(unsigned(o.threshold));
        ++frames;
        if (c.bright > 0) {
            ++bright_frames;
            if (first_bright_ms < 0)
                first_bright_ms = t;
            if (!o.out.empty() && kept < 5)
                frame.save_ppm(o.out + "/bright-" + std::to_string(t) + ".ppm");
            ++kept;
        }
        max_bright = std::max(max_bright, c.bright);
        red_last = c.red;
        red_max = std::max(red_max, c.red);
        if (o.frames)
            std::cout << "frame t=" << t << " bright=" << c.bright << " red=" << c.red
                      << " black=" << c.black << std::endl;
        if (t - start >= o.seconds_ms || end_requested)
            break;
        std::this_thread::sleep_until(
                Clock::time_point(std::chrono::milliseconds(t + o.interval_ms)));
    }
    if (!o.out.empty())
        Frame(screen->last()).save_ppm(o.out + "/last.ppm");
    screen.reset();
    XCloseDisplay(display);

    std::cout << "night_film: frames=" << frames << " bright_frames=" << bright_frames
              << " first_bright_t=" << first_bright_ms << " max_bright_pixels=" << max_bright
              << " red_last=" << red_last << " red_max=" << red_max << std::endl;
    return bright_frames > 0 ? 1 : 0;
}
