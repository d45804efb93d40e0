// A balance server for the end-to-end test and the demo, native, on a
// loopback address only. Answers every request with the reply body, encoded
// in windows-1251 and named so in Content-Type, and prints one line per
// request ("request N: <request line>") so a test can see each check arrive.
//
//   balance_server ADDRESS [BODY_FILE]
//
// BODY_FILE holds the reply body in UTF-8 and is read afresh for every
// request, so a test can change the reply between checks. Without it the
// server sends a sample reply. Port 80; binding it needs root.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "demo_reply.h"

namespace {

constexpr int kPort = 80;
// Bound on the request head we read: the program's request is a few hundred bytes.
constexpr std::size_t kMaxRequestBytes = 16384;
// Bound on each wait for request bytes, so a silent client cannot hold us.
constexpr int kReadWaitMs = 5000;

// UTF-8 to windows-1251: ASCII as it is, the Russian letters, Ё and ё, and
// '?' for anything else.
std::string ToWindows1251(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    unsigned code = 0;
    std::size_t length = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    code = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (code >= 0x410 && code <= 0x44F) out += static_cast<char>(0xC0 + (code - 0x410));
    else if (code == 0x401) out += static_cast<char>(0xA8);
    else if (code == 0x451) out += static_cast<char>(0xB8);
    else out += '?';
  }
  return out;
}

std::string Body(const char* file) {
  if (!file) return demo::SampleBody();
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return ToWindows1251(text.str());
}

// The request head, up to the empty line; empty when the client went silent
// or closed first.
std::string ReadRequest(int client) {
  std::string head;
  char buffer[2048];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestBytes) {
    pollfd p{client, POLLIN, 0};
    if (poll(&p, 1, kReadWaitMs) <= 0) return {};
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) return {};
    head.append(buffer, static_cast<std::size_t>(got));
  }
  return head;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s ADDRESS [BODY_FILE]\n", argv[0]);
    return 2;
  }
  in_addr address{};
  // Loopback only (127.0.0.0/8): this server is for tests and demos.
  if (inet_pton(AF_INET, argv[1], &address) != 1 || (ntohl(address.s_addr) >> 24) != 127) {
    std::fprintf(stderr, "balance_server: %s is not a loopback address\n", argv[1]);
    return 2;
  }
  const char* bodyFile = argc == 3 ? argv[2] : nullptr;

  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(kPort);
  where.sin_addr = address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || listen(listener, 8) != 0) {
    std::fprintf(stderr, "balance_server: cannot listen on %s:%d: %s\n", argv[1], kPort, std::strerror(errno));
    return 1;
  }
  std::printf("listening on %s:%d\n", argv[1], kPort);
  std::fflush(stdout);

  for (int count = 1;;) {
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) continue;
    const std::string request = ReadRequest(client);
    if (!request.empty()) {
      const std::string reply = demo::ReplyWithBody(Body(bodyFile));
      send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      std::printf("request %d: %s\n", count++, request.substr(0, request.find("\r\n")).c_str());
      std::fflush(stdout);
    }
    close(client);
  }
}
