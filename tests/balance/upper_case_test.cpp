#include "balance/upper_case.h"

#include <gtest/gtest.h>

namespace balance {
namespace {

struct UpperCase {
  const char* name;
  std::u16string_view text;
  std::u16string_view upper;
};

// The native build must give what Windows gives for each of these.
const UpperCase kUpperCases[] = {
    {"ASCII", u"Balance_after=1.5 az{}", u"BALANCE_AFTER=1.5 AZ{}"},
    {"Latin-1", u"\u00e0\u00ff\u00df", u"\u00c0\u0178\u00df"},
    {"Cyrillic", u"ёлка Иванов щ", u"ЁЛКА ИВАНОВ Щ"},
    {"Greek, final sigma stays", u"\u03b1\u03c3\u03c2", u"\u0391\u03a3\u03c2"},
    // Characters whose Unicode capital is an ASCII letter or is shared with
    // another small letter: Windows leaves them alone.
    {"dotless i", u"\u0131", u"\u0131"},
    {"long s", u"u\u017fername=", u"U\u017fERNAME="},
    {"Kelvin sign and micro sign", u"\u212a\u00b5", u"\u212a\u00b5"},
    {"title-case digraph", u"\u01c5\u01c6", u"\u01c5\u01c4"},
    {"pairs map as one character", u"\U0001D41A\U00010428", u"\U0001D41A\U00010400"},
    {"lone halves unchanged", std::u16string_view(u"\xDC28\xD801", 2), std::u16string_view(u"\xDC28\xD801", 2)},
    {"NUL kept", std::u16string_view(u"a\0b", 3), std::u16string_view(u"A\0B", 3)},
};

TEST(UpperCased, MapsOneUnitToOneUnitLikeWindows) {
  for (const UpperCase& c : kUpperCases) {
    EXPECT_EQ(UpperCased(c.text), c.upper) << c.name;
  }
}

}  // namespace
}  // namespace balance
