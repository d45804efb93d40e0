// Reply reading fed from memory: every reply is cut into slices of several
// sizes, and each cut must give the same outcome. The request goes out
// exactly once, in one piece.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "balance/http_client.h"
#include "balance/http_limits.h"
#include "balance/request_failed.h"
#include "http_test_support.h"
#include "memory_connection.h"

namespace balance::scripted {
namespace {

using namespace std::chrono_literals;

// Holds a table of scripted server replies with the result each must produce, and one test that
// runs the whole table against HttpClient without a network. Small builder functions fill a
// ReplyCase with either a text or a failure and say whether the server closes afterwards. The
// table puts reply bytes and expectation side by side. The test plays every case at several slice
// sizes, each time with a new client and a new log, then compares text, failure and the recorded
// request. Since the expectation does not depend on the slice size, a parser that relies on where
// a read ends shows up as a mismatch.
struct ReplyCase {
  std::string name;
  // Decoded UTF-16, so a case checks the charset as well as the framing: the single byte 0xC1
  // under windows-1251 must come back as u"Б". The builders below fill exactly one of this and
  // failure.
  std::string reply;
  // The text, or the failure.
  std::optional<std::u16string> text;
  // Empty means that Get must return normally; the test compares the whole optional, so an
  // unexpected failure and a missing one both count as mismatches.
  std::optional<Failure> failure;
  // After the reply the server closes (true) or falls silent (false).
  bool closeAtEnd = true;
};

// The builders use positional aggregate initialization, so the order of ReplyCase's fields matters
// here. Leaving out the last value keeps closeAtEnd at its default of true.
ReplyCase Gives(std::string name, std::string reply, std::u16string text) {
  return {std::move(name), std::move(reply), std::move(text), std::nullopt};
}
ReplyCase Fails(std::string name, std::string reply, Failure failure) {
  return {std::move(name), std::move(reply), std::nullopt, failure};
}
// Silence separates a client that still needs bytes from one that has already decided. Where the
// reply is incomplete the expected failure is kReadTimeout, but the 304 and 102 cases expect
// kProtocol, which shows that no body is waited for.
ReplyCase FailsSilent(std::string name, std::string reply, Failure failure) {
  return {std::move(name), std::move(reply), std::nullopt, failure, false};
}
// The text must come back although the server never closes; a client that waited for more bytes
// would end in kReadTimeout instead.
ReplyCase GivesSilent(std::string name, std::string reply, std::u16string text) {
  return {std::move(name), std::move(reply), std::move(text), std::nullopt, false};
}

// The length counts the CR but not the LF, the way the kMaxLineBytes cases measure a line. It must
// be at least 4, because the subtraction is unsigned and would wrap below that. For 15000 the
// filler is 14996 bytes and the line takes 15002 with its LF, so four of them add 60008 bytes to a
// header block and five add 75010; the table expects the first to pass and the second to fail.
std::string HeaderOfLength(std::size_t lineBytesWithCr) {
  // "X: " + filler + CR
  return "X: " + std::string(lineBytesWithCr - 4, 'h') + "\r\n";
}

// The body is fixed to the four bytes "body", so Content-Length is 4 and the success cases expect
// u"body". Each line in headers must bring its own CR LF, because Content-Length is appended
// directly after them.
std::string ReplyWithStatus(std::string_view statusLine, std::string_view headers = "") {
  return WithStatus(statusLine, "body", headers);
}

// The expectations also record how framing is chosen: chunked comes before Content-Length, and
// without a usable length the body runs to the close. An early close is judged differently by
// framing. With 40 of 100 announced bytes the 40 are returned as text, while a close inside a
// chunk or before the last chunk is kClosed.
const std::vector<ReplyCase>& Cases() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and the large bodies are assembled only once.
  static const std::vector<ReplyCase> cases = [] {
    // Ends after the status line alone; a case has to add its own headers and the blank line that
    // closes them. Used bare, it is the reply that stops right after the status line.
    const std::string kOk = "HTTP/1.1 200 OK\r\n";
    // A complete reply including its blank line, so copies can be repeated and put in front of a
    // final reply.
    const std::string k100 = "HTTP/1.1 100 Continue\r\n\r\n";
    // Most bounds are built from the limit constants and follow them when they change, but some
    // sizes are literal. The chunked overflow case sends 0x80000 bytes and then only announces
    // 0x80001 more, 1048577 in total, so the failure has to come from the announced size. It
    // therefore needs kMaxBodyBytes to be below 1048577; otherwise the reply would simply close
    // inside a chunk.
    return std::vector<ReplyCase>{
        // Framing by Content-Length.
        Gives("content length", kOk + "Content-Length: 5\r\n\r\nhello", u"hello"),
        Gives("bytes past the length are not body", kOk + "Content-Length: 2\r\n\r\nhello", u"he"),
        Gives("first content length counts", kOk + "Content-Length: 2\r\nContent-Length: 5\r\n\r\nhello", u"he"),
        Gives("header names in any case", kOk + "content-LENGTH: 2\r\n\r\nok", u"ok"),
        Gives("LF alone ends lines", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", u"ok"),
        Gives("length zero: no body", kOk + "Content-Length: 0\r\n\r\nstray", u""),
        Gives("close after 40 of 100 bytes", kOk + "Content-Length: 100\r\n\r\n" + std::string(40, 'x'),
              std::u16string(40, u'x')),
        FailsSilent("silence after 40 of 100 bytes", kOk + "Content-Length: 100\r\n\r\n" + std::string(40, 'x'),
                    Failure::kReadTimeout),
        // Up to the close when there is no usable length.
        Gives("no length: up to the close", kOk + "Content-Type: text/plain\r\n\r\nto the end", u"to the end"),
        Gives("negative length: up to the close", kOk + "Content-Length: -1\r\n\r\nall", u"all"),
        Gives("length not a number: up to the close", kOk + "Content-Length: 2x\r\n\r\nall", u"all"),
        FailsSilent("no length and no close", kOk + "\r\npart", Failure::kReadTimeout),
        // Chunked.
        Gives("chunked with extension, capitals and trailers",
              kOk + "Transfer-Encoding: Chunked\r\n\r\n4;x=y\r\nWiki\r\nA\r\n0123456789\r\n0\r\nX-T: 1\r\n\r\n",
              u"Wiki0123456789"),
        Gives("chunked wins over content length",
              kOk + "Content-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", u"ok"),
        Gives("chunk size not hexadecimal ends the body",
              kOk + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\n\r\n", u"abc"),
        Gives("empty chunk size ends the body", kOk + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n\r\n\r\n", u"abc"),
        Gives(
            "a trailer joins the headers",
            kOk +
                "Transfer-Encoding: chunked\r\n\r\n1\r\n\xC1\r\n0\r\nContent-Type: text/plain; charset=windows-1251\r\n\r\n",
            u"Б"),
        Gives("gzip, chunked is chunked", kOk + "Transfer-Encoding: gzip, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", u"ok"),
        Gives("a transfer coding without chunked leaves the length to frame",
              kOk + "Transfer-Encoding: gzip\r\nContent-Length: 2\r\n\r\nokay", u"ok"),
        Gives("close after the last chunk, before the trailer's end",
              kOk + "Transfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n", u"ok"),
        Gives("close inside a trailer line", kOk + "Transfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nX-T: 1", u"ok"),
        FailsSilent("silence before the trailer's end", kOk + "Transfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n",
                    Failure::kReadTimeout),
        Fails("close inside a chunk", kOk + "Transfer-Encoding: chunked\r\n\r\n5\r\nab", Failure::kClosed),
        Fails("close before the last chunk", kOk + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", Failure::kClosed),
        FailsSilent("silence inside a chunk", kOk + "Transfer-Encoding: chunked\r\n\r\n5\r\nab", Failure::kReadTimeout),
        // The header block.
        Gives("100 Continue replies are skipped",
              k100 + "HTTP/1.1 100 Continue\r\nX: y\r\n\r\n" + kOk + "Content-Length: 2\r\n\r\nok", u"ok"),
        Gives("close after one header line ends the headers", kOk + "Content-Type: text/plain\r\n", u""),
        Gives("an unfinished line at the close is dropped", kOk + "X: 1\r\nContent-Len", u""),
        Fails("close right after the status line", kOk, Failure::kClosed),
        Fails("close before anything", "", Failure::kClosed),
        Fails("close inside the status line", "HTTP/1.1 200", Failure::kClosed),
        FailsSilent("silent server", "", Failure::kReadTimeout),
        Gives(
            "continued header line",
            kOk + "Content-Type: text/plain;\r\n\tcharset=koi8-r\r\nContent-Length: 6\r\n\r\n\xE2\xC1\xCC\xC1\xCE\xD3",
            u"Баланс"),
        Gives("first content type counts",
              kOk + "Content-Type: text/plain; charset=windows-1251\r\nContent-Type: text/plain; charset=utf-8\r\n"
                    "Content-Length: 1\r\n\r\n\xC1",
              u"Б"),
        Gives("gzip body left as it came",
              kOk + "Content-Encoding: gzip\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\n\x1F\x8B\x08\xC0",
              u"\u001F\u008B\u0008\u00C0"),
        // Status and Location: success or failure, the body read either way.
        Gives("203", ReplyWithStatus("HTTP/1.1 203 Non-Authoritative"), u"body"),
        Gives("201 with Location", ReplyWithStatus("HTTP/1.1 201 Created", "Location: /new\r\n"), u"body"),
        Gives("empty Location is none", ReplyWithStatus("HTTP/1.1 200 OK", "Location:  \r\n"), u"body"),
        Gives("204: empty text, body dropped", "HTTP/1.1 204 No Content\r\nContent-Length: 3\r\n\r\nabc", u""),
        Fails("200 with Location", ReplyWithStatus("HTTP/1.1 200 OK", "Location: /x\r\n"), Failure::kProtocol),
        Fails("302 with Location", ReplyWithStatus("HTTP/1.1 302 Found", "Location: http://x/\r\n"),
              Failure::kProtocol),
        Fails("300", ReplyWithStatus("HTTP/1.1 300 Multiple"), Failure::kProtocol),
        Fails("304", ReplyWithStatus("HTTP/1.1 304 Not Modified"), Failure::kProtocol),
        // Replies without a body: what follows them is dropped, never waited for.
        GivesSilent("204, a stray line end, silence", "HTTP/1.1 204 No Content\r\n\r\n\r\n", u""),
        FailsSilent("304, stray bytes, silence", "HTTP/1.1 304 Not Modified\r\n\r\nstray", Failure::kProtocol),
        FailsSilent("1xx, a stray line end, silence", "HTTP/1.1 102 Processing\r\n\r\n\r\n", Failure::kProtocol),
        Fails("101", ReplyWithStatus("HTTP/1.1 101 Switching"), Failure::kProtocol),
        Fails("401", ReplyWithStatus("HTTP/1.1 401 Unauthorized", "WWW-Authenticate: Basic\r\n"), Failure::kProtocol),
        Fails("407", ReplyWithStatus("HTTP/1.1 407 Proxy"), Failure::kProtocol),
        Fails("404", ReplyWithStatus("HTTP/1.1 404 Not Found"), Failure::kProtocol),
        Fails("500", ReplyWithStatus("HTTP/1.1 500 Oops"), Failure::kProtocol),
        Fails("status not a number", ReplyWithStatus("HTTP/1.1 2OO OK"), Failure::kProtocol),
        Fails("no status", ReplyWithStatus("HTTP/1.1"), Failure::kProtocol),
        // Bounds.
        Gives("line of the longest length", kOk + HeaderOfLength(kMaxLineBytes) + "Content-Length: 2\r\n\r\nok", u"ok"),
        Fails("line one byte too long", kOk + HeaderOfLength(kMaxLineBytes + 1) + "Content-Length: 2\r\n\r\nok",
              Failure::kLineTooLong),
        Fails("endless line", kOk + "X: " + std::string(kMaxLineBytes + 10, 'h'), Failure::kLineTooLong),
        Gives("header block under the bound", kOk + Repeated(HeaderOfLength(15000), 4) + "Content-Length: 2\r\n\r\nok",
              u"ok"),
        Fails("header block over the bound", kOk + Repeated(HeaderOfLength(15000), 5) + "Content-Length: 2\r\n\r\nok",
              Failure::kHeaderTooLarge),
        Fails("trailers over the bound",
              kOk + "Transfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n" + Repeated(HeaderOfLength(15000), 5) + "\r\n",
              Failure::kHeaderTooLarge),
        Gives("most 100 Continue replies", Repeated(k100, kMaxContinueReplies) + kOk + "Content-Length: 2\r\n\r\nok",
              u"ok"),
        Fails("one 100 Continue too many",
              Repeated(k100, kMaxContinueReplies + 1) + kOk + "Content-Length: 2\r\n\r\nok",
              Failure::kTooManyContinues),
        Gives("body of the largest size",
              kOk + "Content-Length: " + std::to_string(kMaxBodyBytes) + "\r\n\r\n" + std::string(kMaxBodyBytes, 'b'),
              std::u16string(kMaxBodyBytes, u'b')),
        Fails("announced body too large", kOk + "Content-Length: " + std::to_string(kMaxBodyBytes + 1) + "\r\n\r\n",
              Failure::kBodyTooLarge),
        Fails("huge announced body", kOk + "Content-Length: 99999999999999999999999\r\n\r\n", Failure::kBodyTooLarge),
        Fails("body up to the close too large", kOk + "\r\n" + std::string(kMaxBodyBytes + 1, 'b'),
              Failure::kBodyTooLarge),
        Fails("chunked body too large",
              kOk + "Transfer-Encoding: chunked\r\n\r\n80000\r\n" + std::string(0x80000, 'b') + "\r\n80001\r\n",
              Failure::kBodyTooLarge),
        Fails("huge chunk", kOk + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n", Failure::kBodyTooLarge),
        Gives("most cookies", kOk + SetCookieLines(CookiePairs(kMaxCookies)) + "Content-Length: 2\r\n\r\nok", u"ok"),
        // The cookie bound makes room; it never fails a good reply.
        Gives("cookies over the bound",
              kOk + SetCookieLines(CookiePairs(3 * kMaxCookies)) + "Content-Length: 2\r\n\r\nok", u"ok"),
    };
  }();
  return cases;
}

TEST(ReplyReading, SameOutcomeWhereverTheReplyIsCut) {
  // Larger than any reply in the table, so the reply is not cut at all.
  constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
  for (const ReplyCase& c : Cases()) {
    // Size 1 cuts between every CR and its LF. The others shift the cuts: in "HTTP/1.1 200 OK" the
    // CR is at offset 15 and the LF at 16, so slices of 2 part them while slices of 5 keep them
    // together.
    for (std::size_t slice : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}, kWhole}) {
      // All runs share the same assertions, so without the trace a failure would not tell which
      // case and slice it belongs to.
      SCOPED_TRACE(c.name + ", slices of " + (slice == kWhole ? std::string("all") : std::to_string(slice)));
      // Shared with the connector, which the client takes over, so that the test can still read
      // what was sent after the request.
      auto log = std::make_shared<MemoryLog>();
      // A new client for every run keeps cookies set by one reply out of the next request, which
      // PlainRequest requires.
      HttpClient client(std::make_unique<MemoryConnector>(c.reply, slice, c.closeAtEnd, log));
      client.ConnectTimeout = client.ReadTimeout = 5000ms;

      // GetOutcome turns RequestFailed into a value, so failures are compared like texts; an
      // exception of another type is not caught there. Host and path must match what PlainRequest
      // builds.
      const Outcome outcome = GetOutcome(client, "http://lk.example.net/balance");

      EXPECT_EQ(outcome.failure, c.failure) << outcome.what;
      // EXPECT_EQ prints both operands on a mismatch, which for the largest body would flood the
      // log, so texts above 100 characters are compared as a plain bool. A 40-character text still
      // gets the full printout.
      if (c.text && outcome.text && c.text->size() > 100) {
        EXPECT_TRUE(*outcome.text == *c.text) << "long text differs";
      } else {
        // Also covers the failure cases, where both optionals must be empty.
        EXPECT_EQ(outcome.text, c.text);
      }
      // Has to be an ASSERT because the next line reads element 0; on failure it leaves the test
      // and the remaining cases do not run. The count holds for every case, so a 302, a 401 or a
      // run of 100 Continue replies must not cause a second send.
      ASSERT_EQ(log->sends.size(), 1u);
      EXPECT_EQ(log->sends[0], PlainRequest("lk.example.net"));
    }
  }
}

}  // namespace
}  // namespace balance::scripted
