// One balance check, natively, for a heap profile: a loopback server in a
// thread (which allocates nothing per connection), then one check of a
// typical reply. Under valgrind's massif it asks massif to write the heap as
// it stands just before the check to MARK_FILE, so that the check's own
// peak is the profile's peak less that.
//
//   one_check [MARK_FILE]
//
// Prints the reply's size and the notice's length.
#include <cstdio>

#include "balance/balance_check.h"
#include "balance/http_client.h"
#include "bench/loopback_server.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define BENCH_MARK_HEAP(file) VALGRIND_MONITOR_COMMAND((std::string("snapshot ") + (file)).c_str())
#else
#define BENCH_MARK_HEAP(file) ((void)(file))
#endif

int main(int argc, char** argv) {
  const std::string reply = bench::ReplyWithBody(bench::TypicalBody());
  bench::LoopbackServer server;
  server.SetReply(reply);
  server.Start();
  std::u16string notice;
  {
    balance::HttpClient client(server.port());
    client.ConnectTimeout = client.ReadTimeout = std::chrono::milliseconds(5000);
    if (argc > 1) BENCH_MARK_HEAP(argv[1]);
    notice = balance::CheckBalance(client, "127.0.0.1");
  }
  server.Stop();
  const bool balance = notice.find(u"100234567") != std::u16string::npos;
  std::printf("reply_bytes=%zu body_bytes=%zu notice_units=%zu balance=%d\n", reply.size(), bench::TypicalBody().size(),
              notice.size(), balance ? 1 : 0);
  return balance ? 0 : 1;
}
