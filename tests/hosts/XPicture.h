#pragma once

// What a window shows on the X server, the windows inside it included: one 24-bit RGB value a pixel,
// read back through a display connection of the check's own.
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

// In a namespace: Xrender's headers, which JUCE includes, name an X type Picture.
namespace XDisplayChecks
{
struct Picture
{
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;

    // The window's top left area of the given size, as the server has it once the display's requests
    // so far are done; an empty picture when the server has none to give (an unmapped window).
    static Picture of (Display* display, ::Window window, int width, int height)
    {
        XSync (display, False);
        auto* image = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};

        Picture picture { width, height, {} };
        picture.pixels.reserve ((size_t) width * (size_t) height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.pixels.push_back (XGetPixel (image, x, y) & 0xffffff);
        XDestroyImage (image);
        return picture;
    }

    bool operator!= (const Picture& other) const { return pixels != other.pixels; }

    bool differsWithin (const Picture& other, juce::Rectangle<int> area) const
    {
        if (other.width != width || other.height != height)
            return true;
        for (int y = area.getY(); y < juce::jmin (area.getBottom(), height); ++y)
            for (int x = area.getX(); x < juce::jmin (area.getRight(), width); ++x)
                if (pixels[(size_t) (y * width + x)] != other.pixels[(size_t) (y * width + x)])
                    return true;
        return false;
    }

    int count (unsigned long rgb) const
    {
        int n = 0;
        for (auto pixel : pixels)
            n += pixel == rgb ? 1 : 0;
        return n;
    }

    void writePng (const juce::File& file) const
    {
        juce::Image image (juce::Image::RGB, juce::jmax (1, width), juce::jmax (1, height), true);
        for (int y = 0; y < height && ! pixels.empty(); ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000 | pixels[(size_t) (y * width + x)])));
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }
};
}   // namespace XDisplayChecks
