#pragma once

// The tray item's Title, the name hosts list it by (Plasma's tray settings,
// a host's list of hidden items): the program's title, "Orvanta Баланс".
//
// Qt 6.4 answers both the StatusNotifierItem's Id and its Title with the
// application name, which must stay the plain-ASCII menu entry name: Qt
// writes it as the class of WM_CLASS, and hosts keep an item's settings by
// its Id, which must not change between versions. So once Qt has put the
// item on the bus, this object answers for it at the same path on the same
// connection: the Title is the program's, every other property, method and
// signal is Qt's own item's.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace linux_front {

class TrayItemTitle : public QDBusVirtualObject {
  Q_OBJECT

 public:
  // Takes over the StatusNotifierItem that Qt registered for this process;
  // nothing (and Qt's item answers alone) when none is found.
  static std::unique_ptr<TrayItemTitle> TakeOver(QString title);
  ~TrayItemTitle() override;

  // Called on Qt's D-Bus thread: the answer is made on the loop, where Qt's
  // item lives (its icon is drawn there).
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
  QString introspect(const QString& path) const override;

 private Q_SLOTS:
  // Qt's item's change signals, sent on as the item's.
  void RelaySignal();
  void RelayStatus(const QString& status);

 private:
  TrayItemTitle(QDBusConnection connection, QObject* item, QObject* adaptor, QString title);
  void Answer(const QDBusMessage& message);
  QDBusMessage Property(const QDBusMessage& message, const QString& name) const;
  QDBusMessage AllProperties(const QDBusMessage& message) const;
  QDBusMessage Method(const QDBusMessage& message) const;

  QDBusConnection m_connection;
  QPointer<QObject> m_item;
  QPointer<QObject> m_adaptor;
  QString m_title;
  QString m_introspection;
};

}  // namespace linux_front
