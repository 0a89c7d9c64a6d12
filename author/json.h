/*
 * Quotes text as a JSON string literal for the command-line tools, escaping quotes, backslashes
 * and control bytes and copying every byte from 0x20 up unchanged, so UTF-8 passes through.
 */
#pragma once

#include <cstdio>
#include <string>

// JSON text for the two tools' output: strings quoted and escaped, UTF-8 passed through.
inline std::string JsonString(const std::string &text) {
    std::string out = "\"";
    for (const char byte : text) {
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(byte) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += byte;
            }
        }
    }
    return out + "\"";
}
