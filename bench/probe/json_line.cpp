/*
 * Builds the text of a JSON object member by member. Each add turns its value into JSON and hands
 * it to addRaw, which appends it to members_; str() puts the braces around the result.
 */
#include "bench/probe/json_line.h"

#include <cstdio>

#include "store/model/utf.h"

namespace velmarq::bench {

std::string JsonString(std::string_view text) {
    namespace utf = store::utf;
    std::string out = "\"";
    // decodeNext moves pos forward, so the loop has no step of its own.
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = utf::decodeNext(text, pos);
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp < 0x20 || cp == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(cp));
            out += escaped;
        } else {
            utf::appendUtf8(out, cp);
        }
    }
    return out + "\"";
}

JsonObject& JsonObject::add(std::string_view key, std::string_view text) {
    addRaw(key, JsonString(text));
    return *this;
}

JsonObject& JsonObject::add(std::string_view key, std::uint64_t number) {
    addRaw(key, std::to_string(number));
    return *this;
}

JsonObject& JsonObject::add(std::string_view key, double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", number);
    addRaw(key, text);
    return *this;
}

// Copies the inner object's text as it stands; members added to it later do not appear here.
JsonObject& JsonObject::add(std::string_view key, const JsonObject& inner) {
    addRaw(key, inner.str());
    return *this;
}

// The value goes in unescaped, so callers must pass finished JSON.
void JsonObject::addRaw(std::string_view key, std::string_view value) {
    if (!members_.empty())
        members_ += ',';
    members_ += JsonString(key);
    members_ += ':';
    members_ += value;
}

}  // namespace velmarq::bench
