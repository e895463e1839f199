#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// XML from outside (a host's saved state, a user preset file) is read here rather than by the
// framework's parser, which copies an attribute value once for every character reference in it,
// keeps names as raw bytes that its writer does not write back whole, asserts on names that are not
// XML names and fetches files named in a DTD. This reader takes a strict subset of XML in time
// linear in its length.
namespace OutsideXml
{
// A saved state's text or a preset file larger than this is not read: real ones hold a few
// kilobytes.
constexpr size_t maxInputBytes = 1 << 20;

// An element as read: its tag, its attributes in document order (each name once) and its child
// elements. Text, comments and CDATA are passed over: neither a saved state nor a preset file has any.
struct Element
{
    juce::String tag;
    std::vector<std::pair<juce::String, juce::String>> attributes;
    std::vector<Element> children;

    // The value of the attribute named exactly `name`, or nullptr.
    const juce::String* findAttribute (const char* name) const;
};

// True when the bytes are UTF-8 as the standard has it: no overlong form, no surrogate, nothing
// beyond U+10FFFF, no sequence cut short. The framework's own check lets the first three through.
bool isUtf8 (const char* bytes, size_t size);

// The root element, or nothing when the text is not XML of the accepted kind: a prolog of white
// space, comments and processing instructions, then one element with ASCII names, quoted
// attributes (each name once per element), text, comments, CDATA, the five named and the numeric
// character references, nested at most 64 deep. Whatever follows the root element is ignored.
std::optional<Element> parse (const juce::String& text);
}   // namespace OutsideXml
