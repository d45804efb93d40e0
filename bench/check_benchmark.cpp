// One balance check on loopback, in-process: the program's check (request,
// reply reading, charset decoding, notice) against a raw-socket floor that
// sends the same request bytes and reads the same reply without looking at
// it. Both at reply bodies from 100 bytes to 1 MiB, to show how the check
// grows with the reply.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "balance/balance_check.h"
#include "balance/http_client.h"
#include "balance/notices.h"
#include "bench/loopback_server.h"

namespace {

constexpr char kHost[] = "127.0.0.1";

bench::LoopbackServer& Server() {
  static bench::LoopbackServer server;
  return server;
}

// The request the program sends, as the server received it: the floor sends
// these very bytes.
std::string ProgramRequest() {
  static const std::string request = [] {
    auto& server = Server();
    server.SetReply(bench::ReplyWithBody(bench::TypicalBody()));
    server.Start();
    balance::HttpClient client(server.port());
    (void)balance::CheckBalance(client, kHost);
    server.Stop();
    return server.LastRequest();
  }();
  return request;
}

void ProgramCheck(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string reply = bench::ReplyWithBody(bench::BodyOfSize(size));
  auto& server = Server();
  server.SetReply(reply);
  server.Start();
  balance::HttpClient client(server.port());
  client.ConnectTimeout = client.ReadTimeout = std::chrono::milliseconds(5000);
  const std::u16string first = balance::CheckBalance(client, kHost);
  if (first.find(u"100234567") == std::u16string::npos) state.SkipWithError("the check did not read the balance");
  for (auto _ : state) {
    std::u16string notice = balance::CheckBalance(client, kHost);
    benchmark::DoNotOptimize(notice);
  }
  server.Stop();
  state.SetComplexityN(static_cast<benchmark::IterationCount>(size));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}

// Connect, send, read to the server's close: what any check must do.
std::size_t RawExchange(std::uint16_t port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::size_t total = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[16384];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return total;
}

void RawSocketFloor(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string request = ProgramRequest();
  const std::string reply = bench::ReplyWithBody(bench::BodyOfSize(size));
  auto& server = Server();
  server.SetReply(reply);
  server.Start();
  if (RawExchange(server.port(), request) != reply.size()) state.SkipWithError("short reply");
  for (auto _ : state) benchmark::DoNotOptimize(RawExchange(server.port(), request));
  server.Stop();
  state.SetComplexityN(static_cast<benchmark::IterationCount>(size));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (long size : {100L, 1000L, 10000L, 100000L, 1L << 18, 1L << 19, 1L << 20}) b->Arg(size);
  b->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

}  // namespace

BENCHMARK(ProgramCheck)->Apply(Sizes);
BENCHMARK(RawSocketFloor)->Apply(Sizes);

BENCHMARK_MAIN();
