#pragma once

#include <cstdint>
#include <string>

// The host blob the framework wraps a saved state's text in: "VC2!", the text's length (four bytes,
// least significant first), the text, a closing 0.
inline std::string hostBlob (const std::string& text)
{
    std::string blob = "VC2!";
    const auto length = (uint32_t) text.size();
    for (int i = 0; i < 4; ++i)
        blob += (char) ((length >> (8 * i)) & 0xff);
    return blob + text + '\0';
}
