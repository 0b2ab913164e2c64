// The regional settings of a test: LC_ALL, LC_NUMERIC and LANG set for one case (null unsets a
// variable) and put back as they were afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace qm::testing {

class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* all, const char* numeric, const char* lang) {
    const char* values[3] = {all, numeric, lang};
    for (size_t i = 0; i < 3; ++i) {
      const char* old = std::getenv(kNames[i]);
      saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
      Set(kNames[i], values[i]);
    }
  }
  ~LocaleEnvironment() {
    for (size_t i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

 private:
  static void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::optional<std::string> saved_[3];
};

}  // namespace qm::testing
