#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// XML from outside (a host's saved state, a user preset file) is screened before the framework's
// parser sees it.
namespace OutsideXml
{
// The parsed document, or nullptr when the text is not XML that the framework's parser reads
// quietly and completely.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
} // namespace OutsideXml
