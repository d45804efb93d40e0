#include "balance/http_reply.h"

#include <algorithm>
#include <limits>

#include "balance/ascii_text.h"
#include "balance/http_limits.h"
#include "balance/request_failed.h"

namespace balance {
namespace {

constexpr std::uint64_t kLargestCount = std::numeric_limits<std::uint64_t>::max();

// Consumed input is dropped from the front of the buffer once it is this
// large, so a long body does not keep its read part twice.
constexpr std::size_t kCompactAfterBytes = 64 * 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

RequestFailed LineTooLong(const std::string& met) {
  return {Failure::kLineTooLong, met + " over the " + std::to_string(kMaxLineBytes) + "-byte bound"};
}

RequestFailed BodyTooLarge(const std::string& what, const std::string& met) {
  return {Failure::kBodyTooLarge, what + " of " + met + ", over the " + std::to_string(kMaxBodyBytes) + "-byte bound"};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The status line's second blank-separated word as a decimal number, or -1
// when it is missing or not a number.
int StatusCode(std::string_view line) {
  // Skip the first word ("HTTP/1.1") and the blanks after it.
  std::size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  while (at < line.size() && !IsBlank(line[at])) ++at;
  while (at < line.size() && IsBlank(line[at])) ++at;
  std::size_t end = at;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  const std::string_view word = line.substr(at, end - at);
  // More digits than this cannot be a status code; they only risk overflow.
  constexpr std::size_t kMaxCodeDigits = 9;
  if (word.empty() || word.size() > kMaxCodeDigits || !std::all_of(word.begin(), word.end(), IsDigit)) {
    return -1;
  }
  int code = 0;
  for (char c : word) code = code * 10 + (c - '0');
  return code;
}

// Adds one header line: "Name: value", or, when the line begins with a blank
// or a tab, more of the previous header's value.
void AddHeaderLine(std::vector<HttpHeader>& headers, std::string_view line) {
  if (!line.empty() && IsBlank(line.front())) {
    if (headers.empty()) return;  // nothing to continue
    std::string& value = headers.back().value;
    const std::string_view more = TrimBlanks(line);
    if (!more.empty()) {
      if (!value.empty()) value += ' ';
      value += more;
    }
    return;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    headers.push_back({std::string(TrimBlanks(line)), {}});
  } else {
    headers.push_back(
        {std::string(TrimBlanks(line.substr(0, colon))), std::string(TrimBlanks(line.substr(colon + 1)))});
  }
}

// "Content-Length" as a byte count: nullopt when absent, not a whole number
// or negative; a number too large to hold reads as the largest count.
std::optional<std::uint64_t> ContentLength(const ReplyHead& head) {
  const auto value = head.Find("Content-Length");
  if (!value) return std::nullopt;
  const std::string_view digits = TrimBlanks(*value);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return std::nullopt;
  std::uint64_t length = 0;
  for (char c : digits) {
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (length > (kLargestCount - digit) / 10) return kLargestCount;
    length = length * 10 + digit;
  }
  return length;
}

// A chunk's size line: the size, or nullopt when it is empty or not
// hexadecimal (which, like a size of zero, ends a chunked body).
std::optional<std::uint64_t> ChunkSize(std::string_view line) {
  const std::string_view size = TrimBlanks(line.substr(0, line.find(';')));  // extensions dropped
  if (size.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : size) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    if (value > (kLargestCount >> 4)) {
      value = kLargestCount;
    } else {
      value = (value << 4) | static_cast<unsigned>(digit);
    }
  }
  return value;
}

}  // namespace

std::optional<std::string_view> ReplyHead::Find(std::string_view name) const {
  for (const HttpHeader& header : headers) {
    if (EqualsIgnoringCase(header.name, name)) return header.value;
  }
  return std::nullopt;
}

std::vector<std::string_view> ReplyHead::FindAll(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const HttpHeader& header : headers) {
    if (EqualsIgnoringCase(header.name, name)) values.push_back(header.value);
  }
  return values;
}

bool AsksToClose(const ReplyHead& head) {
  for (std::string_view name : {"Connection", "Proxy-Connection"}) {
    const auto value = head.Find(name);
    if (value && EqualsIgnoringCase(TrimBlanks(*value), "close")) return true;
  }
  return false;
}

ReplyHead ReplyReader::ReadHead() {
  for (int continues = 0;; ++continues) {
    ReplyHead head = ReadOneHead();
    if (head.status != 100) return head;
    if (continues >= kMaxContinueReplies) {
      throw RequestFailed(Failure::kTooManyContinues, std::to_string(continues + 1) +
                                                          " \"100 Continue\" replies, over the bound of " +
                                                          std::to_string(kMaxContinueReplies));
    }
  }
}

ReplyHead ReplyReader::ReadOneHead() {
  std::size_t blockBytes = 0;
  ReplyHead head;
  const auto statusLine = ReadLine(&blockBytes);
  if (!statusLine) throw RequestFailed(Failure::kClosed, "connection closed before the status line");
  head.status = StatusCode(*statusLine);
  for (;;) {
    const auto line = ReadLine(&blockBytes);
    if (!line) {
      // A close after at least one header line ends the header block.
      if (head.headers.empty()) throw RequestFailed(Failure::kClosed, "connection closed before the headers");
      return head;
    }
    if (line->empty()) return head;
    AddHeaderLine(head.headers, *line);
  }
}

