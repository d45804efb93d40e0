// Weeks of running, natively: many balance checks in one process, through
// the code a timer tick runs (the check, then the balloon's text), against
// a loopback server that answers as the demo balance server does. Prints
// what the process holds before and after, and along the way: its private
// memory and its open file descriptors (each socket is one). GDI and USER
// objects are Windows' own; the Windows program's soak (bench/soak) reads
// them there.
//
//   soak [CHECKS]     default 10000; prints one line per tenth of the run
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "balance/balance_check.h"
#include "balance/http_client.h"
#include "balance/notices.h"
#include "bench/loopback_server.h"

namespace {

// Bounds on the run: at least one check, at most a million.
constexpr long kMaxChecks = 1000000;

// RssAnon + VmSwap of this process: its private memory, as the Wine side
// reads it for the Windows program.
long PrivateKib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0, total = 0;
  while (status >> key) {
    if (key == "RssAnon:" || key == "VmSwap:") {
      status >> value;
      total += value;
    }
  }
  return total;
}

int OpenDescriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(dir);
  return count - 1;  // the directory being read
}

void Sample(const char* phase, long checks, long failures, std::chrono::steady_clock::duration took) {
  std::printf("%s checks=%ld private_kib=%ld descriptors=%d failures=%ld seconds=%.1f\n", phase, checks, PrivateKib(),
              OpenDescriptors(), failures, std::chrono::duration<double>(took).count());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const long checks = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
  if (checks < 1 || checks > kMaxChecks) {
    std::fprintf(stderr, "CHECKS: 1 to %ld\n", kMaxChecks);
    return 2;
  }
  bench::LoopbackServer server;
  server.SetReply(bench::ReplyWithBody(bench::TypicalBody()));
  server.Start();

  // The program's client: one for the whole run, with the program's time-outs.
  balance::HttpClient client(server.port());
  client.ConnectTimeout = client.ReadTimeout = std::chrono::milliseconds(5000);
  const auto tick = [&] {
    const std::u16string notice = balance::CheckBalance(client, "127.0.0.1");
    return balance::BalloonText(notice).find(u"100234567") != std::u16string_view::npos;
  };

  // The first check sets up what lives for the run (the cookie store, the
  // resolver's and the allocator's first blocks): "before" is after it.
  long failures = tick() ? 0 : 1;
  const auto start = std::chrono::steady_clock::now();
  Sample("before", 1, failures, {});
  const long step = checks >= 10 ? checks / 10 : 1;
  for (long done = 1; done < checks;) {
    if (!tick()) ++failures;
    ++done;
    if (done % step == 0 || done == checks)
      Sample(done == checks ? "after" : "during", done, failures, std::chrono::steady_clock::now() - start);
  }
  server.Stop();
  return failures == 0 ? 0 : 1;
}
