// The whole check against a scripted server: the reply becomes a notice, and
// every failure becomes the connection-error notice.
#include "balance/balance_check.h"

#include <gtest/gtest.h>

#include "balance/notices.h"
#include "http_test_support.h"
#include "script_server.h"

namespace balance::scripted {
namespace {

using namespace std::chrono_literals;

struct CheckCase {
  const char* name;
  std::string reply;
  std::u16string notice;
};

TEST(CheckBalance, NoticeForWhatTheServerSends) {
  const std::u16string kConnectionError(kConnectionErrorNotice);
  const CheckCase cases[] = {
      {"balance in windows-1251",
       Ok("ok\r\nBalance_after=150.25\r\naccount=12345\r\nusername=\xC8\xE2\xE0\xED\xEE\xE2\r\n",
          "Content-Type: text/plain; charset=windows-1251\r\n"),
       u"Текущий баланс: 150.25 руб\rЛицевой счет: 12345\rИмя пользователя: Иванов"},
      {"unknown address", Ok("error=1\n"), std::u16string(kUnknownAddressNotice)},
      {"error status", "HTTP/1.1 500 Oops\r\nContent-Length: 7\r\n\r\nerror=1", kConnectionError},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", kConnectionError},
      {"redirect", "HTTP/1.1 302 Found\r\nLocation: /login\r\nContent-Length: 0\r\n\r\n", kConnectionError},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptServer server({{ReadRequest(), Send(c.reply)}});
    HttpClient client(server.port());
    client.ConnectTimeout = client.ReadTimeout = 5000ms;
    EXPECT_EQ(CheckBalance(client, "127.0.0.1"), c.notice);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].substr(0, 40), "GET /balance HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }
}

TEST(CheckBalance, NoServerGivesTheConnectionErrorNotice) {
  RefusingPort refusing;
  HttpClient client(refusing.port());
  client.ConnectTimeout = client.ReadTimeout = 5000ms;
  EXPECT_EQ(CheckBalance(client, "127.0.0.1"), kConnectionErrorNotice);
  EXPECT_EQ(CheckBalance(client, "no host name"), kConnectionErrorNotice);
}

}  // namespace
}  // namespace balance::scripted
