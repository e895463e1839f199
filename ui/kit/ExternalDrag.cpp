#include "ExternalDrag.h"

namespace od
{
bool performExternalFileDrag (const juce::File& file, juce::Component& source, std::function<void()> onEnd)
{
    return juce::DragAndDropContainer::performExternalDragDropOfFiles (juce::StringArray (file.getFullPathName()), false,
                                                                       &source, std::move (onEnd));
}

ExternalFileDrag& externalFileDrag()
{
    static ExternalFileDrag drag = performExternalFileDrag;
    return drag;
}

bool startExternalFileDrag (const juce::File& file, juce::Component& source, std::function<void()> onEnd)
{
    auto drag = externalFileDrag();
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
