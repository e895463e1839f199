#include "ExternalDrag.h"

namespace od
{
bool startExternalFileDrag (const ExternalFileDrag& drag, const juce::File& file, juce::Component& source,
                            platform::DragOutEnded onEnd)
{
    return drag != nullptr && drag (file, source, std::move (onEnd));
}

std::optional<juce::File> DragFileGesture::takeFile (const std::function<juce::File()>& provider)
{
    if (fileTaken || provider == nullptr)
        return {};

    const auto file = provider();
    if (! file.existsAsFile())
        return {};

    fileTaken = true;
    return file;
}
}   // namespace od
