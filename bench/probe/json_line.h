// One JSON object written on one line, for the measurement programs' machine-read output. Strings
// are taken as UTF-8; bytes that are not valid UTF-8 (damaged files) are written as U+FFFD, so the
// line is always valid JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmarq::bench {

// The text as a quoted JSON string.
std::string JsonString(std::string_view text);

class JsonObject {
  public:
    JsonObject& add(std::string_view key, std::string_view text);
    JsonObject& add(std::string_view key, const char* text) {
        return add(key, std::string_view(text));
    }
    JsonObject& add(std::string_view key, std::uint64_t number);
    JsonObject& add(std::string_view key, double number);
    JsonObject& add(std::string_view key, const JsonObject& inner);
    std::string str() const { return "{" + members_ + "}"; }

  private:
    void addRaw(std::string_view key, std::string_view value);
    std::string members_;
};

}  // namespace velmarq::bench
