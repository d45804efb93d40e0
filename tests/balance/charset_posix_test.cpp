// The native build decodes every charset of the table itself. A charset added
// to the table without a native decoder would pass every other test (its
// record says only that Windows, or Wine, lacks the page) and then decode
// byte for character here, as an unknown charset does.
#include <gtest/gtest.h>

#include "balance/charset.h"

namespace balance {
namespace {

// DecodeCodePage answers nullopt exactly where the native build has no
// decoder for the page: no UTF decoder, no recorded single-byte table, no
// recorded double-byte page with its iconv name, no iconv name that iconv
// opens. The bytes are any bytes: only the answer's presence counts.
TEST(NativeCharsets, EveryCharsetOfTheTableHasANativeDecoder) {
  for (const CharsetNames& entry : KnownCharsets()) {
    EXPECT_TRUE(DecodeCodePage(entry.charset.codePage, "Balance_after=1"))
        << *entry.names.begin() << " (code page " << entry.charset.codePage
        << "): no native decoder. Record it under Wine with tools/dump_code_pages; a double-byte page, or one that "
           "Wine lacks, also needs its iconv name in balance/charset_posix.cpp.";
  }
}

}  // namespace
}  // namespace balance
