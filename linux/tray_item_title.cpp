/*
 * Swaps Qt's tray item on its bus path for a virtual object that answers in its place. TakeOver
 * finds the item, builds the replacement and exchanges the two; the destructor puts Qt's item
 * back. Method calls reach handleMessage, which queues them for Answer, and that sends each to the
 * property, introspection or method code, which works through Qt's adaptor by its meta-object.
 * Signals go the other way, from the adaptor through the relay slots to the bus.
 */
#include "linux/tray_item_title.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QVariantMap>

namespace linux_front {
namespace {

const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");
// Qt puts each tray icon on a connection of its own, named after the item's
// bus name, org.kde.StatusNotifierItem-<process id>-<icon number>; the
// number counts the icons Qt made in this process, also for its own checks
// of the tray. The program makes one icon.
constexpr int kMaxQtIconNumber = 16;

// Recognises the adaptor by the interface name in its class info, so Qt's private class need not
// be named here. Null when the object carries no such adaptor.
QObject* ItemAdaptor(QObject* item) {
  for (QDBusAbstractAdaptor* adaptor : item->findChildren<QDBusAbstractAdaptor*>(Qt::FindDirectChildrenOnly)) {
    const QMetaObject* meta = adaptor->metaObject();
    const int index = meta->indexOfClassInfo("D-Bus Interface");
    if (index >= 0 && kItemInterface == QLatin1String(meta->classInfo(index).value())) return adaptor;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TrayItemTitle> TrayItemTitle::TakeOver(QString title) {
  for (int number = 1; number <= kMaxQtIconNumber; ++number) {
    // This constructor looks up an existing connection by name and opens none; a number without an
    // icon gives an unconnected one and is passed over.
    QDBusConnection connection(
        QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(number));
    if (!connection.isConnected()) continue;
    QObject* item = connection.objectRegisteredAt(kItemPath);
    QObject* adaptor = item ? ItemAdaptor(item) : nullptr;
    if (!adaptor) continue;
    // The title can be moved inside the loop because both ways on from here return. Built before
    // the swap, so the relays are connected by the time Qt's item leaves the path.
    std::unique_ptr<TrayItemTitle> taken(new TrayItemTitle(connection, item, adaptor, std::move(title)));
    // A path holds one object, so registering the replacement while Qt's item is still there would
    // fail.
    connection.unregisterObject(kItemPath);
    if (!connection.registerVirtualObject(kItemPath, taken.get())) {
      // Qt's item again, with its own Title, rather than no item at all.
      connection.registerObject(kItemPath, item);
      return nullptr;
    }
    // A host that read the item before this answers for it reads it again.
    connection.send(QDBusMessage::createSignal(kItemPath, kItemInterface, QStringLiteral("NewTitle")));
    return taken;
  }
  return nullptr;
}

TrayItemTitle::TrayItemTitle(QDBusConnection connection, QObject* item, QObject* adaptor, QString title)
    : m_connection(std::move(connection)), m_item(item), m_adaptor(adaptor), m_title(std::move(title)) {
  const QMetaObject* meta = adaptor->metaObject();
  const int index = meta->indexOfClassInfo("D-Bus Introspection");
  if (index >= 0) m_introspection = QString::fromUtf8(meta->classInfo(index).value());
  // Qt's item sends its change signals only from the path it registered,
  // which is now this object's: they go out from here.
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    // Starting at methodOffset leaves out inherited signals, such as QObject's destroyed, which
    // are no part of the item's interface.
    const QMetaMethod method = meta->method(i);
    if (method.methodType() != QMetaMethod::Signal) continue;
    // The "2" is the prefix the SIGNAL macro puts before a signature; the string form of connect
    // needs it, as these signals are known only at run time.
    const QByteArray signature = "2" + method.methodSignature();
    if (method.parameterCount() == 0) connect(adaptor, signature.constData(), this, SLOT(RelaySignal()));
    else if (method.methodSignature() == "NewStatus(QString)")
      connect(adaptor, signature.constData(), this, SLOT(RelayStatus(QString)));
  }
}

TrayItemTitle::~TrayItemTitle() {
  // Qt's item back at its path, while it lives and its connection is open.
  if (m_connection.objectRegisteredAt(kItemPath) == nullptr) return;
  m_connection.unregisterObject(kItemPath);
  if (m_item) m_connection.registerObject(kItemPath, m_item);
}

bool TrayItemTitle::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  // The lambda holds its own copy of the message, since it runs after this function has returned.
  // With this object as context, a queued answer is dropped if the object is destroyed first.
  QMetaObject::invokeMethod(
      this, [this, message] { Answer(message); }, Qt::QueuedConnection);
  return true;
}

QString TrayItemTitle::introspect(const QString&) const { return m_introspection; }

void TrayItemTitle::Answer(const QDBusMessage& message) {
  QDBusMessage reply;
  const QList<QVariant> arguments = message.arguments();
  // Qt may delete its item between the queueing and this run; the QPointer is null then.
  if (!m_adaptor) {
    reply = message.createErrorReply(QDBusError::UnknownObject, QStringLiteral("The tray item is gone"));
  } else if (message.interface() == kPropertiesInterface && message.member() == QLatin1String("Get") &&
             arguments.size() == 2 && arguments[0].toString() == kItemInterface) {
    reply = Property(message, arguments[1].toString());
  } else if (message.interface() == kPropertiesInterface && message.member() == QLatin1String("GetAll") &&
             arguments.size() == 1 && arguments[0].toString() == kItemInterface) {
    reply = AllProperties(message);
  } else if (message.interface() == kIntrospectableInterface) {
    // The stored XML is the bare interface element, so the enclosing node is added here.
    reply = message.createReply(QStringLiteral("<node>%1</node>").arg(m_introspection));
  } else if (message.interface() == kItemInterface || message.interface().isEmpty()) {
    reply = Method(message);
  } else {
    reply = message.createErrorReply(QDBusError::UnknownInterface, message.interface());
  }
  // Tested only after the work: a call that wants no reply still has its method run.
  if (!message.isReplyRequired()) return;
  m_connection.send(reply);
}

QDBusMessage TrayItemTitle::Property(const QDBusMessage& message, const QString& name) const {
  if (name == QLatin1String("Title")) return message.createReply(QVariant::fromValue(QDBusVariant(m_title)));
  const QMetaObject* meta = m_adaptor->metaObject();
  const int index = meta->indexOfProperty(name.toLatin1().constData());
  // Refuses both an unknown name (index -1) and an inherited property such as objectName (index
  // 0), as both lie below the adaptor's own offset.
  if (index < meta->propertyOffset())
    return message.createErrorReply(QDBusError::UnknownProperty, QStringLiteral("No property %1").arg(name));
  return message.createReply(QVariant::fromValue(QDBusVariant(meta->property(index).read(m_adaptor))));
}

QDBusMessage TrayItemTitle::AllProperties(const QDBusMessage& message) const {
  QVariantMap properties;
  const QMetaObject* meta = m_adaptor->metaObject();
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    properties.insert(QString::fromLatin1(property.name()), property.read(m_adaptor));
  }
  // After the loop, so that it replaces the Title read from Qt's adaptor under the same key.
  properties.insert(QStringLiteral("Title"), m_title);
  return message.createReply(QVariant::fromValue(properties));
}

QDBusMessage TrayItemTitle::Method(const QDBusMessage& message) const {
  // The item's methods: Activate, ContextMenu and SecondaryActivate (x, y)
  // and Scroll (delta, orientation), each run by Qt's item.
  const QList<QVariant> arguments = message.arguments();
  const QByteArray name = message.member().toLatin1();
  bool invoked = false;
  // Activate(10, 20) is passed on as two ints, Scroll(120, "vertical") as an int and a string. A
  // name the adaptor lacks, or another number of arguments, leaves invoked false and ends in
  // UnknownMethod.
  if (arguments.size() == 2 && name != "Scroll") {
    invoked = QMetaObject::invokeMethod(m_adaptor, name.constData(), Q_ARG(int, arguments[0].toInt()),
                                        Q_ARG(int, arguments[1].toInt()));
  } else if (arguments.size() == 2) {
    invoked = QMetaObject::invokeMethod(m_adaptor, name.constData(), Q_ARG(int, arguments[0].toInt()),
                                        Q_ARG(QString, arguments[1].toString()));
  }
  if (!invoked) return message.createErrorReply(QDBusError::UnknownMethod, message.member());
  return message.createReply();
}

void TrayItemTitle::RelaySignal() {
  // One slot serves all signals without parameters, so the name is taken from the emission that
  // called it. This works only while the slot runs from a signal, not when called directly.
  const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
  m_connection.send(QDBusMessage::createSignal(kItemPath, kItemInterface, QString::fromLatin1(signal.name())));
}

void TrayItemTitle::RelayStatus(const QString& status) {
  QDBusMessage signal = QDBusMessage::createSignal(kItemPath, kItemInterface, QStringLiteral("NewStatus"));
  signal << status;
  m_connection.send(signal);
}

}  // namespace linux_front
