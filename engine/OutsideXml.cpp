#include "OutsideXml.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Deeper than any state or preset file; keeps the recursive parsing and copying of hostile input
// off the end of the stack.
constexpr int maxXmlDepth = 64;

// Accepts only XML that the framework's parser reads quietly and completely: it asserts on names
// that are not XML names, reads past the end of some broken character references, hangs on a
// processing instruction followed by text inside an element, and fetches files named in a DTD.
// Accepted: a prolog of white space, comments and processing instructions, then one element with
// ASCII names, quoted attributes (each name once per element), text, comments, CDATA and the five
// named and the numeric character references. Whatever follows the root element is ignored, as the
// parser does.
class XmlScreen
{
public:
    explicit XmlScreen (juce::String::CharPointerType text) : p (text) {}

    bool accepts()
    {
        for (;;)
        {
            skipSpaces();
            if (startsWith ("<!--"))
            {
                if (! skipPast ("<!--", "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast ("<?", "?>"))
                    return false;
            }
            else
            {
                return *p == '<' && element (1);
            }
        }
    }

private:
    juce::String::CharPointerType p;

    static bool isSpace (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isNameStart (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
    static bool isNameChar (juce::juce_wchar c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

    bool startsWith (const char* text) const
    {
        return p.compareUpTo (juce::CharPointer_ASCII (text), (int) std::strlen (text)) == 0;
    }

    bool skipPast (const char* opening, const char* closing)
    {
        p += (int) std::strlen (opening);
        const int at = p.indexOf (juce::CharPointer_ASCII (closing));
        if (at < 0)
            return false;
        p += at + (int) std::strlen (closing);
        return true;
    }

    void skipSpaces()
    {
        while (isSpace (*p))
            ++p;
    }

    // A name, which must end on an ASCII character: the parser's names run on through letters
    // outside ASCII, and both must end at the same place.
    juce::String name()
    {
        const auto start = p;
        if (! isNameStart (*p))
            return {};
        while (isNameChar (*p))
            ++p;
        if (*p >= 0x80)
            return {};
        return juce::String (start, p);
    }

    bool element (int depth)
    {
        if (depth > maxXmlDepth)
            return false;

        ++p;   // '<'
        const auto tag = name();
        if (tag.isEmpty())
            return false;

        std::vector<juce::String> attributeNames;
        for (;;)
        {
            skipSpaces();
            if (startsWith ("/>"))
            {
                p += 2;
                return namesAreUnique (attributeNames);
            }
            if (*p == '>')
            {
                ++p;
                return namesAreUnique (attributeNames) && content (tag, depth);
            }
            if (! attribute (attributeNames))
                return false;
        }
    }

    // The parser keeps a repeated attribute twice: its readers take the first, while the framework's
    // writer keeps the last, so a saved state would not load back as it was.
    static bool namesAreUnique (std::vector<juce::String>& names)
    {
        std::sort (names.begin(), names.end());
        return std::adjacent_find (names.begin(), names.end()) == names.end();
    }

    bool attribute (std::vector<juce::String>& names)
    {
        // A value tree decodes an attribute named "base64:..." as binary data, allocating whatever
        // size its text claims; neither a saved state nor a preset file holds one.
        const auto attributeName = name();
        if (attributeName.isEmpty() || attributeName.startsWith ("base64:"))
            return false;
        names.push_back (attributeName);

        skipSpaces();
        if (*p != '=')
            return false;
        ++p;
        skipSpaces();

        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;

        for (;;)
        {
            const auto c = *p;
            if (c == 0)
                return false;
            if (c == quote)
            {
                ++p;
                return true;
            }
            if (c == '&')
            {
                if (! reference())
                    return false;
            }
            else
            {
                ++p;
            }
        }
    }

    bool content (const juce::String& tag, int depth)
    {
        for (;;)
        {
            const auto c = *p;
            if (c == 0)
                return false;

            if (c == '&')
            {
                if (! reference())
                    return false;
            }
            else if (c != '<')
            {
                ++p;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("<!--", "-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("<![CDATA[", "]]>"))
                    return false;
            }
            else if (startsWith ("</"))
            {
                p += 2;
                if (name() != tag)
                    return false;
                skipSpaces();
                if (*p != '>')
                    return false;
                ++p;
                return true;
            }
            else if (! element (depth + 1))
            {
                return false;
            }
        }
    }

    // "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" (in any case, as the parser reads them) or a
    // numeric reference to a code point. Surrogates are among them: the framework's writer refers to
    // every character outside ASCII by number, and a text read from outside may hold a lone one.
    bool reference()
    {
        ++p;   // '&'
        for (auto* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const int length = (int) std::strlen (named);
            if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (named), length) == 0)
            {
                p += length;
                return true;
            }
        }

        if (*p != '#')
            return false;
        ++p;

        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;

        int64_t code = 0;
        int digits = 0;
        for (;; ++p)
        {
            const auto c = *p;
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue (c)
                                  : (c >= '0' && c <= '9' ? (int) (c - '0') : -1);
            if (digit < 0)
                break;
            if (++digits > 8)
                return false;
            code = code * (hex ? 16 : 10) + digit;
        }

        if (digits == 0 || *p != ';')
            return false;
        ++p;
        return code >= 1 && code <= 0x10ffff;
    }
};
} // namespace

namespace OutsideXml
{
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    if (! XmlScreen (text.getCharPointer()).accepts())
        return {};
    return juce::parseXML (text);
}
} // namespace OutsideXml
