#include "linux/notice_body.h"

#include "balance/notices.h"

namespace linux_front {
namespace {

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (high || low) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

// &, < and > as entities, so a notification server that reads markup shows
// the text as written.
std::string EscapeMarkup(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string NoticeBody(std::u16string_view notice, bool serverReadsMarkup) {
  std::string body = ToUtf8(balance::BalloonText(notice));
  // The balloon breaks its lines at CR; a notification body at LF.
  for (char& c : body)
    if (c == '\r') c = '\n';
  return serverReadsMarkup ? EscapeMarkup(body) : body;
}

NoticeParts NoticePartsFor(std::u16string_view notice, bool serverReadsMarkup) {
  const std::string text = NoticeBody(notice, false);
  std::size_t summaryEnd = text.find('\n');
  std::size_t bodyStart = summaryEnd + 1;
  if (summaryEnd == std::string::npos) {
    // One line: GNOME draws the title on one line and cuts it, so the first
    // sentence is the title and the rest of the line the body.
    const std::size_t sentenceEnd = text.find(". ");
    if (sentenceEnd == std::string::npos) return {text, {}};
    summaryEnd = sentenceEnd + 1;
    bodyStart = sentenceEnd + 2;
  }
  const std::string_view rest = std::string_view(text).substr(bodyStart);
  return {text.substr(0, summaryEnd), serverReadsMarkup ? EscapeMarkup(rest) : std::string(rest)};
}

}  // namespace linux_front
