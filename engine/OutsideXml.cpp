#include "OutsideXml.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Deeper than any state or preset file; keeps the recursive reading of hostile input off the end
// of the stack.
constexpr int maxDepth = 64;

struct NamedReference
{
    const char* name;   // with its ';'
    char character;
};

constexpr NamedReference namedReferences[] = {
    { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' }, { "lt;", '<' }, { "gt;", '>' }
};

bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isNameStart (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
bool isNameChar (char c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

int digitValue (char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the UTF-8 bytes of a text, which end at its zero byte. Every step moves on through the
// text, and every value is built by appending, so a text is read in time linear in its length.
class Reader
{
public:
    explicit Reader (const char* text) : p (text) {}

    std::optional<OutsideXml::Element> document()
    {
        for (;;)
        {
            skipSpaces();
            if (startsWith ("<!--"))
            {
                if (! skipPast ("<!--", "-->"))
                    return {};
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast ("<?", "?>"))
                    return {};
            }
            else
            {
                break;
            }
        }

        OutsideXml::Element root;
        if (*p != '<' || ! element (root, 1))
            return {};
        return root;
    }

private:
    const char* p;
    std::string value;   // the attribute value being read, kept to reuse its storage

    bool startsWith (const char* text) const
    {
        return std::strncmp (p, text, std::strlen (text)) == 0;
    }

    bool skipPast (const char* opening, const char* closing)
    {
        p += std::strlen (opening);
        const char* at = std::strstr (p, closing);
        if (at == nullptr)
            return false;
        p = at + std::strlen (closing);
        return true;
    }

    void skipSpaces()
    {
        while (isSpace (*p))
            ++p;
    }

    // A name's length, 0 when none starts here; `p` moves past it.
    size_t name()
    {
        const char* start = p;
        if (! isNameStart (*p))
            return 0;
        while (isNameChar (*p))
            ++p;
        return (size_t) (p - start);
    }

    bool element (OutsideXml::Element& element, int depth)
    {
        if (depth > maxDepth)
            return false;

        ++p;   // '<'
        const char* tagStart = p;
        const size_t tagLength = name();
        if (tagLength == 0)
            return false;
        element.tag = juce::String::fromUTF8 (tagStart, (int) tagLength);

        for (;;)
        {
            skipSpaces();
            if (startsWith ("/>"))
            {
                p += 2;
                return namesAreUnique (element);
            }
            if (*p == '>')
            {
                ++p;
                return namesAreUnique (element) && content (element, tagStart, tagLength, depth);
            }
            if (! attribute (element))
                return false;
        }
    }

    // The framework's readers take the first of a repeated attribute and its writer the last, so a
    // file holding one does not read back as it was written.
    static bool namesAreUnique (const OutsideXml::Element& element)
    {
        std::vector<const juce::String*> names;
        names.reserve (element.attributes.size());
        for (const auto& attribute : element.attributes)
            names.push_back (&attribute.first);
        std::sort (names.begin(), names.end(), [] (const juce::String* a, const juce::String* b) { return *a < *b; });
        return std::adjacent_find (names.begin(), names.end(),
                                   [] (const juce::String* a, const juce::String* b) { return *a == *b; })
               == names.end();
    }

    bool attribute (OutsideXml::Element& element)
    {
        const char* nameStart = p;
        const size_t nameLength = name();
        if (nameLength == 0)
            return false;

        skipSpaces();
        if (*p != '=')
            return false;
        ++p;
        skipSpaces();

        const char quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;

        value.clear();
        for (;;)
        {
            const char c = *p;
            if (c == 0)
                return false;
            if (c == quote)
            {
                ++p;
                break;
            }
            if (c == '&')
            {
                if (! reference (value))
                    return false;
            }
            else
            {
                value += c;
                ++p;
            }
        }

        element.attributes.emplace_back (juce::String::fromUTF8 (nameStart, (int) nameLength),
                                         juce::String::fromUTF8 (value.data(), (int) value.size()));
        return true;
    }

    // Text, comments and CDATA are passed over; child elements are read; the closing tag must
    // repeat the opening one.
    bool content (OutsideXml::Element& element, const char* tag, size_t tagLength, int depth)
    {
        std::string skipped;
        for (;;)
        {
            const char c = *p;
            if (c == 0)
                return false;

            if (c == '&')
            {
                skipped.clear();
                if (! reference (skipped))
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
                const char* closing = p;
                if (name() != tagLength || std::strncmp (closing, tag, tagLength) != 0)
                    return false;
                skipSpaces();
                if (*p != '>')
                    return false;
                ++p;
                return true;
            }
            else
            {
                element.children.emplace_back();
                if (! this->element (element.children.back(), depth + 1))
                    return false;
            }
        }
    }

    // "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" (in any case) or a numeric reference to a code
    // point, appended to `out` in UTF-8. Surrogates are among them: the framework's writer refers to
    // every character outside ASCII by number, and a text from a UTF-16 file may hold a lone one.
    bool reference (std::string& out)
    {
        ++p;   // '&'
        for (const auto& named : namedReferences)
        {
            const size_t length = std::strlen (named.name);
            size_t i = 0;
            while (i < length && p[i] != 0 && (char) std::tolower ((unsigned char) p[i]) == named.name[i])
                ++i;
            if (i == length)
            {
                p += length;
                out += named.character;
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
        for (int digit; (digit = digitValue (*p, hex)) >= 0; ++p)
        {
            if (++digits > 8)
                return false;
            code = code * (hex ? 16 : 10) + digit;
        }

        if (digits == 0 || *p != ';' || code < 1 || code > 0x10ffff)
            return false;
        ++p;

        char encoded[4];
        juce::CharPointer_UTF8 writer (encoded);
        writer.write ((juce::juce_wchar) code);
        out.append (encoded, (size_t) (writer.getAddress() - encoded));
        return true;
    }
};
}   // namespace

namespace OutsideXml
{
const juce::String* Element::findAttribute (const char* name) const
{
    for (const auto& attribute : attributes)
        if (attribute.first == name)
            return &attribute.second;
    return nullptr;
}

bool isUtf8 (const char* bytes, size_t size)
{
    const auto* b = reinterpret_cast<const unsigned char*> (bytes);
    const auto* end = b + size;
    while (b < end)
    {
        const unsigned lead = *b++;
        if (lead < 0x80)
            continue;

        int extra = 0;
        uint32_t code = 0;
        uint32_t smallest = 0;
        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extra = 1;
            code = lead & 0x1f;
            smallest = 0x80;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            code = lead & 0x0f;
            smallest = 0x800;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            code = lead & 0x07;
            smallest = 0x10000;
        }
        else
        {
            return false;
        }

        if (end - b < extra)
            return false;
        for (int i = 0; i < extra; ++i, ++b)
        {
            if ((*b & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (*b & 0x3fu);
        }

        if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }
    return true;
}

std::optional<Element> parse (const juce::String& text)
{
    return Reader (text.toRawUTF8()).document();
}
}   // namespace OutsideXml