std::string ReplyReader::ReadBody(ReplyHead& head) {
  std::string body;
  const auto transferEncoding = head.Find("Transfer-Encoding");
  if (transferEncoding && ContainsIgnoringCase(*transferEncoding, "chunked")) {
    for (;;) {
      const auto sizeLine = ReadLine(nullptr);
      if (!sizeLine) throw RequestFailed(Failure::kClosed, "connection closed inside a chunked body");
      const auto size = ChunkSize(*sizeLine);
      if (!size || *size == 0) break;
      if (*size > kMaxBodyBytes - body.size()) {
        throw BodyTooLarge("chunked body", std::to_string(body.size()) + " bytes so far and a chunk of " +
                                               std::to_string(*size) + " bytes");
      }
      const std::size_t end = body.size() + static_cast<std::size_t>(*size);
      while (body.size() < end) {
        if (m_input.Unread() == 0 && !Fill()) {
          throw RequestFailed(Failure::kClosed, "connection closed inside a chunked body");
        }
        Take(body, end - body.size());
      }
      if (!ReadLine(nullptr)) throw RequestFailed(Failure::kClosed, "connection closed inside a chunked body");
    }
    // Trailer lines, up to an empty line, join the headers.
    std::size_t trailerBytes = 0;
    for (;;) {
      const auto line = ReadLine(&trailerBytes);
      if (!line || line->empty()) break;
      AddHeaderLine(head.headers, *line);
    }
    return body;
  }

  const auto length = ContentLength(head);
  if (length) {
    if (*length > kMaxBodyBytes) throw BodyTooLarge("announced body", std::to_string(*length) + " bytes");
    const std::size_t end = static_cast<std::size_t>(*length);
    // A close before all of it has come leaves what came as the body.
    while (body.size() < end) {
      if (m_input.Unread() == 0 && !Fill()) break;
      Take(body, end - body.size());
    }
    return body;
  }

  // No usable length: everything up to the server's close.
  for (;;) {
    if (body.size() + m_input.Unread() > kMaxBodyBytes) {
      throw BodyTooLarge("body up to the close",
                         "at least " + std::to_string(body.size() + m_input.Unread()) + " bytes");
    }
    Take(body, m_input.Unread());
    if (!Fill()) return body;
  }
}

void ReplyReader::DropWhatArrivesWithin(std::chrono::milliseconds window) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + m_exchange.Within(window);
  m_input.Clear();
  while (!m_closed) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (left <= std::chrono::milliseconds(0)) return;
    const Received received = ReceiveWithin(left);
    m_input.Clear();
    if (received != Received::kData) return;
  }
}

std::optional<std::string> ReplyReader::ReadLine(std::size_t* blockBytes) {
  std::size_t searched = 0;
  for (;;) {
    const std::string_view unread = std::string_view(m_input.bytes).substr(m_input.read);
    const std::size_t lf = unread.find('\n', searched);
    if (lf != std::string_view::npos) {
      if (lf > kMaxLineBytes) throw LineTooLong("line of " + std::to_string(lf) + " bytes");
      if (blockBytes) {
        *blockBytes += lf + 1;
        if (*blockBytes > kMaxHeaderBlockBytes) {
          throw RequestFailed(Failure::kHeaderTooLarge, "header block of at least " + std::to_string(*blockBytes) +
                                                            " bytes, over the " + std::to_string(kMaxHeaderBlockBytes) +
                                                            "-byte bound");
        }
      }
      std::string_view line = unread.substr(0, lf);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      std::string result(line);
      m_input.read += lf + 1;
      Take(result, 0);  // compacts the buffer
      return result;
    }
    if (unread.size() > kMaxLineBytes) {
      throw LineTooLong("unfinished line of " + std::to_string(unread.size()) + " bytes");
    }
    searched = unread.size();
    // An unfinished line at the close is not a line: it is dropped.
    if (!Fill()) {
      m_input.Clear();
      return std::nullopt;
    }
  }
}

void ReplyReader::Take(std::string& into, std::size_t count) {
  count = std::min(count, m_input.Unread());
  into.append(m_input.bytes, m_input.read, count);
  m_input.read += count;
  if (m_input.read == m_input.bytes.size()) {
    m_input.Clear();
  } else if (m_input.read >= kCompactAfterBytes) {
    m_input.bytes.erase(0, m_input.read);
    m_input.read = 0;
  }
}

bool ReplyReader::Fill() {
  if (m_closed) return false;
  constexpr std::string_view kAwaiting = "reading the reply";
  const Wait wait = m_exchange.Next(m_readTimeout, Failure::kReadTimeout, kAwaiting);
  switch (ReceiveWithin(wait.length)) {
    case Received::kData: return true;
    case Received::kClosed: return false;
    case Received::kTimedOut: break;
  }
  throw wait.Expired(kAwaiting);
}

Received ReplyReader::ReceiveWithin(std::chrono::milliseconds wait) {
  const Received received = m_connection.Receive(m_input.bytes, wait);
  if (received == Received::kClosed) m_closed = true;
  return received;
}

}  // namespace balance
