// GetLocaleInfoA: the decimal separator of the environment's locale, from the platform's own
// table (the cases name locales a machine need not have generated), and the buffer contract.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/locale_environment.h"

namespace {

using qm::testing::LocaleEnvironment;

// The return value counts the terminator, so 2 means one separator character plus its zero byte.
// Any other result becomes "failed", which matches no expected separator, so a failed lookup shows
// up as an ordinary mismatch in the table test.
std::string Separator(LCID locale = LOCALE_USER_DEFAULT) {
  char text[8] = "?";
  if (GetLocaleInfoA(locale, LOCALE_SDECIMAL, text, sizeof text) != 2) return "failed";
  return text;
}

TEST(Locale, DecimalSeparatorOfTheEnvironmentsLocale) {
  // A null entry stands for a variable that is not set, while "" is set but empty. The last row,
  // for example, has both LC_ALL and LC_NUMERIC empty and must fall through to it_IT in LANG,
  // giving a comma.
  const struct {
    const char *All, *Numeric, *Lang;
    const char* Separator;
  } cases[] = {
      {nullptr, nullptr, nullptr, "."},         {"C", nullptr, nullptr, "."},
      {"C.UTF-8", nullptr, nullptr, "."},       {"POSIX", nullptr, nullptr, "."},
      {"en_US.UTF-8", nullptr, nullptr, "."},   {"en_GB", nullptr, nullptr, "."},
      {"ja_JP.eucJP", nullptr, nullptr, "."},   {"de_DE.UTF-8", nullptr, nullptr, ","},
      {"de_DE@euro", nullptr, nullptr, ","},    {"fr_CA.UTF-8", nullptr, nullptr, ","},
      {"ru_RU.KOI8-R", nullptr, nullptr, ","},  {"pt_BR", nullptr, nullptr, ","},
      {"de_CH.UTF-8", nullptr, nullptr, "."},   {"es_MX.UTF-8", nullptr, nullptr, "."},
      {"es_ES.UTF-8", nullptr, nullptr, ","},   {"en_DK.UTF-8", nullptr, nullptr, ","},
      // LC_ALL before LC_NUMERIC before LANG; an empty variable counts as unset.
      {nullptr, "de_DE.UTF-8", "en_US.UTF-8", ","}, {"en_US.UTF-8", "de_DE.UTF-8", "de_DE", "."},
      {nullptr, nullptr, "nl_NL", ","},         {"", "", "it_IT.UTF-8", ","},
  };
  for (const auto& c : cases) {
    // Has to exist before Separator() runs, because the default locale is looked up from these
    // variables.
    const LocaleEnvironment variables(c.All, c.Numeric, c.Lang);
    EXPECT_EQ(Separator(), c.Separator) << (c.All ? c.All : "-") << " / " << (c.Numeric ? c.Numeric : "-") << " / "
                                        << (c.Lang ? c.Lang : "-");
    // The invariant locale must ignore the environment: even in the de_DE rows it stays a point.
    EXPECT_EQ(Separator(LOCALE_INVARIANT), ".");
  }
}

TEST(Locale, BufferContractAndRefusals) {
  const LocaleEnvironment variables("de_DE.UTF-8", nullptr, nullptr);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0), 2);  // the size needed
  char text[2] = {'x', 'x'};
  // Cleared first so that the error read below can only come from the call under test.
  SetLastError(0);
  // One byte cannot hold both the comma and its terminator, so the call fails instead of cutting
  // the text short.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 2), 2);
  EXPECT_STREQ(text, ",");
  // The two refusals are told apart by error code: an unknown information type is a flags error,
  // an unknown locale a parameter error.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, text, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(GetLocaleInfoA(0x1234, LOCALE_SDECIMAL, text, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null buffer is accepted only together with size 0, the size query above.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 2), 0);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, -1), 0);
}

}  // namespace
