// Sets an environment variable for the length of a test and puts the old value back. Setting TZ
// also makes the C library read it again.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace velmarq::engine::test {

class EnvScope {
  public:
    EnvScope(const char* name, const std::string& value) : name_(name) {
        if (const char* old = ::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
        ::tzset();
    }
    ~EnvScope() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
        ::tzset();
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace velmarq::engine::test
