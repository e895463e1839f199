// How long a window on the display in DISPLAY takes to show what a person's action changes: from the
// action's X request to the changed pixels on the X server, read back (XGetImage of the root window)
// every half millisecond. Prints the median in milliseconds, with the fastest and the slowest.
//
//   melvaro_screen_latency clicks COUNT RX RY RW RH X1 Y1 X2 Y2
//       clicks (XTest) at X1 Y1 and X2 Y2 in turn, each timed until the region changes
//   melvaro_screen_latency map COUNT RX RY RW RH WINDOW
//       unmaps and maps WINDOW again, each time timed until the region shows what it showed before
//
// Points and regions are in screen coordinates; the region should hold still while nothing happens
// (each action waits until it has shown the same pixels for 300 ms).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using Pixels = std::vector<char>;

constexpr auto pollInterval = std::chrono::microseconds (500);
constexpr auto settleTime = std::chrono::milliseconds (300);
constexpr auto settleLimit = std::chrono::seconds (10);
constexpr auto changeLimit = std::chrono::seconds (5);

struct ScreenArea
{
    int x, y, w, h;
};

Pixels grab (Display* display, const ScreenArea& r)
{
    auto* image = XGetImage (display, DefaultRootWindow (display), r.x, r.y, (unsigned) r.w, (unsigned) r.h, AllPlanes,
                             ZPixmap);
    if (image == nullptr)
        return {};
    Pixels pixels (image->data, image->data + image->bytes_per_line * image->height);
    XDestroyImage (image);
    return pixels;
}

// Waits until the region has shown the same pixels for settleTime; returns them.
Pixels settled (Display* display, const ScreenArea& r)
{
    const auto deadline = Clock::now() + settleLimit;
    auto pixels = grab (display, r);
    auto since = Clock::now();
    while (Clock::now() - since < settleTime && Clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        auto now = grab (display, r);
        if (now != pixels)
        {
            pixels = std::move (now);
            since = Clock::now();
        }
    }
    return pixels;
}

// Milliseconds from `start` until the region's pixels satisfy `done`; negative when they never do.
template <typename Done>
double timeUntil (Display* display, const ScreenArea& r, Clock::time_point start, Done done)
{
    while (Clock::now() - start < changeLimit)
    {
        if (done (grab (display, r)))
            return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
        std::this_thread::sleep_for (pollInterval);
    }
    return -1.0;
}

double clickOnce (Display* display, const ScreenArea& r, int x, int y)
{
    XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
    XSync (display, False);
    const auto before = settled (display, r);
    const auto start = Clock::now();
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XFlush (display);
    return timeUntil (display, r, start, [&] (const Pixels& now) { return now != before; });
}

double mapOnce (Display* display, const ScreenArea& r, Window window)
{
    const auto shown = settled (display, r);
    XUnmapWindow (display, window);
    XSync (display, False);
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    const auto start = Clock::now();
    XMapWindow (display, window);
    XFlush (display);
    return timeUntil (display, r, start, [&] (const Pixels& now) { return now == shown; });
}

int usage()
{
    std::fprintf (stderr, "usage: melvaro_screen_latency clicks COUNT RX RY RW RH X1 Y1 X2 Y2\n"
                          "       melvaro_screen_latency map COUNT RX RY RW RH WINDOW\n");
    return 2;
}
}   // namespace

int main (int argc, char** argv)
{
    if (argc < 7)
        return usage();
    const std::string mode = argv[1];
    const int count = std::atoi (argv[2]);
    const ScreenArea region { std::atoi (argv[3]), std::atoi (argv[4]), std::atoi (argv[5]), std::atoi (argv[6]) };
    if ((mode == "clicks" && argc != 11) || (mode == "map" && argc != 8) || (mode != "clicks" && mode != "map")
        || count < 1)
        return usage();

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "could not open the display\n");
        return 1;
    }

    std::vector<double> times;
    int missed = 0;
    for (int i = 0; i < count; ++i)
    {
        double ms = 0.0;
        if (mode == "clicks")
            ms = i % 2 == 0 ? clickOnce (display, region, std::atoi (argv[7]), std::atoi (argv[8]))
                            : clickOnce (display, region, std::atoi (argv[9]), std::atoi (argv[10]));
        else
            ms = mapOnce (display, region, (Window) std::strtoul (argv[7], nullptr, 0));

        if (ms < 0.0)
            ++missed;
        else
            times.push_back (ms);
    }
    XCloseDisplay (display);

    if (times.empty())
    {
        std::printf ("the region never changed\n");
        return 1;
    }
    std::sort (times.begin(), times.end());
    std::printf ("%.0f ms (%.0f to %.0f", times[times.size() / 2], times.front(), times.back());
    if (missed > 0)
        std::printf (", %d of %d never shown within 5 s", missed, count);
    std::printf (")\n");
    return 0;
}
