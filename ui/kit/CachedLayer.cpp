#include "CachedLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace
{
// A layer's pixels in memory mapped for them alone rather than taken from the heap, so that they go
// back to the system with the image. glibc keeps a large block freed to its heap for later (after the
// first one it raises the size from which it maps blocks of their own), so with heap pixels a host's
// memory stayed up after the window closed and grew as it reopened.
class MappedPixelData : public juce::ImagePixelData
{
public:
    MappedPixelData (juce::Image::PixelFormat pixelFormatToUse, int w, int h)
        : ImagePixelData (pixelFormatToUse, w, h),
          pixelStride (pixelFormatToUse == juce::Image::RGB ? 3 : (pixelFormatToUse == juce::Image::ARGB ? 4 : 1)),
          lineStride ((pixelStride * juce::jmax (1, w) + 3) & ~3),
          bytes ((size_t) lineStride * (size_t) juce::jmax (1, h))
    {
        // Mapped pages start cleared.
        void* mapped = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        pixels = static_cast<juce::uint8*> (mapped);
    }

    ~MappedPixelData() override { munmap (pixels, bytes); }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t) x * (size_t) pixelStride + (size_t) y * (size_t) lineStride;
        bitmap.data = pixels + offset;
        bitmap.size = bytes - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto* copy = new MappedPixelData (pixelFormat, width, height);
        std::memcpy (copy->pixels, pixels, bytes);
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override;

private:
    const int pixelStride, lineStride;
    const size_t bytes;
    juce::uint8* pixels = nullptr;
};

struct MappedImageType : juce::ImageType
{
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat format, int width, int height, bool) const override
    {
        return *new MappedPixelData (format, width, height);
    }

    int getTypeID() const override { return 0x4d4c5659; }
};

std::unique_ptr<juce::ImageType> MappedPixelData::createType() const
{
    return std::make_unique<MappedImageType>();
}

// The images of named layers, each kept while a layer of some window holds it and let go with the
// last one. JUCE's ImageCache would keep them a few seconds longer, for a window reopened at once,
// but its timer, still running when a plug-in's framework shuts down on the host's thread, asserts
// as it is destroyed there.
struct SharedLayers : juce::DeletedAtShutdown
{
    struct Entry
    {
        const char* name;
        CachedLayer::Build build;
        juce::Image image;
    };

    juce::Image find (const char* name, const CachedLayer::Build& build) const
    {
        for (const auto& entry : entries)
            if (std::strcmp (entry.name, name) == 0 && entry.build == build)
                return entry.image;
        return {};
    }

    void add (const char* name, const CachedLayer::Build& build, const juce::Image& image)
    {
        entries.push_back ({ name, build, image });
    }

    // Lets go of the images no layer holds any more.
    void releaseUnheld()
    {
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [] (const Entry& entry) { return entry.image.getReferenceCount() <= 1; }),
                       entries.end());
    }

    ~SharedLayers() override { clearSingletonInstance(); }

    std::vector<Entry> entries;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedLayers)
};

JUCE_IMPLEMENT_SINGLETON (SharedLayers)

// The component's origin in the pixels of the window it is painted in: taken through every
// position and transform between it and its top-level component, whose origin is the window's,
// then scaled as the window scales that component (the context's scale over theirs).
juce::Point<float> originInPixels (const juce::Component& component, float pixelScale)
{
    const auto& top = *component.getTopLevelComponent();
    const auto origin = top.getLocalPoint (&component, juce::Point<float>());
    const auto unit = top.getLocalPoint (&component, juce::Point<float> (1.0f, 0.0f)) - origin;
    const auto pixels = origin * (pixelScale / unit.getDistanceFromOrigin());
    // To a 256th of a pixel, the renderer's own step, so that rounding in the transforms does not
    // set a layer that lies on the grid a hair beside it.
    return { std::round (pixels.x * 256.0f) / 256.0f, std::round (pixels.y * 256.0f) / 256.0f };
}
}   // namespace

CachedLayer::~CachedLayer()
{
    // The last window of a size closing takes that size's images with it.
    image = {};
    if (name != nullptr)
        if (auto* shared = SharedLayers::getInstanceWithoutCreating())
            shared->releaseUnheld();
}

void CachedLayer::draw (juce::Graphics& g, const juce::Component& component, juce::int64 key, const Painter& paintLayer)
{
    const auto size = component.getLocalBounds();
    if (size.isEmpty())
        return;

    // The image carries the fraction of a pixel at which the component's origin falls, so that the
    // copy is a plain blit landing on the very pixels the layer would have painted.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto origin = originInPixels (component, scale);
    const Build wanted { size, scale, { origin.x - std::floor (origin.x), origin.y - std::floor (origin.y) }, key };

    if (! image.isValid() || ! (built == wanted))
    {
        built = wanted;
        image = {};
        auto* shared = name != nullptr ? SharedLayers::getInstance() : nullptr;
        if (shared != nullptr)
        {
            // The image this layer held goes now unless another window holds it: a window dragged
            // through many sizes leaves no trail of them behind.
            shared->releaseUnheld();
            image = shared->find (name, wanted);
        }
        if (! image.isValid())
        {
            image = buildImage (wanted, paintLayer);
            if (shared != nullptr)
                shared->add (name, wanted, image);
        }
    }

    // At low resampling quality the renderer rounds a translation that the transforms' rounding
    // left a hair off the grid to the nearest pixel, rather than resampling the whole image.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::translation (-wanted.offset).scaled (1.0f / scale));
}

juce::Image CachedLayer::buildImage (const Build& wanted, const Painter& paintLayer) const
{
    // An opaque layer whose edges fall between pixels keeps those pixels partly transparent, as an
    // edge drawn straight onto the window would be.
    const float width = (float) wanted.size.getWidth() * wanted.scale + wanted.offset.x;
    const float height = (float) wanted.size.getHeight() * wanted.scale + wanted.offset.y;
    const bool onWholePixels = wanted.offset.isOrigin() && width == std::floor (width) && height == std::floor (height);
    juce::Image pixels (onWholePixels ? format : juce::Image::ARGB, (int) std::ceil (width), (int) std::ceil (height), true,
                        MappedImageType());
    // Painted in bands of rows. JUCE sizes a path's edge table for all of the path's rows by its
    // busiest row, and a long wobbly line crosses the rows it runs along hundreds of times: the
    // window's frame took tables of up to 17 MB at 2000 wide, which the heap kept after the build.
    // A band's clip on whole pixels keeps each table to the band's rows; the pixels are the same
    // but for rounding where a band's edge cuts a path.
    constexpr int bandRows = 256;
    for (int top = 0; top < pixels.getHeight(); top += bandRows)
    {
        juce::Graphics layer (pixels);
        layer.reduceClipRegion (0, top, pixels.getWidth(), bandRows);
        layer.addTransform (juce::AffineTransform::scale (wanted.scale).translated (wanted.offset));
        paintLayer (layer);
    }
    return pixels;
}
