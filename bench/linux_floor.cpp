// The floor of the Linux program's start-up and memory (bench/linux-run):
// the least Qt 6 tray program that does what the user sees at start-up. A
// tray icon (the 22 px image), one HTTP GET to the balance server over a
// plain socket, one notice over D-Bus with the reply's first line, then the
// event loop until SIGTERM. Built with the program's compiler and flags.
//
//   linux_floor HOST       (port 80)
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QVariantMap>

#include <string>

namespace {

std::string Get(const char* host) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(80);
  if (inet_pton(AF_INET, host, &address.sin_addr) != 1) return {};
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::string reply;
  if (s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = std::string("GET / HTTP/1.0\r\nHost: ") + host + "\r\n\r\n";
    if (send(s, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, n);
    }
  }
  if (s >= 0) close(s);
  const auto body = reply.find("\r\n\r\n");
  return body == std::string::npos ? reply : reply.substr(body + 4, reply.find('\n', body + 4) - body - 4);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  std::signal(SIGTERM, [](int) { _exit(0); });
  QSystemTrayIcon tray(QIcon(QStringLiteral(":/icons/22.png")));
  tray.show();
  QDBusMessage notify = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  notify << QStringLiteral("floor") << 0u << QString() << QString::fromUtf8(Get(argc > 1 ? argv[1] : "127.0.0.1"))
         << QString() << QStringList() << QVariantMap() << 10000;
  QDBusConnection::sessionBus().asyncCall(notify);
  return application.exec();
}
