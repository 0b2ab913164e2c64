// Regional settings: GetLocaleInfoA for the environment's locale. The locale name
// (language[_TERRITORY][.codeset][@modifier]) is looked up in tables of our own, never through
// setlocale, so the answer is the same whichever locales the machine has generated.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "windows.h"

namespace {

// Languages that write the decimal separator as a comma; every other language uses the point.
constexpr const char* kCommaLanguages[] = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr", "gl",
    "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lb", "lt", "lv", "mk", "nb", "nl", "nn",
    "no", "oc", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tg", "tk", "tr", "uk", "uz", "vi",
};

// Territories where a language writes the other separator than it does at home.
struct TerritoryException {
  const char* Locale;  // language_TERRITORY
  char Separator;
};
constexpr TerritoryException kTerritoryExceptions[] = {
    {"de_CH", '.'}, {"de_LI", '.'}, {"it_CH", '.'}, {"en_DK", ','}, {"es_DO", '.'}, {"es_GT", '.'},
    {"es_HN", '.'}, {"es_MX", '.'}, {"es_NI", '.'}, {"es_PA", '.'}, {"es_PR", '.'}, {"es_SV", '.'},
    {"es_US", '.'},
};

// The locale name the C library would use for numbers: the first of these that is set.
std::string_view NumericLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "C";
}

char DecimalSeparatorOf(std::string_view name) {
  // language_TERRITORY without the codeset and the modifier.
  const std::string_view locale = name.substr(0, name.find_first_of(".@"));
  const std::string_view language = locale.substr(0, locale.find('_'));
  for (const TerritoryException& entry : kTerritoryExceptions)
    if (locale == entry.Locale) return entry.Separator;
  for (const char* comma : kCommaLanguages)
    if (language == comma) return ',';
  return '.';  // C, POSIX, en_US and the languages of the point
}

int WriteItem(const char* text, LPSTR data, int cchData) {
  const int needed = static_cast<int>(std::strlen(text)) + 1;
  if (cchData == 0) return needed;
  if (cchData < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(data, text, static_cast<size_t>(needed));
  return needed;
}

}  // namespace

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int cchData) {
  if (cchData < 0 || (cchData > 0 && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string_view name;
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT) {
    name = NumericLocaleName();
  } else if (locale == LOCALE_INVARIANT) {
    name = "C";
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (type != LOCALE_SDECIMAL) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const char separator[2] = {DecimalSeparatorOf(name), '\0'};
  return WriteItem(separator, data, cchData);
}
